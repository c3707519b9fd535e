import { COLORS, disabledLook } from "../shared/styles";
import { DownloadingCard, FailedCard, OfferCard, ReadyCard } from "./ModelCards";
import { StepHeading } from "./StepHeading";
import { useModelSetup, type SetupPhase } from "./useModelSetup";

function NextButton({ phase, onNext }: { phase: SetupPhase; onNext: () => void }) {
  if (phase === "done") {
    return (
      <button type="button" onClick={onNext} className="tsr-button tsr-primary tsr-step-button">
        CONTINUE →
      </button>
    );
  }
  if (phase === "downloading") {
    return (
      <button type="button" disabled className="tsr-button tsr-primary tsr-step-button" style={disabledLook}>
        DOWNLOADING…
      </button>
    );
  }
  return (
    <button type="button" onClick={onNext} className="tsr-button tsr-secondary tsr-step-button tsr-hover-accent">
      SKIP FOR NOW →
    </button>
  );
}

/** Offers the local speech model; turns the local engine on once it is there. */
export function TranscriptionStep({ onNext }: { onNext: () => void }) {
  const { phase, progress, error, download } = useModelSetup();
  return (
    <div className="flex-col gap-5 max-w-lg w-full">
      <StepHeading title="SET UP TRANSCRIPTION">
        Tessaryn runs fully on this computer. No API keys, no signup, nothing leaves your device. We'll download the Local Whisper
        model now — about 141 MB, one-time, takes ~30 seconds on most connections.
      </StepHeading>
      <div className="tsr-card" style={{ padding: 16 }}>
        {phase === "idle" && <OfferCard onDownload={download} />}
        {phase === "downloading" && <DownloadingCard progress={progress} />}
        {phase === "done" && <ReadyCard />}
        {phase === "error" && <FailedCard error={error} onRetry={download} />}
      </div>
      <div className="flex-col items-center gap-2.5">
        <NextButton phase={phase} onNext={onNext} />
        {phase === "idle" && (
          <p style={{ color: COLORS.textFaint, fontSize: 10, textAlign: "center" }}>
            Already have OpenAI + Anthropic keys? You can skip this and set them up in Settings.
          </p>
        )}
      </div>
    </div>
  );
}

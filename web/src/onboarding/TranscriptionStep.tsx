import { useEffect, useRef, useState } from "react";
import { commands } from "../api/commands";
import { useSubscription } from "../shared/useSubscription";
import { COLORS, disabledLook, primaryButton, secondaryButton } from "../shared/styles";
import { log } from "../shared/log";
import { errorText } from "../shell";
import { MODEL_EXPECTED_BYTES, downloadPercent, megabytes } from "../shared/downloadMath";
import { isDownloadProgress } from "../types/guards";

type Phase = "idle" | "downloading" | "done" | "error";

const switchLocalOn = () => commands.setUseLocalWhisper(true).catch(() => {});

/** Offers the local speech model; turns the local engine on once it is there. */
export function TranscriptionStep({ onNext }: { onNext: () => void }) {
  const [phase, setPhase] = useState<Phase>("idle");
  const [progress, setProgress] = useState({ done: 0, total: 0 });
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    commands.getWhisperModelStatus().then(
      (status) => {
        if (!status.installed) return;
        void switchLocalOn();
        if (live.current) setPhase("done");
      },
      () => {},
    );
    return () => {
      live.current = false;
    };
  }, []);

  useSubscription("whisper-model-download-progress", (payload) => {
    if (!isDownloadProgress(payload)) return log.warn("Ignoring whisper-model-download-progress with an unexpected payload:", payload);
    setProgress({ done: payload.bytes_downloaded, total: payload.total_bytes });
    if (payload.phase === "done") {
      void switchLocalOn();
      setPhase("done");
    }
  });

  const download = async () => {
    setError(null);
    setPhase("downloading");
    setProgress({ done: 0, total: 0 });
    try {
      await commands.downloadWhisperModel();
      await commands.setUseLocalWhisper(true);
      if (live.current) setPhase("done");
    } catch (e) {
      if (!live.current) return;
      setError(errorText(e));
      setPhase("error");
    }
  };

  const percent = downloadPercent(progress.done, progress.total);
  const totalShown = progress.total > 0 ? progress.total : MODEL_EXPECTED_BYTES;

  const card = () => {
    switch (phase) {
      case "idle":
        return (
          <div className="flex items-center justify-between" style={{ gap: 12 }}>
            <span style={{ fontSize: 12, lineHeight: 1.5 }}>
              <b style={{ color: "#ffffff" }}>Local Whisper</b> <span style={{ color: COLORS.textSoft }}>· OpenAI's open-source model · 141 MB</span>
            </span>
            <button type="button" onClick={download} style={{ ...primaryButton, fontSize: 11, padding: "9px 12px", flexShrink: 0 }}>
              ↓ DOWNLOAD MODEL
            </button>
          </div>
        );
      case "downloading":
        return (
          <div className="flex-col" style={{ gap: 10 }}>
            <div style={{ color: "#dddddd", fontSize: 13 }}>Downloading Local Whisper model…</div>
            <div style={{ height: 10, background: "#0a0a0a", border: `1px solid ${COLORS.cardBorder}`, borderRadius: 5, overflow: "hidden" }}>
              <div
                role="progressbar"
                aria-valuenow={percent}
                style={{ height: "100%", width: `${Math.min(100, percent)}%`, background: COLORS.accent, transition: "width 200ms ease-out" }}
              />
            </div>
            <div style={{ color: COLORS.textSoft, fontSize: 11 }}>
              {percent}% · {megabytes(progress.done, 1)} / {megabytes(totalShown, 1)} MB
            </div>
          </div>
        );
      case "done":
        return (
          <div className="flex-col" style={{ gap: 8 }}>
            <div style={{ color: COLORS.success, fontSize: 14, fontWeight: 700 }}>✓ Local Whisper ready</div>
            <div style={{ color: COLORS.textSoft, fontSize: 11, lineHeight: 1.6 }}>
              Transcription will run on this computer. Want polished content modes too (tweet threads, book descriptions, emails)? Add
              your Anthropic key later in Settings.
            </div>
          </div>
        );
      case "error":
        return (
          <div className="flex-col" style={{ gap: 10 }}>
            <div role="alert" style={{ color: "#ef4444", fontSize: 13, lineHeight: 1.5, wordBreak: "break-word" }}>
              Download failed: {error}
            </div>
            <div>
              <button
                type="button"
                onClick={download}
                style={{
                  background: COLORS.input,
                  border: `1px solid ${COLORS.accent}`,
                  color: COLORS.accent,
                  borderRadius: 6,
                  fontSize: 11,
                  fontWeight: 700,
                  letterSpacing: "0.15em",
                  padding: "8px 12px",
                }}
              >
                TRY AGAIN
              </button>
            </div>
          </div>
        );
    }
  };

  const nextButton =
    phase === "done" ? (
      <button type="button" onClick={onNext} style={{ ...primaryButton, fontSize: 12, padding: "13px 24px" }}>
        CONTINUE →
      </button>
    ) : phase === "downloading" ? (
      <button type="button" disabled style={{ ...primaryButton, fontSize: 12, padding: "13px 24px", ...disabledLook }}>
        DOWNLOADING…
      </button>
    ) : (
      <button type="button" onClick={onNext} className="tsr-hover-accent" style={{ ...secondaryButton, fontSize: 12, padding: "13px 24px" }}>
        SKIP FOR NOW →
      </button>
    );

  return (
    <div className="flex-col gap-5 max-w-lg w-full">
      <h1 style={{ color: COLORS.accent, fontSize: 20, letterSpacing: "0.18em", fontWeight: 800, textAlign: "center" }}>
        SET UP TRANSCRIPTION
      </h1>
      <p style={{ color: COLORS.text, fontSize: 13, textAlign: "center", lineHeight: 1.6 }}>
        Tessaryn runs fully on this computer. No API keys, no signup, nothing leaves your device. We'll download the Local Whisper
        model now — about 141 MB, one-time, takes ~30 seconds on most connections.
      </p>
      <div style={{ background: COLORS.card, border: `1px solid ${COLORS.cardBorder}`, borderRadius: 8, padding: 16 }}>{card()}</div>
      <div className="flex-col items-center" style={{ gap: 10 }}>
        {nextButton}
        {phase === "idle" && (
          <p style={{ color: COLORS.textFaint, fontSize: 10, textAlign: "center" }}>
            Already have OpenAI + Anthropic keys? You can skip this and set them up in Settings.
          </p>
        )}
      </div>
    </div>
  );
}

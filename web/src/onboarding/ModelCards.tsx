import { MODEL_EXPECTED_BYTES, downloadPercent, megabytes } from "../shared/downloadMath";
import { COLORS } from "../shared/styles";
import type { ByteProgress } from "../shared/useDownloadProgress";

export function OfferCard({ onDownload }: { onDownload: () => void }) {
  return (
    <div className="flex items-center justify-between gap-3">
      <span style={{ fontSize: 12, lineHeight: 1.5 }}>
        <b style={{ color: "#ffffff" }}>Local Whisper</b> <span style={{ color: COLORS.textSoft }}>· OpenAI's open-source model · 141 MB</span>
      </span>
      <button type="button" onClick={onDownload} className="tsr-button tsr-primary" style={{ padding: "9px 12px", flexShrink: 0 }}>
        ↓ DOWNLOAD MODEL
      </button>
    </div>
  );
}

/** Until the first event tells the size, the expected size of the model stands in for it. */
export function DownloadingCard({ progress }: { progress: ByteProgress }) {
  const percent = downloadPercent(progress.done, progress.total);
  const totalShown = progress.total > 0 ? progress.total : MODEL_EXPECTED_BYTES;
  return (
    <div className="flex-col gap-2.5">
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
}

export function ReadyCard() {
  return (
    <div className="flex-col gap-2">
      <div style={{ color: COLORS.success, fontSize: 14, fontWeight: 700 }}>✓ Local Whisper ready</div>
      <div style={{ color: COLORS.textSoft, fontSize: 11, lineHeight: 1.6 }}>
        Transcription will run on this computer. Want polished content modes too (tweet threads, book descriptions, emails)? Add
        your Anthropic key later in Settings.
      </div>
    </div>
  );
}

export function FailedCard({ error, onRetry }: { error: string | null; onRetry: () => void }) {
  return (
    <div className="flex-col gap-2.5">
      <div role="alert" style={{ color: "#ef4444", fontSize: 13, lineHeight: 1.5, wordBreak: "break-word" }}>
        Download failed: {error}
      </div>
      <div>
        <button
          type="button"
          className="tsr-small-button"
          onClick={onRetry}
          style={{ background: COLORS.input, border: `1px solid ${COLORS.accent}`, color: COLORS.accent, fontSize: 11, padding: "8px 12px" }}
        >
          TRY AGAIN
        </button>
      </div>
    </div>
  );
}

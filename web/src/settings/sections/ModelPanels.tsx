import { MIB, downloadPercent, megabytes } from "../../shared/downloadMath";
import { COLORS } from "../../shared/styles";
import type { ByteProgress } from "../../shared/useDownloadProgress";
import type { ModelStatus } from "../../types/core";
import { ErrorText } from "../SettingsSection";

/** A running download; the percent stops at 100 when the bytes overshoot the announced size. */
export function ModelDownloading({ name, progress }: { name: string | undefined; progress: ByteProgress }) {
  const percent = Math.min(100, downloadPercent(progress.done, progress.total));
  return (
    <div className="flex-col gap-2">
      <div style={{ color: "#dddddd", fontSize: 11 }}>Downloading {name ?? "Whisper Base (English)"}…</div>
      <div style={{ height: 6, background: COLORS.input, borderRadius: 3, overflow: "hidden" }}>
        <div
          role="progressbar"
          aria-valuenow={percent}
          aria-valuemin={0}
          aria-valuemax={100}
          style={{ height: "100%", width: `${percent}%`, background: COLORS.accent, transition: "width 120ms linear" }}
        />
      </div>
      <div style={{ color: COLORS.textSoft, fontSize: 10 }}>
        {megabytes(progress.done, 1)} / {megabytes(progress.total, 0)} MB · {percent}%
      </div>
    </div>
  );
}

export function ModelInstalled({ status, error, onDelete }: { status: ModelStatus; error: string | null; onDelete: () => void }) {
  return (
    <div className="flex-col gap-2">
      <div className="tsr-prose" style={{ lineHeight: 1.5 }}>
        <b style={{ color: COLORS.success }}>✓ Installed</b> — {status.display_name}, {Math.round(status.size_bytes / MIB)} MB.
      </div>
      <div style={{ color: COLORS.textFaint, fontSize: 10, wordBreak: "break-all" }}>{status.path}</div>
      <div>
        <button type="button" className="tsr-hover-accent tsr-small-button" onClick={onDelete} style={{ border: "1px solid #3a3a3a", color: COLORS.text, padding: "7px 12px" }}>
          DELETE MODEL
        </button>
      </div>
      {error && <ErrorText>{error}</ErrorText>}
    </div>
  );
}

export function ModelOffer({ error, onDownload }: { error: string | null; onDownload: () => void }) {
  return (
    <div className="flex-col gap-2.5">
      <div className="tsr-prose">
        Download the local Whisper model (~141 MB) so transcription runs on this computer instead of OpenAI's servers. No API
        key required, fully offline, zero per-minute cost.
      </div>
      <div>
        <button type="button" onClick={onDownload} className="tsr-button tsr-primary tsr-compact">
          DOWNLOAD MODEL
        </button>
      </div>
      {error && <ErrorText>{error}</ErrorText>}
    </div>
  );
}

import { COLORS } from "../shared/styles";
import { pageStore } from "../store/pageStore";

/** "RECORDING" with a pulsing red dot, or "READY". */
export function StatusPill() {
  const recording = pageStore((s) => s.isRecording);
  return (
    <div
      role="status"
      className="flex items-center"
      style={{
        gap: 8,
        background: COLORS.pill,
        border: `1px solid ${COLORS.cardBorder}`,
        borderRadius: 9999,
        padding: "7px 16px",
      }}
    >
      <span
        className={recording ? "recording-dot" : undefined}
        style={{
          width: 8,
          height: 8,
          borderRadius: "50%",
          background: recording ? COLORS.recording : COLORS.textFaint,
          display: "inline-block",
        }}
      />
      <span
        style={{
          fontSize: 11,
          fontWeight: 700,
          letterSpacing: "0.2em",
          color: recording ? COLORS.recording : COLORS.textStrong,
        }}
      >
        {recording ? "RECORDING" : "READY"}
      </span>
    </div>
  );
}

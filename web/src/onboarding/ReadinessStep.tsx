import { COLORS } from "../shared/styles";
import { plainShortText } from "../shared/dictationFailure";
import type { ReadinessRow } from "../types/core";
import { StepHeading } from "./StepHeading";
import { useReadinessCheck } from "./useReadinessCheck";

const FACILITY_EMOJI: Record<string, string> = {
  microphone: "🎤",
  hotkey: "⌨️",
  paste: "📋",
  tray: "📌",
  secrets: "🔑",
};

const STATE_LOOK: Record<ReadinessRow["state"], { label: string; color: string }> = {
  ready: { label: "READY", color: COLORS.success },
  limited: { label: "LIMITED", color: "#fcd34d" },
  missing: { label: "MISSING", color: COLORS.error },
};

function Row({ row }: { row: ReadinessRow }) {
  const look = STATE_LOOK[row.state];
  return (
    <div
      role="listitem"
      aria-label={row.title}
      className="tsr-card"
      style={{ padding: 12, display: "flex", alignItems: "flex-start", gap: 12 }}
    >
      <span style={{ fontSize: 22, lineHeight: 1, flexShrink: 0 }} aria-hidden="true">
        {FACILITY_EMOJI[row.facility] ?? "•"}
      </span>
      <div className="flex-col" style={{ gap: 3, flex: 1, minWidth: 0 }}>
        <div className="flex items-center justify-between gap-2">
          <span style={{ color: "#eeeeee", fontSize: 13, fontWeight: 700 }}>{plainShortText(row.title, 40)}</span>
          <span data-testid="readiness-state" style={{ color: look.color, fontSize: 9, fontWeight: 800, letterSpacing: "0.18em" }}>
            {look.label}
          </span>
        </div>
        <div style={{ color: COLORS.textSoft, fontSize: 11, lineHeight: 1.5, wordBreak: "break-word" }}>
          {plainShortText(row.detail)}
        </div>
        {row.state !== "ready" && row.fix && (
          <div style={{ color: COLORS.textStrong, fontSize: 11, lineHeight: 1.5, wordBreak: "break-word" }}>
            → {plainShortText(row.fix)}
          </div>
        )}
      </div>
    </div>
  );
}

/** What this computer offers the program, facility by facility; nothing here blocks the way on. */
export function ReadinessStep({ onNext }: { onNext: () => void }) {
  const [check, run] = useReadinessCheck();

  return (
    <div className="flex-col gap-5 max-w-lg w-full">
      <StepHeading title="THIS COMPUTER">
        Nothing to grant here, but a few things must be in place so Tessaryn can hear you and paste back.
      </StepHeading>
      {check.kind === "checking" && (
        <p style={{ color: COLORS.textSoft, fontSize: 12, textAlign: "center" }}>Checking this computer…</p>
      )}
      {check.kind === "failed" && (
        <p role="alert" style={{ color: COLORS.error, fontSize: 12, textAlign: "center", lineHeight: 1.5 }}>
          Couldn't check this computer: {check.error}
        </p>
      )}
      {check.kind === "rows" && (
        <div role="list" aria-label="Readiness" className="flex-col gap-2.5">
          {check.rows.map((row) => (
            <Row key={row.facility} row={row} />
          ))}
        </div>
      )}
      <div className="flex" style={{ gap: 10, justifyContent: "center" }}>
        <button type="button" className="tsr-button tsr-secondary tsr-hover-accent" onClick={run}>
          CHECK AGAIN
        </button>
        <button type="button" onClick={onNext} className="tsr-button tsr-primary tsr-step-button">
          CONTINUE →
        </button>
      </div>
    </div>
  );
}

import { useCallback, useEffect, useState } from "react";
import { commands } from "../api/commands";
import { COLORS, primaryButton, secondaryButton } from "../shared/styles";
import { errorText } from "../shell";
import { plainShortText } from "../shared/dictationFailure";
import type { ReadinessRow } from "../types/core";

// The core answers within 2 s whatever its probes do; the page does not wait much longer.
export const READINESS_WAIT_MS = 3000;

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

type Check = { kind: "checking" } | { kind: "rows"; rows: ReadinessRow[] } | { kind: "failed"; error: string };

function Row({ row }: { row: ReadinessRow }) {
  const look = STATE_LOOK[row.state];
  return (
    <div
      role="listitem"
      aria-label={row.title}
      style={{
        background: COLORS.card,
        border: `1px solid ${COLORS.cardBorder}`,
        borderRadius: 8,
        padding: 12,
        display: "flex",
        alignItems: "flex-start",
        gap: 12,
      }}
    >
      <span style={{ fontSize: 22, lineHeight: 1, flexShrink: 0 }} aria-hidden="true">
        {FACILITY_EMOJI[row.facility] ?? "•"}
      </span>
      <div className="flex-col" style={{ gap: 3, flex: 1, minWidth: 0 }}>
        <div className="flex items-center justify-between" style={{ gap: 8 }}>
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
  const [check, setCheck] = useState<Check>({ kind: "checking" });

  const run = useCallback(() => {
    let settled = false;
    setCheck({ kind: "checking" });
    const waited = setTimeout(() => {
      if (settled) return;
      settled = true;
      setCheck({ kind: "failed", error: "no answer" });
    }, READINESS_WAIT_MS);
    commands.getSystemReadiness().then(
      (rows) => {
        if (settled) return;
        settled = true;
        clearTimeout(waited);
        setCheck({ kind: "rows", rows });
      },
      (error) => {
        if (settled) return;
        settled = true;
        clearTimeout(waited);
        setCheck({ kind: "failed", error: plainShortText(errorText(error)) });
      },
    );
    return () => {
      settled = true;
      clearTimeout(waited);
    };
  }, []);

  useEffect(() => run(), [run]);

  return (
    <div className="flex-col gap-5 max-w-lg w-full">
      <h1 style={{ color: COLORS.accent, fontSize: 20, letterSpacing: "0.18em", fontWeight: 800, textAlign: "center" }}>
        THIS COMPUTER
      </h1>
      <p style={{ color: COLORS.text, fontSize: 13, textAlign: "center", lineHeight: 1.6 }}>
        Nothing to grant here, but a few things must be in place so Tessaryn can hear you and paste back.
      </p>
      {check.kind === "checking" && (
        <p style={{ color: COLORS.textSoft, fontSize: 12, textAlign: "center" }}>Checking this computer…</p>
      )}
      {check.kind === "failed" && (
        <p role="alert" style={{ color: COLORS.error, fontSize: 12, textAlign: "center", lineHeight: 1.5 }}>
          Couldn't check this computer: {check.error}
        </p>
      )}
      {check.kind === "rows" && (
        <div role="list" aria-label="Readiness" className="flex-col" style={{ gap: 10 }}>
          {check.rows.map((row) => (
            <Row key={row.facility} row={row} />
          ))}
        </div>
      )}
      <div className="flex" style={{ gap: 10, justifyContent: "center" }}>
        <button type="button" className="tsr-hover-accent" onClick={run} style={{ ...secondaryButton, fontSize: 11 }}>
          CHECK AGAIN
        </button>
        <button type="button" onClick={onNext} style={{ ...primaryButton, fontSize: 12, padding: "13px 24px" }}>
          CONTINUE →
        </button>
      </div>
    </div>
  );
}

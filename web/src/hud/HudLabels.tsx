import { formatElapsed } from "./hudPhase";

/** A failure: a red dot and the short text, in the room the bars take otherwise. */
export function FailureLabel({ text }: { text: string }) {
  return (
    <span className="flex items-center" style={{ flex: 1, minWidth: 0, gap: 8 }}>
      <span data-testid="hud-failure-dot" style={{ width: 8, height: 8, borderRadius: "50%", background: "#ff3333", flexShrink: 0 }} />
      <span data-testid="hud-label" style={{ color: "#dddddd", fontSize: 11, fontWeight: 600, lineHeight: 1.35, overflow: "hidden" }}>
        {text}
      </span>
    </span>
  );
}

/** The mode or phase on the right; while recording, the timer and its pulsing dot under it. */
export function PhaseLabel({ text, elapsed }: { text: string; elapsed: number | null }) {
  return (
    <div className="flex-col" style={{ alignItems: "flex-end", gap: 1, flexShrink: 0 }}>
      <span
        data-testid="hud-label"
        style={{ color: "#aaaaaa", fontSize: 10, fontWeight: 700, letterSpacing: "0.18em", textTransform: "uppercase", whiteSpace: "nowrap" }}
      >
        {text}
      </span>
      {elapsed !== null && (
        <span className="flex items-center gap-1.5">
          <span data-testid="hud-timer" style={{ color: "#aaaaaa", fontSize: 11, fontVariantNumeric: "tabular-nums", fontWeight: 600 }}>
            {formatElapsed(elapsed)}
          </span>
          <span className="recording-dot" style={{ width: 7, height: 7, borderRadius: "50%", background: "#22c55e", display: "inline-block" }} />
        </span>
      )}
    </div>
  );
}

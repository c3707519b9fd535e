import { COLORS } from "../shared/styles";
import { HotkeyAdvice } from "../shared/HotkeyAdvice";
import { hotkeyLabel } from "../shared/hotkeyLabel";
import { useHotkeyStatus } from "../shared/useHotkeyStatus";
import type { HotkeyConfig } from "../types/core";

const FOOTER = { marginTop: "auto", letterSpacing: "0.15em", textAlign: "center" } as const;

/**
 * "PRESS {hotkey} TO DICTATE" while the program hears the hotkey; otherwise what to do
 * instead, as the core says it. "LOADING…" in the middle until both are known.
 */
export function HotkeyFooter({ hotkey }: { hotkey: HotkeyConfig | null }) {
  const status = useHotkeyStatus();
  if (status && status !== "unknown" && status.state !== "heard") {
    return (
      <footer className="flex-col items-center max-w-sm" style={{ ...FOOTER, gap: 4, letterSpacing: "normal" }}>
        {status.state === "asking" ? (
          <span style={{ color: COLORS.textFaint, fontSize: 11 }}>{status.advice}</span>
        ) : (
          <>
            <span style={{ color: "#fcd34d", fontSize: 10, fontWeight: 700, letterSpacing: "0.2em" }}>HOTKEY NOT HEARD</span>
            <HotkeyAdvice text={status.advice} />
          </>
        )}
      </footer>
    );
  }
  const label = status === null ? "LOADING…" : hotkeyLabel(hotkey).toUpperCase();
  return (
    <footer className="text-12" style={FOOTER}>
      <span style={{ color: COLORS.textFaint, fontWeight: 500 }}>PRESS</span>{" "}
      <span style={{ color: COLORS.accent, fontWeight: 700 }}>{label}</span>{" "}
      <span style={{ color: COLORS.textFaint, fontWeight: 500 }}>TO DICTATE</span>
    </footer>
  );
}

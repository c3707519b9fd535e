import { useEffect, useState } from "react";
import { commands } from "../api/commands";
import { COLORS } from "../shared/styles";
import { HotkeyAdvice } from "../shared/HotkeyAdvice";
import { hotkeyLabel } from "../shared/hotkeyLabel";
import { useHotkeyStatus } from "../shared/useHotkeyStatus";
import { log } from "../shared/log";
import { useStillMounted } from "../shared/useStillMounted";
import type { HotkeyConfig } from "../types/core";

export function DoneStep({ onFinish }: { onFinish: () => void }) {
  const [hotkey, setHotkey] = useState<HotkeyConfig | null>(null);
  const [finishing, setFinishing] = useState(false);
  const status = useHotkeyStatus();

  const mounted = useStillMounted();

  useEffect(() => {
    commands.getHotkey().then(
      (h) => mounted() && setHotkey(h),
      () => {},
    );
  }, [mounted]);

  const finish = async () => {
    if (finishing) return;
    setFinishing(true);
    try {
      await commands.completeOnboarding();
    } catch (error) {
      log.error("Failed to mark onboarding complete:", error);
    }
    onFinish();
  };

  return (
    <div className="flex-col items-center gap-6 text-center max-w-md w-full">
      <div style={{ fontSize: 56, lineHeight: 1 }} aria-hidden="true">
        🎙️
      </div>
      <h1 style={{ color: COLORS.accent, fontSize: 22, letterSpacing: "0.18em", fontWeight: 800 }}>YOU'RE READY</h1>
      <p style={{ color: "#dddddd", fontSize: 14, lineHeight: 1.6 }}>
        Press this anywhere, anytime — Tessaryn runs in the background and pastes the polished output at your cursor:
      </p>
      {status && status !== "unknown" && status.state === "not_heard" ? (
        <div style={{ background: COLORS.input, border: "1px solid rgba(251, 191, 36, 0.45)", borderRadius: 10, padding: "12px 16px" }}>
          <HotkeyAdvice text={status.advice} size={13} />
        </div>
      ) : (
        <div
          style={{
            background: COLORS.input,
            border: `1px solid ${COLORS.accent}`,
            borderRadius: 10,
            padding: "16px 28px",
            color: COLORS.accent,
            fontSize: 28,
            fontWeight: 800,
            letterSpacing: "0.15em",
          }}
        >
          {hotkeyLabel(status === null || (status !== "unknown" && status.state === "asking") ? null : hotkey).toUpperCase()}
        </div>
      )}
      <p style={{ color: COLORS.textSoft, fontSize: 11, lineHeight: 1.6 }}>
        Press once to start. Speak. Press again to stop. The polished result lands where you were typing — in a text editor or a
        mail window, Slack, anywhere.
      </p>
      <button type="button" onClick={finish} className="tsr-button tsr-primary tsr-step-button">
        START USING TESSARYN →
      </button>
    </div>
  );
}

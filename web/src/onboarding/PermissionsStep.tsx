import { useState, type ReactNode } from "react";
import { commands } from "../api/commands";
import { COLORS, primaryButton } from "../components/styles";
import { log } from "../log/console";

function PermissionCard({ emoji, title, description, action }: { emoji: string; title: string; description: string; action?: ReactNode }) {
  return (
    <div
      style={{
        background: COLORS.card,
        border: `1px solid ${COLORS.cardBorder}`,
        borderRadius: 8,
        padding: 14,
        display: "flex",
        alignItems: "center",
        gap: 14,
      }}
    >
      <span style={{ fontSize: 28, lineHeight: 1, flexShrink: 0 }} aria-hidden="true">
        {emoji}
      </span>
      <div className="flex-col" style={{ gap: 4, flex: 1, minWidth: 0 }}>
        <div style={{ color: "#eeeeee", fontSize: 13, fontWeight: 700 }}>{title}</div>
        <div style={{ color: COLORS.textSoft, fontSize: 11, lineHeight: 1.5 }}>{description}</div>
      </div>
      {action}
    </div>
  );
}

export function PermissionsStep({ onNext }: { onNext: () => void }) {
  const [opened, setOpened] = useState(false);

  const openSettings = async () => {
    try {
      await commands.openAccessibilitySettings();
      setOpened(true);
    } catch (error) {
      log.error("Failed to open accessibility settings:", error);
    }
  };

  const openButton = (
    <button
      type="button"
      onClick={openSettings}
      style={{
        flexShrink: 0,
        background: opened ? "transparent" : COLORS.input,
        border: `1px solid ${opened ? COLORS.success : COLORS.accent}`,
        color: opened ? COLORS.success : COLORS.accent,
        borderRadius: 6,
        fontSize: 10,
        fontWeight: 700,
        letterSpacing: "0.12em",
        padding: "7px 10px",
        whiteSpace: "nowrap",
      }}
    >
      {opened ? "✓ OPENED" : "OPEN SETTINGS"}
    </button>
  );

  return (
    <div className="flex-col gap-5 max-w-lg w-full">
      <h1 style={{ color: COLORS.accent, fontSize: 20, letterSpacing: "0.18em", fontWeight: 800, textAlign: "center" }}>
        THREE PERMISSIONS
      </h1>
      <p style={{ color: COLORS.text, fontSize: 13, textAlign: "center", lineHeight: 1.6 }}>
        Nothing to grant on this computer, but three things must work so Tessaryn can hear you and paste back.
      </p>
      <div className="flex-col" style={{ gap: 14 }}>
        <PermissionCard
          emoji="🎤"
          title="Microphone"
          description="So Tessaryn can hear what you say. It records from the default input of your sound server; choose the microphone in your desktop's sound settings."
        />
        <PermissionCard
          emoji="🔧"
          title="Paste keystroke"
          description="So Tessaryn can paste the polished text into the app where your cursor is, by pressing Ctrl+V for you. Your desktop's settings open here."
          action={openButton}
        />
        <PermissionCard
          emoji="⌨️"
          title="Global hotkey"
          description="So your hotkey starts a dictation in every app. Tessaryn listens for it on the desktop; if another program holds the key, pick another one in Settings."
        />
      </div>
      <p style={{ color: COLORS.textFaint, fontSize: 11, textAlign: "center", lineHeight: 1.6 }}>
        If something is missing, Tessaryn tells you when you dictate: the pill at the bottom of the screen and the home page show what went wrong.
      </p>
      <button type="button" onClick={onNext} style={{ ...primaryButton, fontSize: 12, padding: "13px 24px", alignSelf: "center" }}>
        CONTINUE →
      </button>
    </div>
  );
}

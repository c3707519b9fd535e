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
        macOS protects you by asking permission for each capability. We need these so Tessaryn can hear you and paste back.
      </p>
      <div className="flex-col" style={{ gap: 14 }}>
        <PermissionCard
          emoji="🎤"
          title="Microphone"
          description="So Tessaryn can hear what you say. Auto-prompts the first time you start recording — just click Allow."
        />
        <PermissionCard
          emoji="🔧"
          title="Accessibility"
          description="So Tessaryn can paste the polished text into the app where your cursor is. You'll grant this in System Settings."
          action={openButton}
        />
        <PermissionCard
          emoji="📨"
          title="Apple Events"
          description="So Tessaryn can simulate the Cmd+V keystroke. Auto-prompts the first time you finish a recording — click OK when it appears."
        />
      </div>
      <p style={{ color: COLORS.textFaint, fontSize: 11, textAlign: "center", lineHeight: 1.6 }}>
        In Accessibility Settings: click the <b>+</b> button, find Tessaryn in your Applications folder, and turn the toggle on.
      </p>
      <button type="button" onClick={onNext} style={{ ...primaryButton, fontSize: 12, padding: "13px 24px", alignSelf: "center" }}>
        I GRANTED THEM →
      </button>
    </div>
  );
}

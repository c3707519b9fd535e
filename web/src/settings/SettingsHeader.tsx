import { COLORS } from "../shared/styles";

/** ← BACK, the page title, and a spacer of the button's width that keeps the title centred. */
export function SettingsHeader({ onBack }: { onBack: () => void }) {
  return (
    <header className="flex items-center justify-between" style={{ marginBottom: 2 }}>
      <button
        type="button"
        className="tsr-hover-accent"
        onClick={onBack}
        style={{
          width: 70,
          background: "transparent",
          border: `1px solid ${COLORS.inputBorder}`,
          borderRadius: 6,
          color: COLORS.textStrong,
          fontSize: 10,
          letterSpacing: "0.18em",
          padding: "6px 0",
        }}
      >
        ← BACK
      </button>
      <h1 style={{ color: COLORS.accent, fontSize: 13, fontWeight: 800, letterSpacing: "0.25em" }}>SETTINGS</h1>
      <div style={{ width: 70 }} />
    </header>
  );
}

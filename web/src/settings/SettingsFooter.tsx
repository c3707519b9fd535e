import { COLORS, disabledLook } from "../shared/styles";

export interface SettingsFooterProps {
  saving: boolean;
  saveError: string | null;
  saved: boolean;
  onSave: () => void;
}

/** The save state (error, the timed mark, or the standing note) and SAVE. */
export function SettingsFooter({ saving, saveError, saved, onSave }: SettingsFooterProps) {
  return (
    <footer className="flex items-center justify-between" style={{ marginTop: "auto", paddingTop: 6, flexShrink: 0, gap: 12 }}>
      {saveError !== null ? (
        <span role="alert" style={{ color: COLORS.error, fontSize: 11, lineHeight: 1.5, minWidth: 0, wordBreak: "break-word" }}>
          Couldn't save: {saveError}
        </span>
      ) : saved ? (
        <span style={{ color: COLORS.success, fontSize: 11, letterSpacing: "0.15em" }}>✓ SAVED</span>
      ) : (
        <span style={{ color: "#555555", fontSize: 10 }}>Changes take effect immediately</span>
      )}
      <button
        type="button"
        disabled={saving}
        onClick={onSave}
        className="tsr-button tsr-primary"
        style={{ padding: "10px 22px", ...(saving ? { ...disabledLook, cursor: "wait" } : {}) }}
      >
        {saving ? "SAVING…" : "SAVE"}
      </button>
    </footer>
  );
}

import type { CSSProperties } from "react";
import { hotkeyLabel } from "../../shared/hotkeyLabel";
import { COLORS } from "../../shared/styles";
import type { HotkeyConfig } from "../../types/core";
import { FieldLabel, Hint } from "../SettingsSection";
import { BareKeyChoice } from "./BareKeyChoice";
import { ComboChoice } from "./ComboChoice";
import { HotkeyError } from "./HotkeyError";
import type { EditorState } from "./hotkeyEditorState";

export interface HotkeyEditorProps {
  editor: EditorState;
  onChange: (editor: EditorState) => void;
  current: HotkeyConfig | null;
  error: string | null;
  onApply: () => void;
}

function kindButton(active: boolean): CSSProperties {
  return {
    flex: 1,
    padding: "8px 10px",
    borderRadius: 6,
    fontSize: 10,
    fontWeight: 700,
    letterSpacing: "0.15em",
    textTransform: "uppercase",
    background: active ? "rgba(0, 212, 255, 0.12)" : "transparent",
    border: `1px solid ${active ? COLORS.accent : COLORS.inputBorder}`,
    color: active ? COLORS.accent : COLORS.textSoft,
  };
}

/** The hotkey editor: single modifier key or key combination, applied with APPLY. */
export function HotkeyEditor({ editor, onChange, current, error, onApply }: HotkeyEditorProps) {
  const single = editor.kind === "bare_modifier";
  return (
    <div className="flex-col gap-2.5">
      <div className="flex-col" style={{ gap: 4 }}>
        <FieldLabel>How you trigger recording</FieldLabel>
        <Hint>{single ? "Tap once to start dictating, tap again to stop." : "Hold the modifiers and press the key."}</Hint>
      </div>
      <div className="flex gap-2">
        <button type="button" aria-pressed={single} style={kindButton(single)} onClick={() => onChange({ ...editor, kind: "bare_modifier" })}>
          Single key
        </button>
        <button type="button" aria-pressed={!single} style={kindButton(!single)} onClick={() => onChange({ ...editor, kind: "combo" })}>
          Custom combo
        </button>
      </div>
      {single ? (
        <BareKeyChoice value={editor.bareKey} onChange={(bareKey) => onChange({ ...editor, bareKey })} />
      ) : (
        <ComboChoice value={editor} onChange={(parts) => onChange({ ...editor, ...parts })} />
      )}
      {error && <HotkeyError text={error} />}
      <div className="flex items-center justify-between gap-2.5">
        <span style={{ fontSize: 11, color: COLORS.textStrong }}>
          Current: <span style={{ color: COLORS.accent }}>{hotkeyLabel(current)}</span>
        </span>
        <button type="button" className="tsr-button tsr-primary" style={{ padding: "8px 16px" }} onClick={onApply}>
          APPLY
        </button>
      </div>
    </div>
  );
}

import type { CSSProperties } from "react";
import { COLORS, primaryButton, selectStyle } from "../shared/styles";
import { hotkeyLabel } from "../shared/hotkeyLabel";
import type { HotkeyConfig } from "../types/core";
import { FieldLabel, Hint } from "./SettingsSection";
import { BARE_KEY_OPTIONS, COMBO_KEYS, COMBO_MODIFIER_LABELS, toggleModifier, type EditorState } from "./hotkeyEditorState";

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

function BareKeyRow({ label, selected, hint, onSelect }: { label: string; selected: boolean; hint?: string; onSelect: () => void }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      onClick={onSelect}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        width: "100%",
        padding: "8px 10px",
        borderRadius: 6,
        textAlign: "left",
        background: selected ? "rgba(0, 212, 255, 0.08)" : COLORS.input,
        border: `1px solid ${selected ? COLORS.accent : COLORS.inputBorder}`,
      }}
    >
      <span
        style={{
          width: 14,
          height: 14,
          borderRadius: "50%",
          flexShrink: 0,
          background: COLORS.background,
          boxShadow: selected ? `inset 0 0 0 4px ${COLORS.accent}` : "inset 0 0 0 1px #555555",
        }}
      />
      <span style={{ color: "#ffffff", fontSize: 13, flex: 1 }}>{label}</span>
      {hint && <span style={{ color: COLORS.textFaint, fontSize: 10, fontStyle: "italic" }}>{hint}</span>}
    </button>
  );
}

/** The hotkey editor: single modifier key or key combination, applied with APPLY. */
export function HotkeyEditor({ editor, onChange, current, error, onApply }: HotkeyEditorProps) {
  const single = editor.kind === "bare_modifier";
  return (
    <div className="flex-col" style={{ gap: 10 }}>
      <div className="flex-col" style={{ gap: 4 }}>
        <FieldLabel>How you trigger recording</FieldLabel>
        <Hint>{single ? "Tap once to start dictating, tap again to stop." : "Hold the modifiers and press the key."}</Hint>
      </div>
      <div className="flex" style={{ gap: 8 }}>
        <button type="button" aria-pressed={single} style={kindButton(single)} onClick={() => onChange({ ...editor, kind: "bare_modifier" })}>
          Single key
        </button>
        <button type="button" aria-pressed={!single} style={kindButton(!single)} onClick={() => onChange({ ...editor, kind: "combo" })}>
          Custom combo
        </button>
      </div>
      {single ? (
        <div role="radiogroup" aria-label="Single key" className="flex-col" style={{ gap: 6 }}>
          {BARE_KEY_OPTIONS.map(([key, label]) => (
            <BareKeyRow
              key={key}
              label={label}
              selected={editor.bareKey === key}
              hint={key === "right_option" ? "the usual dictation key" : undefined}
              onSelect={() => onChange({ ...editor, bareKey: key })}
            />
          ))}
        </div>
      ) : (
        <div className="flex-col" style={{ gap: 8 }}>
          <FieldLabel>Modifiers</FieldLabel>
          <div className="flex" style={{ gap: 6, flexWrap: "wrap" }}>
            {COMBO_MODIFIER_LABELS.map(([modifier, label]) => {
              const active = editor.modifiers.includes(modifier);
              return (
                <button
                  key={modifier}
                  type="button"
                  aria-pressed={active}
                  onClick={() => onChange({ ...editor, modifiers: toggleModifier(editor.modifiers, modifier) })}
                  style={{
                    padding: "6px 10px",
                    borderRadius: 6,
                    fontSize: 12,
                    background: active ? "rgba(0, 212, 255, 0.15)" : COLORS.input,
                    border: `1px solid ${active ? COLORS.accent : COLORS.inputBorder}`,
                    color: active ? COLORS.accent : COLORS.textStrong,
                  }}
                >
                  {label}
                </button>
              );
            })}
          </div>
          <FieldLabel htmlFor="combo-key">Key</FieldLabel>
          <select
            id="combo-key"
            className="tsr-input"
            value={editor.key}
            onChange={(event) => onChange({ ...editor, key: event.target.value })}
            style={selectStyle}
          >
            {(COMBO_KEYS.includes(editor.key) ? COMBO_KEYS : [editor.key, ...COMBO_KEYS]).map((key) => (
              <option key={key} value={key}>
                {key}
              </option>
            ))}
          </select>
        </div>
      )}
      {error && (
        <div
          role="alert"
          style={{
            color: "#fca5a5",
            background: "rgba(239, 68, 68, 0.1)",
            border: "1px solid rgba(239, 68, 68, 0.3)",
            borderRadius: 6,
            fontSize: 12,
            padding: "8px 10px",
            lineHeight: 1.5,
          }}
        >
          {error}
        </div>
      )}
      <div className="flex items-center justify-between" style={{ gap: 10 }}>
        <span style={{ fontSize: 11, color: COLORS.textStrong }}>
          Current: <span style={{ color: COLORS.accent }}>{hotkeyLabel(current)}</span>
        </span>
        <button type="button" style={{ ...primaryButton, padding: "8px 16px" }} onClick={onApply}>
          APPLY
        </button>
      </div>
    </div>
  );
}

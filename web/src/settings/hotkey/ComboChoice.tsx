import { COLORS, selectStyle } from "../../shared/styles";
import { FieldLabel } from "../SettingsSection";
import { COMBO_KEYS, COMBO_MODIFIER_LABELS, toggleModifier, type EditorState } from "./hotkeyEditorState";

type ComboParts = Pick<EditorState, "modifiers" | "key">;

/** The modifiers as toggles, in the order chosen, and the key; a stored key off the list stays offered. */
export function ComboChoice({ value, onChange }: { value: ComboParts; onChange: (parts: ComboParts) => void }) {
  const keys = COMBO_KEYS.includes(value.key) ? COMBO_KEYS : [value.key, ...COMBO_KEYS];
  return (
    <div className="flex-col gap-2">
      <FieldLabel>Modifiers</FieldLabel>
      <div className="flex" style={{ gap: 6, flexWrap: "wrap" }}>
        {COMBO_MODIFIER_LABELS.map(([modifier, label]) => {
          const active = value.modifiers.includes(modifier);
          return (
            <button
              key={modifier}
              type="button"
              aria-pressed={active}
              onClick={() => onChange({ ...value, modifiers: toggleModifier(value.modifiers, modifier) })}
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
      <select id="combo-key" className="tsr-input" value={value.key} onChange={(event) => onChange({ ...value, key: event.target.value })} style={selectStyle}>
        {keys.map((key) => (
          <option key={key} value={key}>
            {key}
          </option>
        ))}
      </select>
    </div>
  );
}

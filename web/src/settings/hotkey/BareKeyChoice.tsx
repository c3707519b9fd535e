import { COLORS } from "../../shared/styles";
import { Hint } from "../SettingsSection";
import type { BareModifierKey } from "../../types/core";
import { BARE_KEY_OPTIONS } from "./hotkeyEditorState";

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

/** The single modifier keys as radio rows, and how a key that is AltGr on the layout behaves. */
export function BareKeyChoice({ value, onChange }: { value: BareModifierKey; onChange: (key: BareModifierKey) => void }) {
  return (
    <div className="flex-col gap-1.5">
      <div role="radiogroup" aria-label="Single key" className="flex-col gap-1.5">
        {BARE_KEY_OPTIONS.map(([key, label]) => (
          <BareKeyRow
            key={key}
            label={label}
            selected={value === key}
            hint={key === "right_option" ? "the usual dictation key" : undefined}
            onSelect={() => onChange(key)}
          />
        ))}
      </div>
      <Hint>
        Where the keyboard layout makes the key AltGr (German, French, Nordic, Polish and many others), a lone tap starts and stops,
        on its release; AltGr with another key types as usual and starts nothing.
      </Hint>
    </div>
  );
}

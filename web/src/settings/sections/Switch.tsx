import { COLORS } from "../../shared/styles";

export interface SwitchProps {
  label: string;
  on: boolean;
  /** The track lights up only when the switch is on and usable. */
  lit: boolean;
  disabled?: boolean;
  knob: { size: number; onAt: number; offAt: number; onColor: string; offColor: string };
  onToggle: () => void;
}

/** The knob of the settings' own switches. */
export const SMALL_KNOB: SwitchProps["knob"] = { size: 16, onAt: 21, offAt: 3, onColor: COLORS.background, offColor: COLORS.textSoft };

/** A 40 × 22 switch; the sections differ in knob size and colours. */
export function Switch({ label, on, lit, disabled, knob, onToggle }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      disabled={disabled}
      onClick={onToggle}
      style={{
        position: "relative",
        width: 40,
        height: 22,
        flexShrink: 0,
        borderRadius: 11,
        border: "none",
        background: lit ? COLORS.accent : COLORS.inputBorder,
        transition: "background-color 150ms ease",
      }}
    >
      <span
        style={{
          position: "absolute",
          top: (22 - knob.size) / 2,
          left: on ? knob.onAt : knob.offAt,
          width: knob.size,
          height: knob.size,
          borderRadius: "50%",
          background: lit ? knob.onColor : knob.offColor,
          transition: "left 160ms ease-out, background-color 150ms ease",
        }}
      />
    </button>
  );
}

export function switchRowStyle(lit: boolean) {
  return {
    display: "flex",
    alignItems: "center",
    justifyContent: "space-between",
    gap: 12,
    padding: "10px 12px",
    borderRadius: 6,
    background: lit ? COLORS.switchedOnRow : COLORS.input,
    border: `1px solid ${lit ? COLORS.accent : COLORS.inputBorder}`,
    transition: "background-color 150ms ease, border-color 150ms ease",
  } as const;
}

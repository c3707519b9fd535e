import type { ReactNode } from "react";
import { COLORS } from "../../shared/styles";
import { Switch, switchRowStyle, type SwitchProps } from "./Switch";

export interface SwitchRowProps extends Omit<SwitchProps, "label"> {
  title: string;
  subtitle: ReactNode;
  /** Drawn faded while the switch cannot be used yet. */
  faded?: boolean;
  subtitleLineHeight?: number;
}

/** A setting's title and state line beside its switch, the row lit while the setting is on. */
export function SwitchRow({ title, subtitle, faded, subtitleLineHeight, ...toggle }: SwitchRowProps) {
  const row = switchRowStyle(toggle.lit);
  return (
    <div style={faded === undefined ? row : { ...row, opacity: faded ? 0.6 : 1 }}>
      <div className="flex-col" style={{ gap: 3 }}>
        <span className="tsr-row-title">{title}</span>
        <span style={{ color: toggle.lit ? COLORS.textStrong : COLORS.textSoft, fontSize: 10, lineHeight: subtitleLineHeight }}>{subtitle}</span>
      </div>
      <Switch label={title} {...toggle} />
    </div>
  );
}

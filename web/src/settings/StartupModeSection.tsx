import { MODE_IDS, MODE_LABELS } from "../shared/modes";
import { selectStyle } from "../shared/styles";
import { FieldLabel, SettingsSection } from "./SettingsSection";

/** The mode the program starts in, saved with SAVE. */
export function StartupModeSection({ value, onChange }: { value: string; onChange: (mode: string) => void }) {
  return (
    <SettingsSection title="Defaults">
      <div className="flex-col gap-1.5">
        <FieldLabel htmlFor="startup-mode">Mode at startup</FieldLabel>
        <select id="startup-mode" className="tsr-input" value={value} onChange={(event) => onChange(event.target.value)} style={selectStyle}>
          {MODE_IDS.map((id) => (
            <option key={id} value={id}>
              {MODE_LABELS[id]}
            </option>
          ))}
        </select>
      </div>
    </SettingsSection>
  );
}

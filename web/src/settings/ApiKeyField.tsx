import { useId } from "react";
import { COLORS } from "../shared/styles";
import { FieldLabel, Hint } from "./SettingsSection";

export interface ApiKeyFieldProps {
  provider: string;
  hint: string;
  keyPrefix: string;
  isSet: boolean;
  preview: string;
  value: string;
  onChange: (value: string) => void;
}

/** One API key: its label and hint, the stored key's masked preview, and a new-key input. */
export function ApiKeyField({ provider, hint, keyPrefix, isSet, preview, value, onChange }: ApiKeyFieldProps) {
  const id = useId();
  return (
    <div className="flex-col gap-1.5">
      <FieldLabel htmlFor={id}>{provider} API Key</FieldLabel>
      <Hint>{hint}</Hint>
      {isSet && <div style={{ color: COLORS.success, fontSize: 10 }}>✓ Current: {preview}</div>}
      <input
        id={id}
        type="password"
        className="tsr-input tsr-text-input"
        autoComplete="off"
        spellCheck={false}
        value={value}
        placeholder={isSet ? "Paste a new key to replace…" : `${keyPrefix}...`}
        onChange={(event) => onChange(event.target.value)}
        style={{ padding: "9px 10px", width: "100%", transition: "border-color 150ms ease" }}
      />
    </div>
  );
}

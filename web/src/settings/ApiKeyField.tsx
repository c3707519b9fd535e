import { useId } from "react";
import { COLORS } from "../shared/styles";
import type { KeyringNote } from "../types/core";
import { FieldLabel, Hint } from "./SettingsSection";

export interface ApiKeyFieldProps {
  provider: string;
  hint: string;
  keyPrefix: string;
  isSet: boolean;
  preview: string;
  keyring: KeyringNote;
  value: string;
  onChange: (value: string) => void;
}

// What the keyring did with a key the core could not read: said instead of "not set".
const KEYRING_TEXT: Record<Exclude<KeyringNote, "">, string> = {
  locked: "🔒 Stored in the keyring (locked). Unlock the keyring to use it.",
  no_answer: "The keyring did not answer, so a stored key cannot be shown.",
  unreadable: "The keyring could not be read, so a stored key cannot be shown.",
};

/** One API key: its label and hint, the stored key's masked preview, and a new-key input. */
export function ApiKeyField({ provider, hint, keyPrefix, isSet, preview, keyring, value, onChange }: ApiKeyFieldProps) {
  const id = useId();
  const note = keyring === "" ? null : KEYRING_TEXT[keyring];
  return (
    <div className="flex-col gap-1.5">
      <FieldLabel htmlFor={id}>{provider} API Key</FieldLabel>
      <Hint>{hint}</Hint>
      {note !== null ? (
        <div style={{ color: keyring === "locked" ? COLORS.accent : COLORS.error, fontSize: 10 }}>{note}</div>
      ) : (
        isSet && <div style={{ color: COLORS.success, fontSize: 10 }}>✓ Current: {preview}</div>
      )}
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

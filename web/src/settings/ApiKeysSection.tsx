import type { KeyringNote, SettingsView } from "../types/core";
import { ApiKeyField } from "./ApiKeyField";
import { SettingsSection } from "./SettingsSection";
import type { SettingsForm } from "./useSettingsForm";

type Keys = SettingsForm["keys"];

interface Provider {
  name: string;
  hint: string;
  keyPrefix: string;
  stored: (view: SettingsView) => [isSet: boolean, preview: string, keyring: KeyringNote];
  typed: (keys: Keys) => [value: string, onChange: (value: string) => void];
}

const PROVIDERS: readonly Provider[] = [
  {
    name: "OpenAI",
    hint: "Used for cloud Whisper transcription. Optional if you turn on Local Whisper below. Get at platform.openai.com/api-keys",
    keyPrefix: "sk-",
    stored: (view) => [view.openai_api_key_set, view.openai_api_key_preview, view.openai_api_key_keyring],
    typed: (keys) => [keys.openaiInput, keys.setOpenaiInput],
  },
  {
    name: "Anthropic",
    hint: "Used for Claude mode processing. Get at console.anthropic.com/settings/keys",
    keyPrefix: "sk-ant-",
    stored: (view) => [view.anthropic_api_key_set, view.anthropic_api_key_preview, view.anthropic_api_key_keyring],
    typed: (keys) => [keys.anthropicInput, keys.setAnthropicInput],
  },
];

/** The two providers' keys: what is stored, and the new keys typed for SAVE. */
export function ApiKeysSection({ settings, keys }: { settings: SettingsView; keys: Keys }) {
  return (
    <SettingsSection title="API Keys">
      {PROVIDERS.map((provider) => {
        const [isSet, preview, keyring] = provider.stored(settings);
        const [value, onChange] = provider.typed(keys);
        return (
          <ApiKeyField
            key={provider.name}
            provider={provider.name}
            hint={provider.hint}
            keyPrefix={provider.keyPrefix}
            isSet={isSet}
            preview={preview}
            keyring={keyring}
            value={value}
            onChange={onChange}
          />
        );
      })}
    </SettingsSection>
  );
}

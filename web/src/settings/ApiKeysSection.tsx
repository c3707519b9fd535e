import type { SettingsView } from "../types/core";
import { ApiKeyField } from "./ApiKeyField";
import { SettingsSection } from "./SettingsSection";
import type { SettingsForm } from "./useSettingsForm";

/** The two providers' keys: what is stored, and the new keys typed for SAVE. */
export function ApiKeysSection({ settings, keys }: { settings: SettingsView; keys: SettingsForm["keys"] }) {
  return (
    <SettingsSection title="API Keys">
      <ApiKeyField
        provider="OpenAI"
        hint="Used for cloud Whisper transcription. Optional if you turn on Local Whisper below. Get at platform.openai.com/api-keys"
        keyPrefix="sk-"
        isSet={settings.openai_api_key_set}
        preview={settings.openai_api_key_preview}
        value={keys.openaiInput}
        onChange={keys.setOpenaiInput}
      />
      <ApiKeyField
        provider="Anthropic"
        hint="Used for Claude mode processing. Get at console.anthropic.com/settings/keys"
        keyPrefix="sk-ant-"
        isSet={settings.anthropic_api_key_set}
        preview={settings.anthropic_api_key_preview}
        value={keys.anthropicInput}
        onChange={keys.setAnthropicInput}
      />
    </SettingsSection>
  );
}

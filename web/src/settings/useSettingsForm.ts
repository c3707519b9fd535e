import { useEffect, useState } from "react";
import { commands } from "../api/commands";
import { plainShortText } from "../shared/dictationFailure";
import { log } from "../shared/log";
import { DEFAULT_MODE, isKnownModeId } from "../shared/modes";
import { useStillMounted } from "../shared/useStillMounted";
import { errorText } from "../shell";
import { pageStore } from "../store/pageStore";
import type { SettingsView } from "../types/core";

// Shown when get_settings could not be read, so the page stays usable (no key shown as set).
const EMPTY_VIEW: SettingsView = {
  openai_api_key_set: false,
  openai_api_key_preview: "",
  anthropic_api_key_set: false,
  anthropic_api_key_preview: "",
  default_mode: "",
  openai_api_key_keyring: "",
  anthropic_api_key_keyring: "",
};

/** The keys and the startup mode: the stored view, what is typed, and SAVE. */
export function useSettingsForm(markSaved: () => void) {
  const [settings, setSettings] = useState<SettingsView | null>(null);
  const [openaiInput, setOpenaiInput] = useState("");
  const [anthropicInput, setAnthropicInput] = useState("");
  const [startupMode, setStartupMode] = useState<string>(DEFAULT_MODE);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const mounted = useStillMounted();

  const applyView = (view: SettingsView) => {
    setSettings(view);
    if (isKnownModeId(view.default_mode)) setStartupMode(view.default_mode);
  };

  useEffect(() => {
    commands.getSettings().then(
      (view) => mounted() && applyView(view),
      (error) => {
        log.error("Failed to load settings:", error);
        if (mounted()) setSettings(EMPTY_VIEW);
      },
    );
  }, [mounted]);

  const save = async () => {
    if (saving) return;
    setSaving(true);
    setSaveError(null);
    try {
      await commands.saveSettings(openaiInput || null, anthropicInput || null, startupMode);
      pageStore.getState().setMode(startupMode);
      if (mounted()) {
        markSaved();
        setOpenaiInput("");
        setAnthropicInput("");
      }
      const view = await commands.getSettings().catch(() => null);
      if (view && mounted()) applyView(view);
    } catch (error) {
      log.error("Failed to save settings:", error);
      if (mounted()) setSaveError(plainShortText(errorText(error)));
    } finally {
      if (mounted()) setSaving(false);
    }
  };

  const keys = { openaiInput, setOpenaiInput, anthropicInput, setAnthropicInput };
  return { settings, keys, startupMode, setStartupMode, saving, saveError, save };
}

export type SettingsForm = ReturnType<typeof useSettingsForm>;

import { useEffect, useRef, useState } from "react";
import { commands } from "../api/commands";
import { COLORS, disabledLook, primaryButton, selectStyle } from "../shared/styles";
import { hotkeyLabel } from "../shared/hotkeyLabel";
import { plainShortText } from "../shared/dictationFailure";
import { log } from "../shared/log";
import { DEFAULT_MODE, MODE_IDS, MODE_LABELS, isKnownModeId } from "../shared/modes";
import { errorText, getVersion } from "../shell";
import { pageStore } from "../store/pageStore";
import type { HotkeyConfig, SettingsView } from "../types/core";
import { ApiKeyField } from "./ApiKeyField";
import { HotkeyEditor } from "./HotkeyEditor";
import { INITIAL_EDITOR, editorFromHotkey, hotkeyErrorText, hotkeyFromEditor, type EditorState } from "./hotkeyEditorState";
import { FieldLabel, SettingsSection } from "./SettingsSection";
import { CustomDictionarySection } from "./sections/CustomDictionarySection";
import { LocalWhisperSection } from "./sections/LocalWhisperSection";
import { ManagedCloudSection } from "./sections/ManagedCloudSection";
import { UpdatesSection } from "./sections/UpdatesSection";

export const SAVED_MARK_MS = 2000;

// Shown when get_settings could not be read, so the page stays usable (no key shown as set).
const EMPTY_VIEW: SettingsView = {
  openai_api_key_set: false,
  openai_api_key_preview: "",
  anthropic_api_key_set: false,
  anthropic_api_key_preview: "",
  default_mode: "",
};

function useSavedMark(): [boolean, () => void] {
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const mark = () => {
    setShown(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setShown(false), SAVED_MARK_MS);
  };
  return [shown, mark];
}

function AboutRow({ name, value }: { name: string; value: string }) {
  return (
    <div className="flex justify-between" style={{ fontSize: 11, padding: "7px 0", borderBottom: `1px solid ${COLORS.cardBorder}` }}>
      <span style={{ color: COLORS.textSoft }}>{name}</span>
      <span style={{ color: COLORS.textStrong, fontWeight: 600 }}>{value}</span>
    </div>
  );
}

/** The settings page: keys, startup mode, hotkey, the four self-contained sections and About. */
export function SettingsPage({ onBack }: { onBack: () => void }) {
  const [settings, setSettings] = useState<SettingsView | null>(null);
  const [openaiInput, setOpenaiInput] = useState("");
  const [anthropicInput, setAnthropicInput] = useState("");
  const [startupMode, setStartupMode] = useState<string>(DEFAULT_MODE);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saved, markSaved] = useSavedMark();
  const [version, setVersion] = useState("");
  const [currentHotkey, setCurrentHotkey] = useState<HotkeyConfig | null>(null);
  const [editor, setEditor] = useState<EditorState>(INITIAL_EDITOR);
  const [hotkeyError, setHotkeyError] = useState<string | null>(null);
  const live = useRef(true);

  const applyView = (view: SettingsView) => {
    setSettings(view);
    if (isKnownModeId(view.default_mode)) setStartupMode(view.default_mode);
  };

  useEffect(() => {
    live.current = true;
    getVersion().then((v) => live.current && setVersion(v), () => {});
    commands.getSettings().then(
      (view) => live.current && applyView(view),
      (error) => {
        log.error("Failed to load settings:", error);
        if (live.current) setSettings(EMPTY_VIEW);
      },
    );
    commands.getHotkey().then(
      (hotkey) => {
        if (!live.current) return;
        setCurrentHotkey(hotkey);
        setEditor((e) => editorFromHotkey(e, hotkey));
      },
      (error) => log.error("get_hotkey failed:", error),
    );
    return () => {
      live.current = false;
    };
  }, []);

  const save = async () => {
    if (saving) return;
    setSaving(true);
    setSaveError(null);
    try {
      await commands.saveSettings(openaiInput || null, anthropicInput || null, startupMode);
      pageStore.getState().setMode(startupMode);
      if (live.current) {
        markSaved();
        setOpenaiInput("");
        setAnthropicInput("");
      }
      const view = await commands.getSettings().catch(() => null);
      if (view && live.current) applyView(view);
    } catch (error) {
      log.error("Failed to save settings:", error);
      if (live.current) setSaveError(plainShortText(errorText(error)));
    } finally {
      if (live.current) setSaving(false);
    }
  };

  const apply = async () => {
    setHotkeyError(null);
    const built = hotkeyFromEditor(editor);
    if ("error" in built) {
      setHotkeyError(built.error);
      return;
    }
    try {
      await commands.setHotkey(built.hotkey);
      if (!live.current) return;
      setCurrentHotkey(built.hotkey);
      markSaved();
    } catch (error) {
      if (live.current) setHotkeyError(hotkeyErrorText(errorText(error)));
    }
  };

  if (!settings) {
    return (
      <div className="h-screen flex items-center justify-center" style={{ background: COLORS.background, color: COLORS.textFaint, fontSize: 12 }}>
        Loading settings…
      </div>
    );
  }

  return (
    <div className="h-screen flex-col p-6" style={{ background: COLORS.background, overflowY: "auto", gap: 14 }}>
      <header className="flex items-center justify-between" style={{ marginBottom: 2 }}>
        <button
          type="button"
          className="tsr-hover-accent"
          onClick={onBack}
          style={{
            width: 70,
            background: "transparent",
            border: `1px solid ${COLORS.inputBorder}`,
            borderRadius: 6,
            color: COLORS.textStrong,
            fontSize: 10,
            letterSpacing: "0.18em",
            padding: "6px 0",
          }}
        >
          ← BACK
        </button>
        <h1 style={{ color: COLORS.accent, fontSize: 13, fontWeight: 800, letterSpacing: "0.25em" }}>SETTINGS</h1>
        <div style={{ width: 70 }} />
      </header>

      <SettingsSection title="API Keys">
        <ApiKeyField
          provider="OpenAI"
          hint="Used for cloud Whisper transcription. Optional if you turn on Local Whisper below. Get at platform.openai.com/api-keys"
          keyPrefix="sk-"
          isSet={settings.openai_api_key_set}
          preview={settings.openai_api_key_preview}
          value={openaiInput}
          onChange={setOpenaiInput}
        />
        <ApiKeyField
          provider="Anthropic"
          hint="Used for Claude mode processing. Get at console.anthropic.com/settings/keys"
          keyPrefix="sk-ant-"
          isSet={settings.anthropic_api_key_set}
          preview={settings.anthropic_api_key_preview}
          value={anthropicInput}
          onChange={setAnthropicInput}
        />
      </SettingsSection>

      <SettingsSection title="Defaults">
        <div className="flex-col" style={{ gap: 6 }}>
          <FieldLabel htmlFor="startup-mode">Mode at startup</FieldLabel>
          <select
            id="startup-mode"
            className="tsr-input"
            value={startupMode}
            onChange={(event) => setStartupMode(event.target.value)}
            style={selectStyle}
          >
            {MODE_IDS.map((id) => (
              <option key={id} value={id}>
                {MODE_LABELS[id]}
              </option>
            ))}
          </select>
        </div>
      </SettingsSection>

      <SettingsSection title="Hotkey">
        <HotkeyEditor editor={editor} onChange={setEditor} current={currentHotkey} error={hotkeyError} onApply={apply} />
      </SettingsSection>

      <SettingsSection title="Local Whisper">
        <LocalWhisperSection />
      </SettingsSection>
      <SettingsSection title="Custom Dictionary">
        <CustomDictionarySection />
      </SettingsSection>
      <SettingsSection title="Managed Cloud">
        <ManagedCloudSection />
      </SettingsSection>
      <SettingsSection title="Updates">
        <UpdatesSection />
      </SettingsSection>

      <SettingsSection title="About">
        <div className="flex-col">
          <AboutRow name="Hotkey" value={hotkeyLabel(currentHotkey)} />
          <AboutRow name="Version" value={version ? `v${version}` : "—"} />
        </div>
      </SettingsSection>

      <footer className="flex items-center justify-between" style={{ marginTop: "auto", paddingTop: 6, flexShrink: 0, gap: 12 }}>
        {saveError !== null ? (
          <span role="alert" style={{ color: COLORS.error, fontSize: 11, lineHeight: 1.5, minWidth: 0, wordBreak: "break-word" }}>
            Couldn't save: {saveError}
          </span>
        ) : saved ? (
          <span style={{ color: COLORS.success, fontSize: 11, letterSpacing: "0.15em" }}>✓ SAVED</span>
        ) : (
          <span style={{ color: "#555555", fontSize: 10 }}>Changes take effect immediately</span>
        )}
        <button
          type="button"
          disabled={saving}
          onClick={save}
          style={{ ...primaryButton, padding: "10px 22px", ...(saving ? { ...disabledLook, cursor: "wait" } : {}) }}
        >
          {saving ? "SAVING…" : "SAVE"}
        </button>
      </footer>
    </div>
  );
}

import type { ComponentType } from "react";
import { useTimedMark } from "../shared/useTimedMark";
import { useVersion } from "../shared/useVersion";
import { COLORS } from "../shared/styles";
import { AboutSection } from "./AboutSection";
import { ApiKeysSection } from "./ApiKeysSection";
import { HotkeyEditor } from "./hotkey/HotkeyEditor";
import { useHotkeySetting } from "./hotkey/useHotkeySetting";
import { SettingsFooter } from "./SettingsFooter";
import { SettingsHeader } from "./SettingsHeader";
import { SettingsSection } from "./SettingsSection";
import { StartupModeSection } from "./StartupModeSection";
import { useSettingsForm } from "./useSettingsForm";
import { CustomDictionarySection } from "./sections/CustomDictionarySection";
import { LocalWhisperSection } from "./sections/LocalWhisperSection";
import { ManagedCloudSection } from "./sections/ManagedCloudSection";
import { UpdatesSection } from "./sections/UpdatesSection";

export const SAVED_MARK_MS = 2000;

// The sections that read and write their own settings, in page order.
const OWN_SECTIONS: ReadonlyArray<[string, ComponentType]> = [
  ["Local Whisper", LocalWhisperSection],
  ["Custom Dictionary", CustomDictionarySection],
  ["Managed Cloud", ManagedCloudSection],
  ["Updates", UpdatesSection],
];

/** The settings page: keys, startup mode, hotkey, the four self-contained sections and About. */
export function SettingsPage({ onBack }: { onBack: () => void }) {
  const version = useVersion();
  const [saved, markSaved] = useTimedMark(SAVED_MARK_MS);
  const form = useSettingsForm(markSaved);
  const hotkey = useHotkeySetting(markSaved);

  if (!form.settings) {
    return (
      <div className="h-screen flex items-center justify-center" style={{ background: COLORS.background, color: COLORS.textFaint, fontSize: 12 }}>
        Loading settings…
      </div>
    );
  }

  return (
    <div className="h-screen flex-col p-6" style={{ background: COLORS.background, overflowY: "auto", gap: 14 }}>
      <SettingsHeader onBack={onBack} />
      <ApiKeysSection settings={form.settings} keys={form.keys} />
      <StartupModeSection value={form.startupMode} onChange={form.setStartupMode} />
      <SettingsSection title="Hotkey">
        <HotkeyEditor editor={hotkey.editor} onChange={hotkey.setEditor} current={hotkey.current} error={hotkey.error} onApply={hotkey.apply} />
      </SettingsSection>
      {OWN_SECTIONS.map(([title, Section]) => (
        <SettingsSection key={title} title={title}>
          <Section />
        </SettingsSection>
      ))}
      <AboutSection hotkey={hotkey.current} version={version} />
      <SettingsFooter saving={form.saving} saveError={form.saveError} saved={saved} onSave={form.save} />
    </div>
  );
}

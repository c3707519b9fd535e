import { hotkeyLabel } from "../shared/hotkeyLabel";
import { COLORS } from "../shared/styles";
import type { HotkeyConfig } from "../types/core";
import { SettingsSection } from "./SettingsSection";

function AboutRow({ name, value }: { name: string; value: string }) {
  return (
    <div className="flex justify-between" style={{ fontSize: 11, padding: "7px 0", borderBottom: `1px solid ${COLORS.cardBorder}` }}>
      <span style={{ color: COLORS.textSoft }}>{name}</span>
      <span style={{ color: COLORS.textStrong, fontWeight: 600 }}>{value}</span>
    </div>
  );
}

export function AboutSection({ hotkey, version }: { hotkey: HotkeyConfig | null; version: string }) {
  return (
    <SettingsSection title="About">
      <div className="flex-col">
        <AboutRow name="Hotkey" value={hotkeyLabel(hotkey)} />
        <AboutRow name="Version" value={version ? `v${version}` : "—"} />
      </div>
    </SettingsSection>
  );
}

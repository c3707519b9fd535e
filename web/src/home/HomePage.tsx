import { useEffect } from "react";
import { commands } from "../api/commands";
import { AppLogo } from "../shared/AppLogo";
import { COLORS } from "../shared/styles";
import type { HotkeyConfig } from "../types/core";
import { ApiKeyModal } from "./ApiKeyModal";
import { GearIcon } from "./GearIcon";
import { HotkeyFooter } from "./HotkeyFooter";
import { InstallLocationBanner } from "./InstallLocationBanner";
import { LastFailure } from "./LastFailure";
import { LastResult } from "./LastResult";
import { ModeDropdown } from "./ModeDropdown";
import { StatusPill } from "./StatusPill";
import { UpdateBanner } from "./UpdateBanner";
import { useStillMounted } from "../shared/useStillMounted";

export interface HomePageProps {
  version: string;
  hotkey: HotkeyConfig | null;
  onHotkey: (hotkey: HotkeyConfig) => void;
  copied: boolean;
  onCopied: () => void;
  onOpenSettings: () => void;
}

/** The main window's first view: status, mode, last result and the hotkey. */
export function HomePage({ version, hotkey, onHotkey, copied, onCopied, onOpenSettings }: HomePageProps) {
  const mounted = useStillMounted();
  useEffect(() => {
    // Read each time the page is shown; a failure keeps what the footer showed.
    commands.getHotkey().then(
      (answer) => mounted() && onHotkey(answer),
      () => {},
    );
  }, [mounted, onHotkey]);

  return (
    <div className="h-screen flex-col" style={{ background: COLORS.background, position: "relative" }}>
      <InstallLocationBanner />
      <ApiKeyModal onOpenSettings={onOpenSettings} />
      <main className="flex-col items-center justify-start gap-5 p-8 flex-1" style={{ position: "relative" }}>
        <button
          type="button"
          aria-label="Settings"
          title="Settings"
          className="tsr-hover-accent"
          onClick={onOpenSettings}
          style={{
            position: "absolute",
            top: 16,
            right: 16,
            background: "transparent",
            border: "1px solid transparent",
            borderRadius: 6,
            padding: 5,
            display: "flex",
          }}
        >
          <GearIcon size={18} />
        </button>
        <header className="flex-col items-center gap-2.5">
          <AppLogo size={84} />
          <h1 style={{ color: COLORS.accent, fontSize: 28, fontWeight: 900, letterSpacing: "0.25em", marginRight: "-0.25em" }}>
            TESSARYN
          </h1>
          <div style={{ color: COLORS.textFaint, fontSize: 10, minHeight: 12, letterSpacing: "0.1em" }}>
            {version ? `v${version}` : ""}
          </div>
        </header>
        <UpdateBanner />
        <StatusPill />
        <ModeDropdown />
        <LastResult copied={copied} onCopied={onCopied} />
        <LastFailure onOpenSettings={onOpenSettings} />
        <HotkeyFooter hotkey={hotkey} />
      </main>
    </div>
  );
}

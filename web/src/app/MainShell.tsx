import { useState } from "react";
import { isKnownModeId } from "../shared/modes";
import { pageStore } from "../store/pageStore";
import { HomePage } from "../home/HomePage";
import { SettingsPage } from "../settings/SettingsPage";
import { BackendEventBridge } from "./BackendEventBridge";
import { useSubscription } from "../shared/useSubscription";
import { useTimedMark } from "../shared/useTimedMark";
import { useVersion } from "../shared/useVersion";
import type { HotkeyConfig } from "../types/core";

export const COPIED_MARK_MS = 1600;

type View = "home" | "settings";

/** The main window once onboarding is done: the home or the settings page, and the event bridge. */
export function MainShell() {
  const [view, setView] = useState<View>("home");
  const version = useVersion();
  const [copied, markCopied] = useTimedMark(COPIED_MARK_MS);
  const [hotkey, setHotkey] = useState<HotkeyConfig | null>(null);

  useSubscription("open-settings", () => setView("settings"));
  useSubscription("mode-changed", (payload) => {
    if (isKnownModeId(payload)) pageStore.getState().setModeFromBackend(payload);
  });

  return (
    <>
      <BackendEventBridge />
      {view === "home" ? (
        <HomePage
          version={version}
          hotkey={hotkey}
          onHotkey={setHotkey}
          copied={copied}
          onCopied={markCopied}
          onOpenSettings={() => setView("settings")}
        />
      ) : (
        <SettingsPage onBack={() => setView("home")} />
      )}
    </>
  );
}

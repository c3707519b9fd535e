import { useCallback, useEffect, useRef, useState } from "react";
import { getVersion } from "../shell";
import { isKnownModeId } from "../shared/modes";
import { pageStore } from "../store/pageStore";
import { HomePage } from "../home/HomePage";
import { SettingsPage } from "../settings/SettingsPage";
import { BackendEventBridge } from "./BackendEventBridge";
import { useSubscription } from "../shared/useSubscription";
import type { HotkeyConfig } from "../types/core";

export const COPIED_MARK_MS = 1600;

type View = "home" | "settings";

/** The main window once onboarding is done: the home or the settings page, and the event bridge. */
export function MainShell() {
  const [view, setView] = useState<View>("home");
  const [version, setVersion] = useState("");
  const [copied, setCopied] = useState(false);
  const [hotkey, setHotkey] = useState<HotkeyConfig | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    let live = true;
    getVersion().then(
      (v) => live && setVersion(v),
      () => {},
    );
    return () => {
      live = false;
      clearTimeout(copiedTimer.current);
    };
  }, []);

  useSubscription("open-settings", () => setView("settings"));
  useSubscription("mode-changed", (payload) => {
    if (isKnownModeId(payload)) pageStore.getState().setModeFromBackend(payload);
  });

  const markCopied = useCallback(() => {
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
  }, []);

  return (
    <>
      <BackendEventBridge />
      {view === "home" ? (
        <HomePage
          version={version}
          hotkey={hotkey}
          onHotkey={setHotkey}
          copied={copied} onCopied={markCopied} onOpenSettings={() => setView("settings")} />
      ) : (
        <SettingsPage onBack={() => setView("home")} />
      )}
    </>
  );
}

import { useEffect, useState } from "react";
import { commands } from "../api/commands";
import { isHotkeyStatus } from "../types/guards";
import type { HotkeyStatus } from "../types/core";
import { log } from "./log";
import { useStillMounted } from "./useStillMounted";
import { useSubscription } from "./useSubscription";

/**
 * Whether the running program hears the hotkey: read when the component is shown and
 * followed through "hotkey-status-changed" (a desktop may answer a while after the start).
 * Null until the first answer; "unknown" when the core could not say.
 */
export function useHotkeyStatus(): HotkeyStatus | "unknown" | null {
  const [status, setStatus] = useState<HotkeyStatus | "unknown" | null>(null);
  const mounted = useStillMounted();

  useEffect(() => {
    commands.getHotkeyStatus().then(
      (answer) => mounted() && setStatus(answer),
      (error) => {
        log.warn("get_hotkey_status failed:", error);
        if (mounted()) setStatus((now) => now ?? "unknown");
      },
    );
  }, [mounted]);

  useSubscription("hotkey-status-changed", (payload) => {
    if (isHotkeyStatus(payload)) setStatus(payload);
    else log.warn("Ignoring hotkey-status-changed with an unexpected payload:", payload);
  });

  return status;
}

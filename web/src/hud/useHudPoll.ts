import { useEffect } from "react";
import { commands } from "../api/commands";
import { isKnownModeId } from "../shared/modes";
import { HUD_POLL_MS } from "./hudPhase";
import type { HudState } from "./useHudState";

/** The poll of the recording flag and the mode; its period restarts whenever either changes. */
export function useHudPoll({ phase, mode, phaseNow, startRecording, setPhase, setMode }: HudState) {
  useEffect(() => {
    const seenPhase = phase;
    const seenMode = mode;
    const poll = setInterval(async () => {
      let recording: boolean;
      try {
        recording = await commands.getRecordingState();
      } catch {
        return;
      }
      // An answer that comes after an event moved the phase on is stale; the next poll decides.
      if (phaseNow.current === seenPhase) {
        if (recording && seenPhase !== "recording") startRecording();
        else if (!recording && seenPhase === "recording") setPhase("transcribing");
      }
      let current: string;
      try {
        current = await commands.getCurrentMode();
      } catch {
        return;
      }
      if (current !== "" && current !== seenMode && isKnownModeId(current)) setMode(current);
    }, HUD_POLL_MS);
    return () => clearInterval(poll);
  }, [phase, mode]);
}

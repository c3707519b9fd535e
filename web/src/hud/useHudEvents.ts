import { useEffect } from "react";
import { FAILURE_EVENTS } from "../shared/dictationFailure";
import { log } from "../shared/log";
import { isKnownModeId } from "../shared/modes";
import { listen, type UnlistenFn } from "../shell";
import type { HudState } from "./useHudState";

type Handler = (payload: unknown, kind: string | null) => void;

/** The HUD's subscriptions, one after the other; a refused one ends the chain. */
export function useHudEvents({ setPhase, fail, startRecording, setMode }: HudState) {
  useEffect(() => {
    let live = true;
    const stops: UnlistenFn[] = [];
    const chain: Array<[string, Handler]> = [
      [
        "recording-state-changed",
        (payload) => {
          if (payload === true) startRecording();
          else if (payload === false) setPhase("transcribing");
          else log.warn("Ignoring recording-state-changed with an unexpected payload:", payload);
        },
      ],
      // An empty transcript ends the dictation: the event names it as a failure.
      ["transcription-result", (payload, kind) => fail(kind, payload) || setPhase("processing")],
      ["ai-processing-result", () => setPhase("pasting")],
      ["ai-processing-error", () => setPhase("pasting")],
      ["mode-changed", (payload) => isKnownModeId(payload) && setMode(payload)],
      // The failures that end a dictation: the core shows the pill for them and hides it later.
      ...FAILURE_EVENTS.map((event): [string, Handler] => [event, (payload, kind) => fail(kind, payload)]),
    ];
    void (async () => {
      for (const [event, handle] of chain) {
        try {
          const stop = await listen(event, (e) => handle(e.payload, e.kind));
          if (!live) return stop();
          stops.push(stop);
        } catch (error) {
          log.error(`Could not subscribe to ${event}:`, error);
          return;
        }
      }
    })();
    return () => {
      live = false;
      stops.forEach((stop) => stop());
    };
  }, []);
}

import { useEffect } from "react";
import { describeFailure } from "../shared/dictationFailure";
import { log } from "../shared/log";
import { pageStore } from "../store/pageStore";
import { useSubscription } from "../shared/useSubscription";

function ignored(event: string, payload: unknown): void {
  log.warn(`Ignoring ${event} with an unexpected payload:`, payload);
}

/** Text payloads: anything that is not a string is logged and has no effect. */
function onText(event: string, apply: (text: string) => void) {
  return (payload: unknown) => {
    if (typeof payload === "string") apply(payload);
    else ignored(event, payload);
  };
}

/** Keeps the store following the core's dictation events while the main shell is shown. */
export function BackendEventBridge() {
  useEffect(() => {
    void pageStore.getState().loadModeFromBackend();
  }, []);

  const store = () => pageStore.getState();
  const failed = (event: string, payload: unknown) => store().setLastFailure(describeFailure(event, payload));

  useSubscription("recording-state-changed", (payload) => {
    if (typeof payload !== "boolean") return ignored("recording-state-changed", payload);
    log.info(`Recording ${payload ? "STARTED" : "STOPPED"}`);
    store().setRecording(payload);
  });
  useSubscription(
    "transcription-result",
    onText("transcription-result", (text) => {
      log.info(`Whisper transcript: ${text}`);
      store().setLastTranscription(text);
      // A transcript means this dictation got through; an empty one ends it.
      store().setLastFailure(describeFailure("transcription-result", text));
    }),
  );
  useSubscription("transcription-error", (payload) => {
    log.error(`Transcription error: ${String(payload)}`);
    failed("transcription-error", payload);
  });
  useSubscription(
    "ai-processing-result",
    onText("ai-processing-result", (text) => {
      log.info(`AI result: ${text}`);
      store().setLastTranscription(text);
    }),
  );
  useSubscription("ai-processing-error", (payload) => {
    log.error(`AI processing error: ${String(payload)}`);
    failed("ai-processing-error", payload);
  });
  useSubscription(
    "anthropic-key-missing",
    onText("anthropic-key-missing", (label) => {
      log.warn(`Anthropic key missing for mode: ${label}`);
      // The dialog names the mode: without a name there is nothing to show.
      if (label.trim() === "") return ignored("anthropic-key-missing", label);
      store().setApiKeyMissingFor(label);
    }),
  );
  useSubscription("paste-fallback", (payload) => {
    log.warn(`Paste fallback: ${String(payload)}`);
    failed("paste-fallback", payload);
  });
  useSubscription("paste-error", (payload) => {
    log.error(`Paste error: ${String(payload)}`);
    failed("paste-error", payload);
  });
  useSubscription("recording-error", (payload) => {
    log.error(`Recording error: ${String(payload)}`);
    failed("recording-error", payload);
  });

  return null;
}

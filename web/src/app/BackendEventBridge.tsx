import { useEffect } from "react";
import { describeFailure } from "../shared/dictationFailure";
import { log } from "../shared/log";
import { pageStore } from "../store/pageStore";
import { useSubscription } from "../shared/useSubscription";

function ignored(event: string, payload: unknown): void {
  log.warn(`Ignoring ${event} with an unexpected payload:`, payload);
}

/** Text payloads: anything that is not a string is logged and has no effect. */
function onText(event: string, apply: (text: string, kind: string | null) => void) {
  return (payload: unknown, kind: string | null) => {
    if (typeof payload === "string") apply(payload, kind);
    else ignored(event, payload);
  };
}

/** Keeps the store following the core's dictation events while the main shell is shown. */
export function BackendEventBridge() {
  useEffect(() => {
    void pageStore.getState().loadModeFromBackend();
  }, []);

  const store = () => pageStore.getState();
  const failed = (kind: string | null, payload: unknown) => store().setLastFailure(describeFailure(kind, payload));

  useSubscription("recording-state-changed", (payload) => {
    if (typeof payload !== "boolean") return ignored("recording-state-changed", payload);
    log.info(`Recording ${payload ? "STARTED" : "STOPPED"}`);
    store().setRecording(payload);
  });
  useSubscription(
    "transcription-result",
    onText("transcription-result", (text, kind) => {
      log.info(`Whisper transcript: ${text}`);
      store().setLastTranscription(text);
      // A transcript means this dictation got through; an empty one ends it, and says so by its kind.
      store().setLastFailure(describeFailure(kind, text));
    }),
  );
  useSubscription("transcription-error", (payload, kind) => {
    log.error(`Transcription error: ${String(payload)}`);
    failed(kind, payload);
  });
  useSubscription(
    "ai-processing-result",
    onText("ai-processing-result", (text) => {
      log.info(`AI result: ${text}`);
      store().setLastTranscription(text);
    }),
  );
  useSubscription("ai-processing-error", (payload, kind) => {
    log.error(`AI processing error: ${String(payload)}`);
    failed(kind, payload);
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
  useSubscription("paste-fallback", (payload, kind) => {
    log.warn(`Paste fallback: ${String(payload)}`);
    failed(kind, payload);
  });
  useSubscription("paste-error", (payload, kind) => {
    log.error(`Paste error: ${String(payload)}`);
    failed(kind, payload);
  });
  useSubscription("recording-error", (payload, kind) => {
    log.error(`Recording error: ${String(payload)}`);
    failed(kind, payload);
  });

  return null;
}

// What the pages say when a dictation fails. The core's events keep their payloads; the
// pages turn them into a few words for the HUD and a message for the home page.

/** The words a person reads on the HUD and the home page for one failure. */
export interface DictationFailure {
  event: string;
  /** A few words for the HUD pill. */
  short: string;
  /** The home page's message. */
  message: string;
  /** The core's own text, plain and shortened; null when the message says it all. */
  detail: string | null;
  /** Where a button helps: the settings page for a missing key. */
  action: "open-settings" | null;
}

export const DETAIL_LIMIT = 200;

/**
 * Plain text of at most `limit` characters: markup tags dropped, control characters and runs
 * of white space collapsed into one blank. The text is still shown as text, never as markup.
 */
export function plainShortText(text: string, limit = DETAIL_LIMIT): string {
  const plain = text
    .replace(/<[a-zA-Z/!][^>]*>/g, " ")
    // eslint-disable-next-line no-control-regex
    .replace(/[\s\u0000-\u001f\u007f]+/g, " ")
    .trim();
  const characters = Array.from(plain);
  if (characters.length <= limit) return plain;
  return `${characters.slice(0, limit).join("").trimEnd()}…`;
}

function payloadText(payload: unknown): string {
  return typeof payload === "string" ? payload : "";
}

const MISSING_KEY = /API key not set/;
// The core names the keyring when a key is in one that is locked or did not answer.
const KEYRING_LOCKED = /in the locked keyring/;
const KEYRING_SILENT = /keyring did not answer/;

function keyringFailure(event: string, text: string): DictationFailure | null {
  if (KEYRING_LOCKED.test(text))
    return {
      event,
      short: "Keyring locked — unlock it",
      message: "The key is in the keyring, which is locked. Unlock the keyring, then dictate again.",
      detail: plainShortText(text),
      action: null,
    };
  if (KEYRING_SILENT.test(text))
    return {
      event,
      short: "Keyring did not answer",
      message: "The keyring did not answer, so the key could not be read. Try again in a moment.",
      detail: plainShortText(text),
      action: null,
    };
  return null;
}

/** The failure an event reports, or null for an event that is no failure. */
export function describeFailure(event: string, payload: unknown): DictationFailure | null {
  const text = payloadText(payload);
  const detail = text.trim() === "" ? null : plainShortText(text);
  const keyring = event === "transcription-error" || event === "ai-processing-error" ? keyringFailure(event, text) : null;
  if (keyring) return keyring;
  switch (event) {
    case "transcription-error":
      if (MISSING_KEY.test(text))
        return {
          event,
          short: "No API key — open Settings",
          message: "No OpenAI API key is set. Add it in Settings, or turn on Local Whisper there.",
          detail: null,
          action: "open-settings",
        };
      if (text === "Recording was empty")
        return { event, short: "Nothing recorded", message: "The recording was empty.", detail: null, action: null };
      return { event, short: "Couldn't transcribe", message: "Couldn't transcribe the recording.", detail, action: null };
    case "transcription-result":
      if (payload !== "") return null;
      return { event, short: "Nothing heard", message: "Nothing was heard in the recording.", detail: null, action: null };
    case "recording-error":
      return {
        event,
        short: "No microphone",
        message: "No microphone. Check that a sound server runs and a microphone is connected.",
        detail: null,
        action: null,
      };
    case "paste-fallback":
      return {
        event,
        short: "Text is on the clipboard — press Ctrl+V",
        message: "Couldn't paste for you: the text is on the clipboard — press Ctrl+V.",
        detail: null,
        action: null,
      };
    case "paste-error":
      return {
        event,
        short: "Couldn't paste — the text is kept in Tessaryn",
        message: "Couldn't put the text on the clipboard. It is kept under LAST RESULT: press COPY.",
        detail,
        action: null,
      };
    case "ai-processing-error":
      return {
        event,
        short: "Couldn't polish — raw text pasted",
        message: "Couldn't polish the text, so the raw transcript was pasted.",
        detail,
        action: null,
      };
    default:
      return null;
  }
}

/** The failure events the pages listen to, besides the results. */
export const FAILURE_EVENTS = ["transcription-error", "recording-error", "paste-fallback", "paste-error"] as const;

// What the pages say for each kind of failure the core names (src/core/events/failure_kind.cpp
// holds the core's list; failureWords.test.ts keeps the two the same).

/** The words for one kind: a few for the HUD pill, a sentence for the home page or the editor. */
export interface FailureWords {
  short: string;
  message: string;
  /** Whether the core's own text, plain and shortened, is shown below the message. */
  detail: boolean;
  /** Where a button helps: the settings page for a missing key. */
  action: "open-settings" | null;
}

function words(short: string, message: string, detail = false, action: FailureWords["action"] = null): FailureWords {
  return { short, message, detail, action };
}

/** Every kind the core sends; null for a kind the pages show in a way of their own. */
export const FAILURE_WORDS = {
  "no-microphone": words("No microphone", "No microphone. Check that a sound server runs and a microphone is connected."),
  "empty-recording": words("Nothing recorded", "The recording was empty."),
  "openai-key-missing": words(
    "No API key — open Settings",
    "No OpenAI API key is set. Add it in Settings, or turn on Local Whisper there.",
    false,
    "open-settings",
  ),
  "keyring-locked": words(
    "Keyring locked — unlock it",
    "The key is in the keyring, which is locked. Unlock the keyring, then dictate again.",
    true,
  ),
  "keyring-silent": words(
    "Keyring did not answer",
    "The keyring did not answer, so the key could not be read. Try again in a moment.",
    true,
  ),
  "transcription-failed": words("Couldn't transcribe", "Couldn't transcribe the recording.", true),
  "nothing-heard": words("Nothing heard", "Nothing was heard in the recording."),
  "rewrite-failed": words("Couldn't polish — raw text pasted", "Couldn't polish the text, so the raw transcript was pasted.", true),
  // The home page asks for the key in a dialog that names the mode.
  "anthropic-key-missing": null,
  "clipboard-only": words(
    "Text is on the clipboard — press Ctrl+V",
    "Couldn't paste for you: the text is on the clipboard — press Ctrl+V.",
  ),
  "paste-failed": words(
    "Couldn't paste — the text is kept in Tessaryn",
    "Couldn't put the text on the clipboard. It is kept under LAST RESULT: press COPY.",
    true,
  ),
  "key-monitor-unavailable": words(
    "Key monitor unavailable",
    "Could not watch this key: the desktop's key monitor (X11 XInput) is not available. Pick a combination instead.",
  ),
  "shortcut-taken": words(
    "Combination taken",
    "Could not take this combination: another program may already use it. Pick another one.",
  ),
} satisfies Record<string, FailureWords | null>;

export type FailureKind = keyof typeof FAILURE_WORDS;

/** The words for a kind, or null for no kind, a kind the pages do not know, or one they show otherwise. */
export function failureWords(kind: string | null): FailureWords | null {
  if (kind === null || !Object.hasOwn(FAILURE_WORDS, kind)) return null;
  return FAILURE_WORDS[kind as FailureKind];
}

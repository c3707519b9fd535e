// What the pages say when a dictation fails. The core's events keep their payloads and name
// the failure's kind beside them; the pages choose their words by the kind (failureWords.ts).
import { failureWords } from "./failureWords";

/** The words a person reads on the HUD and the home page for one failure. */
export interface DictationFailure {
  kind: string;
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

/** The failure an event reports by its kind, or null for an event that names none. */
export function describeFailure(kind: string | null, payload: unknown): DictationFailure | null {
  const words = failureWords(kind);
  if (kind === null || !words) return null;
  const text = typeof payload === "string" ? payload : "";
  const detail = words.detail && text.trim() !== "" ? plainShortText(text) : null;
  return { kind, short: words.short, message: words.message, detail, action: words.action };
}

/** The failure events the pages listen to, besides the results. */
export const FAILURE_EVENTS = ["transcription-error", "recording-error", "paste-fallback", "paste-error"] as const;

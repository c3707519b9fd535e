// The pages' own table of the 12 modes (the core keeps the same ids and labels in another order).

export const MODE_LABELS = {
  "clean-text": "Clean Text",
  eloquence: "Eloquence",
  "kdp-description": "Book Description",
  "tweet-thread": "Tweet Thread",
  "prompt-builder": "Prompt Builder",
  "tech-support": "Tech Support",
  raw: "Raw Transcript",
  "social-post": "Social Post",
  "email-draft": "Email Draft",
  "marketing-copy": "Marketing Copy",
  "founder-mode": "Founder Mode",
  "poetry-bars": "Poetry / Bars",
} as const;

export type ModeId = keyof typeof MODE_LABELS;

/** The ids in table order (the order of the settings page's startup-mode list). */
export const MODE_IDS = Object.keys(MODE_LABELS) as ModeId[];

export const DEFAULT_MODE: ModeId = "clean-text";

/** The groups of the home page's mode dropdown; every id stands in exactly one group. */
export const MODE_GROUPS: ReadonlyArray<{ name: string; ids: readonly ModeId[] }> = [
  { name: "Productivity", ids: ["clean-text", "eloquence", "prompt-builder", "raw"] },
  {
    name: "Professional",
    ids: ["kdp-description", "tweet-thread", "tech-support", "social-post", "email-draft", "marketing-copy", "founder-mode"],
  },
  { name: "Creative", ids: ["poetry-bars"] },
];

/** Modes whose dropdown row carries the badge "NEW". */
export const NEW_MODES: ReadonlySet<ModeId> = new Set<ModeId>(["poetry-bars"]);

/**
 * The known-id rule: a mode id from the core is applied only when it is one of the 12 ids.
 * Anything else (empty text, another id, another type) is ignored.
 */
export function isKnownModeId(value: unknown): value is ModeId {
  return typeof value === "string" && Object.prototype.hasOwnProperty.call(MODE_LABELS, value);
}

/** The label of a mode id; an id outside the table shows as itself. */
export function modeLabel(id: string): string {
  return isKnownModeId(id) ? MODE_LABELS[id] : id;
}

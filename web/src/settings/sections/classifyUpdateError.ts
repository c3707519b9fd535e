/** The host of the update site (the configured update manifest's address). */
export const UPDATE_SITE_HOST = "tessaryn.app";

const RULES: ReadonlyArray<{ needles: readonly string[]; message: string }> = [
  { needles: ["os error 30", "read-only"], message: "Install Tessaryn with scripts/install to enable updates." },
  {
    needles: ["permission denied", "not permitted", "os error 1"],
    message: "Tessaryn can't write the update. Make sure it runs from the folder scripts/install puts it in.",
  },
  {
    needles: ["dns", "connect", "timed out", "timeout", "offline", "failed to fetch", "network"],
    message: `Couldn't reach ${UPDATE_SITE_HOST}. Check your internet.`,
  },
  {
    needles: ["signature"],
    message: `Update failed signature check. Try again, or download fresh from ${UPDATE_SITE_HOST}.`,
  },
];

/** Turns an updater error into advice; the first rule with a matching substring wins. */
export function classifyUpdateError(text: string): string {
  const lower = text.toLowerCase();
  const rule = RULES.find((r) => r.needles.some((needle) => lower.includes(needle)));
  return rule ? rule.message : `Update check failed: ${text}`;
}

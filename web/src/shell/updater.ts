import { invoke } from "./core";

/** An update offer from the shell's updater. */
export interface Update {
  available: boolean;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  /** Downloads the package, checks its signature and installs it; rejects with the error text. */
  downloadAndInstall(): Promise<void>;
}

interface OfferMetadata {
  rid: number;
  version?: unknown;
  currentVersion?: unknown;
  date?: unknown;
  body?: unknown;
  available?: unknown;
}

function optionalText(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/**
 * Whether this build can install updates at all (a build without an updater key cannot). A
 * failed question counts as yes: the check itself then tells.
 */
export async function updatesConfigured(): Promise<boolean> {
  try {
    return (await invoke<unknown>("plugin:updater|configured")) !== false;
  } catch {
    return true;
  }
}

/** Asks the updater for a newer version: null when there is none. */
export async function check(): Promise<Update | null> {
  const answer = await invoke<unknown>("plugin:updater|check");
  if (answer === null || answer === undefined) return null;
  const offer = answer as OfferMetadata;
  if (typeof answer !== "object" || typeof offer.rid !== "number" || typeof offer.version !== "string") {
    throw `unexpected update answer: ${JSON.stringify(answer)}`;
  }
  const rid = offer.rid;
  return {
    available: offer.available !== false,
    version: offer.version,
    currentVersion: optionalText(offer.currentVersion) ?? "",
    date: optionalText(offer.date),
    body: optionalText(offer.body),
    async downloadAndInstall() {
      await invoke("plugin:updater|download_and_install", { rid });
    },
  };
}

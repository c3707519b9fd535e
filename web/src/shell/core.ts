import { CommandRefusal, postCall } from "./bridge";

/**
 * Calls a command of the program or of the shell. Arguments are a JSON object with camelCase
 * keys; the promise rejects with the command's error text.
 *
 *   const mode = await invoke<string>("get_current_mode");
 *   await invoke("set_current_mode", { modeId: "raw" });
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return postCall(cmd, args) as Promise<T>;
}

/** The kind a refused call's error names, or null when it names none. */
export function errorKind(error: unknown): string | null {
  return error instanceof CommandRefusal ? error.kind : null;
}

/** The text a page shows for a rejected call (errors arrive as strings, but be safe). */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

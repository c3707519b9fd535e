import { invoke } from "./core";

/** Restarts the program (after an installed update). Does not resolve when it works. */
export async function relaunch(): Promise<void> {
  await invoke("plugin:process|restart");
}

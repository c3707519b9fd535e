import { invoke } from "./core";

/** The program's version, for example "0.5.1". */
export async function getVersion(): Promise<string> {
  const version = await invoke<unknown>("plugin:app|version");
  if (typeof version !== "string") throw `unexpected version answer: ${JSON.stringify(version)}`;
  return version;
}

export { invoke, errorKind, errorText } from "./core";
export { listen } from "./event";
export type { ShellEvent, EventCallback, UnlistenFn } from "./event";
export { getVersion } from "./app";
export { check, updatesConfigured } from "./updater";
export type { Update } from "./updater";
export { relaunch } from "./process";
export { BRIDGE_UNAVAILABLE, CommandRefusal } from "./bridge";

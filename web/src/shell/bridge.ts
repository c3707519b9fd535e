// The page end of the bridge to the native shell (message format: README.md beside this file).
// Calls go out through the WebKit message handler "tessaryn"; the shell answers each call by
// evaluating window.__TESSARYN_IPC__.resolve(id, ok, value[, kind]) and delivers every event to every
// page through window.__TESSARYN_IPC__.event(name, payload[, kind]).

export const BRIDGE_UNAVAILABLE = "bridge unavailable";

type Pending = { resolve: (value: unknown) => void; reject: (error: unknown) => void };
type EventSink = (name: string, payload: unknown, kind: string | null) => void;

export interface IpcReceiver {
  resolve(id: number, ok: boolean, value: unknown, kind?: unknown): void;
  event(name: string, payload: unknown, kind?: unknown): void;
}

/** A refused call whose error names its kind: the page chooses its words by the kind. */
export class CommandRefusal extends Error {
  constructor(
    message: string,
    readonly kind: string,
  ) {
    super(message);
    this.name = "CommandRefusal";
  }
}

function kindOf(kind: unknown): string | null {
  return typeof kind === "string" && kind !== "" ? kind : null;
}

interface MessageHandler {
  postMessage(text: string): void;
}

declare global {
  interface Window {
    __TESSARYN_IPC__?: IpcReceiver;
    webkit?: { messageHandlers?: { tessaryn?: MessageHandler } };
  }
}

const pending = new Map<number, Pending>();
let nextCallId = 1;
let eventSink: EventSink = () => {};

const receiver: IpcReceiver = {
  resolve(id, ok, value, kind) {
    const call = pending.get(id);
    if (!call) return; // Unknown or already answered: each id is answered at most once.
    pending.delete(id);
    const refusalKind = kindOf(kind);
    if (ok) call.resolve(value);
    else call.reject(refusalKind && typeof value === "string" ? new CommandRefusal(value, refusalKind) : value);
  },
  event(name, payload, kind) {
    if (typeof name !== "string") return;
    eventSink(name, payload === undefined ? null : payload, kindOf(kind));
  },
};

/** Defines window.__TESSARYN_IPC__; runs when this module loads, before any call. */
export function installReceiver(): void {
  if (typeof window !== "undefined") window.__TESSARYN_IPC__ = receiver;
}
installReceiver();

/** The event module registers the one function that gets every event the shell delivers. */
export function setEventSink(sink: EventSink): void {
  eventSink = sink;
}

function messageHandler(): MessageHandler | undefined {
  if (typeof window === "undefined") return undefined;
  const handler = window.webkit?.messageHandlers?.tessaryn;
  return handler && typeof handler.postMessage === "function" ? handler : undefined;
}

/** Sends one call; resolves with the shell's value, rejects with its error (a string). */
export function postCall(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const handler = messageHandler();
  if (!handler) return Promise.reject(BRIDGE_UNAVAILABLE);
  const id = nextCallId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    try {
      handler.postMessage(JSON.stringify({ id, cmd, args }));
    } catch (error) {
      pending.delete(id);
      reject(error instanceof Error ? error.message : String(error));
    }
  });
}

import { setEventSink } from "./bridge";
import { invoke } from "./core";

export interface ShellEvent<T = unknown> {
  event: string;
  /** The listener id the shell gave this subscription (0 until it has answered). */
  id: number;
  payload: T;
  /** What a failure event names as its kind; null for other events. */
  kind: string | null;
}

export type EventCallback<T = unknown> = (event: ShellEvent<T>) => void;
export type UnlistenFn = () => void;

type Listener = { event: string; handler: number; listenerId: number; callback: EventCallback };

// Events reach every page whether or not it listens; only the ones a handler is registered for
// are delivered. Handlers are keyed by a page-local number that is also sent to the shell.
const listeners = new Map<number, Listener>();
let nextHandler = 1;

setEventSink((name, payload, kind) => {
  for (const listener of [...listeners.values()]) {
    if (listener.event !== name) continue;
    try {
      listener.callback({ event: name, id: listener.listenerId, payload, kind });
    } catch (error) {
      console.error(`[Tessaryn] Handler of ${name} failed:`, error);
    }
  }
});

/**
 * Subscribes to an event for any target. Resolves with the function that ends the subscription;
 * rejects when the shell refuses it (then nothing is delivered to the handler).
 */
export async function listen<T = unknown>(event: string, callback: EventCallback<T>): Promise<UnlistenFn> {
  const handler = nextHandler++;
  const listener: Listener = { event, handler, listenerId: 0, callback: callback as EventCallback };
  listeners.set(handler, listener);
  try {
    const id = await invoke<unknown>("plugin:event|listen", { event, target: { kind: "Any" }, handler });
    listener.listenerId = typeof id === "number" ? id : 0;
  } catch (error) {
    listeners.delete(handler);
    throw error;
  }
  let done = false;
  return () => {
    if (done) return;
    done = true;
    listeners.delete(handler);
    invoke("plugin:event|unlisten", { event, eventId: listener.listenerId }).catch(() => {
      // The page no longer delivers it either way; the shell's record is only bookkeeping.
    });
  };
}

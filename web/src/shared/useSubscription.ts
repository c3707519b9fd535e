import { useEffect, useRef } from "react";
import { listen, type UnlistenFn } from "../shell";
import { log } from "./log";

/**
 * Subscribes to an event while the component is shown. The handler always sees the latest
 * render, and the kind a failure event names (null for others); a subscription the shell
 * refuses leaves only this event unhandled.
 */
export function useSubscription(
  event: string,
  handler: (payload: unknown, kind: string | null) => void,
  enabled = true,
): void {
  const latest = useRef(handler);
  latest.current = handler;

  useEffect(() => {
    if (!enabled) return;
    let unlisten: UnlistenFn | undefined;
    let live = true;
    listen(event, (e) => latest.current(e.payload, e.kind)).then(
      (stop) => {
        if (live) unlisten = stop;
        else stop();
      },
      (error) => log.error(`Could not subscribe to ${event}:`, error),
    );
    return () => {
      live = false;
      unlisten?.();
    };
  }, [event, enabled]);
}

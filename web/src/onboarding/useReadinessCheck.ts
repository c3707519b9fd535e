import { useCallback, useEffect, useState } from "react";
import { commands } from "../api/commands";
import { plainShortText } from "../shared/dictationFailure";
import { errorText } from "../shell";
import type { ReadinessRow } from "../types/core";

// The core answers within 2 s whatever its probes do; the page does not wait much longer.
export const READINESS_WAIT_MS = 3000;

export type Check = { kind: "checking" } | { kind: "rows"; rows: ReadinessRow[] } | { kind: "failed"; error: string };

/** The check of this computer, run when shown and again on request; no answer in time is a failure. */
export function useReadinessCheck(): [Check, () => void] {
  const [check, setCheck] = useState<Check>({ kind: "checking" });

  const run = useCallback(() => {
    let settled = false;
    let waited: ReturnType<typeof setTimeout> | undefined;
    // The first of the answer, the failure and the end of the wait decides.
    const settle = (next: Check) => {
      if (settled) return;
      settled = true;
      clearTimeout(waited);
      setCheck(next);
    };
    setCheck({ kind: "checking" });
    waited = setTimeout(() => settle({ kind: "failed", error: "no answer" }), READINESS_WAIT_MS);
    commands.getSystemReadiness().then(
      (rows) => settle({ kind: "rows", rows }),
      (error) => settle({ kind: "failed", error: plainShortText(errorText(error)) }),
    );
    return () => {
      settled = true;
      clearTimeout(waited);
    };
  }, []);

  useEffect(() => run(), [run]);

  return [check, run];
}

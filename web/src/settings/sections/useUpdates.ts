import { useEffect, useState } from "react";
import { useStillMounted } from "../../shared/useStillMounted";
import { check, errorText, relaunch, updatesConfigured, type Update } from "../../shell";

export type UpdatesState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "uptodate" }
  | { kind: "available"; offer: Update }
  | { kind: "installing" }
  | { kind: "error"; error: string };

/** Whether this build can update, and the check and install a person asks for. */
export function useUpdates() {
  const [state, setState] = useState<UpdatesState>({ kind: "idle" });
  const [configured, setConfigured] = useState(true);
  const mounted = useStillMounted();

  useEffect(() => {
    void updatesConfigured().then((answer) => mounted() && setConfigured(answer));
  }, [mounted]);

  const runCheck = async () => {
    setState({ kind: "checking" });
    try {
      const offer = await check();
      setState(offer?.available ? { kind: "available", offer } : { kind: "uptodate" });
    } catch (e) {
      setState({ kind: "error", error: errorText(e) });
    }
  };

  const install = async (offer: Update) => {
    setState({ kind: "installing" });
    try {
      await offer.downloadAndInstall();
      await relaunch();
    } catch (e) {
      setState({ kind: "error", error: errorText(e) });
    }
  };

  return { state, configured, runCheck, install };
}

import { useEffect, useRef, useState } from "react";
import { commands } from "../../api/commands";
import { useStillMounted } from "../../shared/useStillMounted";
import { errorText } from "../../shell";
import type { ManagedCloudStatus } from "../../types/core";

/** The hosted account's status and its requests, one at a time; failures show the core's text. */
export function useManagedCloud() {
  const [status, setStatus] = useState<ManagedCloudStatus | null>(null);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);
  const mounted = useStillMounted();

  useEffect(() => {
    commands.getManagedCloudStatus().then(
      (s) => mounted() && setStatus(s),
      (e) => mounted() && setError(errorText(e)),
    );
  }, [mounted]);

  const run = async (work: () => Promise<void>) => {
    busy.current = true;
    setPending(true);
    setError(null);
    try {
      await work();
    } catch (e) {
      if (mounted()) setError(errorText(e));
    } finally {
      busy.current = false;
      if (mounted()) setPending(false);
    }
  };

  const signIn = (email: string, password: string, onSignedIn: () => void) => {
    if (!email || !password || busy.current) return;
    void run(async () => {
      const s = await commands.managedCloudSignIn(email, password);
      if (!mounted()) return;
      setStatus(s);
      onSignedIn();
    });
  };

  const signOut = () => {
    if (busy.current) return;
    void run(async () => {
      const s = await commands.managedCloudSignOut();
      if (mounted()) setStatus(s);
    });
  };

  const toggleRoute = async () => {
    if (!status || busy.current) return;
    const next = !status.enabled;
    try {
      await commands.setUseManagedCloud(next);
      if (mounted()) setStatus((s) => (s ? { ...s, enabled: next } : s));
    } catch (e) {
      if (mounted()) setError(errorText(e));
    }
  };

  return { status, pending, error, signIn, signOut, toggleRoute };
}

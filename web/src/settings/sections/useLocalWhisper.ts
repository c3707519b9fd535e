import { useEffect, useState } from "react";
import { commands } from "../../api/commands";
import { useDownloadProgress } from "../../shared/useDownloadProgress";
import { useStillMounted } from "../../shared/useStillMounted";
import { errorText } from "../../shell";
import type { ModelStatus } from "../../types/core";

export type DownloadPhase = "idle" | "downloading" | "done" | "error";

/** The local engine's flag and its model: status, a download (this page's or another's), delete. */
export function useLocalWhisper() {
  const [status, setStatus] = useState<ModelStatus | null>(null);
  const [phase, setPhase] = useState<DownloadPhase>("idle");
  const [error, setError] = useState<string | null>(null);
  const [useLocal, setUseLocal] = useState(false);
  const mounted = useStillMounted();

  const readStatus = () =>
    commands.getWhisperModelStatus().then(
      (s) => mounted() && setStatus(s),
      () => mounted() && setStatus(null),
    );

  useEffect(() => {
    void readStatus();
    commands.getUseLocalWhisper().then(
      (on) => mounted() && setUseLocal(on),
      () => {},
    );
  }, [mounted]);

  const { progress, reset } = useDownloadProgress((event) => {
    if (event === "done") {
      setPhase("done");
      void readStatus();
    } else if (event === "downloading" && phase !== "downloading") {
      setPhase("downloading");
    }
  });

  // Each action clears the last error; a failure after the page is left is dropped.
  const attempt = async (work: () => Promise<void>, onError?: () => void) => {
    setError(null);
    try {
      await work();
    } catch (e) {
      if (!mounted()) return;
      onError?.();
      setError(errorText(e));
    }
  };

  const toggle = async () => {
    const next = !useLocal;
    setUseLocal(next);
    try {
      await commands.setUseLocalWhisper(next);
    } catch (e) {
      if (!mounted()) return;
      setUseLocal(!next);
      setError(errorText(e));
    }
  };

  const download = () => {
    setPhase("downloading");
    reset();
    return attempt(
      async () => {
        await commands.downloadWhisperModel();
        if (!mounted()) return;
        setPhase("done");
        void readStatus();
      },
      () => setPhase("error"),
    );
  };

  const remove = () =>
    attempt(async () => {
      await commands.deleteWhisperModel();
      if (!mounted()) return;
      await readStatus();
      setPhase("idle");
      reset();
    });

  return { status, phase, progress, error, useLocal, toggle, download, remove };
}

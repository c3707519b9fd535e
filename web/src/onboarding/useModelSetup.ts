import { useEffect, useState } from "react";
import { commands } from "../api/commands";
import { useDownloadProgress } from "../shared/useDownloadProgress";
import { useStillMounted } from "../shared/useStillMounted";
import { errorText } from "../shell";

export type SetupPhase = "idle" | "downloading" | "done" | "error";

const switchLocalOn = () => commands.setUseLocalWhisper(true).catch(() => {});

/** The local model for the first run: found or downloaded, the local engine is switched on. */
export function useModelSetup() {
  const [phase, setPhase] = useState<SetupPhase>("idle");
  const [error, setError] = useState<string | null>(null);
  const mounted = useStillMounted();

  useEffect(() => {
    commands.getWhisperModelStatus().then(
      (status) => {
        if (!status.installed) return;
        void switchLocalOn();
        if (mounted()) setPhase("done");
      },
      () => {},
    );
  }, [mounted]);

  const { progress, reset } = useDownloadProgress((event) => {
    if (event !== "done") return;
    void switchLocalOn();
    setPhase("done");
  });

  const download = async () => {
    setError(null);
    setPhase("downloading");
    reset();
    try {
      await commands.downloadWhisperModel();
      await commands.setUseLocalWhisper(true);
      if (mounted()) setPhase("done");
    } catch (e) {
      if (!mounted()) return;
      setError(errorText(e));
      setPhase("error");
    }
  };

  return { phase, progress, error, download };
}

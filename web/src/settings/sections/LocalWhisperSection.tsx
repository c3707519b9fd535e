import { useEffect, useRef, useState } from "react";
import { commands } from "../../api/commands";
import { useSubscription } from "../../shared/useSubscription";
import { COLORS, primaryButton } from "../../shared/styles";
import { errorText } from "../../shell";
import type { ModelStatus } from "../../types/core";
import { isDownloadProgress } from "../../types/guards";
import { log } from "../../shared/log";
import { ErrorText } from "../SettingsSection";
import { MIB, downloadPercent, megabytes } from "../../shared/downloadMath";
import { Switch, switchRowStyle } from "./Switch";

type DownloadPhase = "idle" | "downloading" | "done" | "error";

/** The local speech engine's switch and its model: status, download with progress, delete. */
export function LocalWhisperSection() {
  const [status, setStatus] = useState<ModelStatus | null>(null);
  const [phase, setPhase] = useState<DownloadPhase>("idle");
  const [progress, setProgress] = useState({ done: 0, total: 0 });
  const [error, setError] = useState<string | null>(null);
  const [useLocal, setUseLocal] = useState(false);
  const live = useRef(true);

  const readStatus = () =>
    commands.getWhisperModelStatus().then(
      (s) => live.current && setStatus(s),
      () => live.current && setStatus(null),
    );

  useEffect(() => {
    live.current = true;
    void readStatus();
    commands.getUseLocalWhisper().then(
      (on) => live.current && setUseLocal(on),
      () => {},
    );
    return () => {
      live.current = false;
    };
  }, []);

  useSubscription("whisper-model-download-progress", (payload) => {
    if (!isDownloadProgress(payload)) return log.warn("Ignoring whisper-model-download-progress with an unexpected payload:", payload);
    setProgress({ done: payload.bytes_downloaded, total: payload.total_bytes });
    if (payload.phase === "done") {
      setPhase("done");
      void readStatus();
    } else if (payload.phase === "downloading" && phase !== "downloading") {
      setPhase("downloading");
    }
  });

  const installed = status?.installed === true;
  const lit = useLocal && installed;

  const toggle = async () => {
    const next = !useLocal;
    setUseLocal(next);
    try {
      await commands.setUseLocalWhisper(next);
    } catch (e) {
      if (!live.current) return;
      setUseLocal(!next);
      setError(errorText(e));
    }
  };

  const download = async () => {
    setError(null);
    setPhase("downloading");
    setProgress({ done: 0, total: 0 });
    try {
      await commands.downloadWhisperModel();
      if (!live.current) return;
      setPhase("done");
      void readStatus();
    } catch (e) {
      if (!live.current) return;
      setError(errorText(e));
      setPhase("error");
    }
  };

  const remove = async () => {
    setError(null);
    try {
      await commands.deleteWhisperModel();
      if (!live.current) return;
      await readStatus();
      setPhase("idle");
      setProgress({ done: 0, total: 0 });
    } catch (e) {
      if (live.current) setError(errorText(e));
    }
  };

  const subtitle = !installed
    ? "Install the model below to enable."
    : useLocal
      ? "On-device. No OpenAI Whisper API calls."
      : "Off. Cloud OpenAI Whisper API is used.";

  const percent = Math.min(100, downloadPercent(progress.done, progress.total));

  return (
    <div className="flex-col" style={{ gap: 12 }}>
      <div style={{ ...switchRowStyle(lit), opacity: installed ? 1 : 0.6 }}>
        <div className="flex-col" style={{ gap: 3 }}>
          <span style={{ color: "#ffffff", fontSize: 12, fontWeight: 700 }}>Use Local Whisper for transcription</span>
          <span style={{ color: lit ? COLORS.textStrong : COLORS.textSoft, fontSize: 10 }}>{subtitle}</span>
        </div>
        <Switch
          label="Use Local Whisper for transcription"
          on={useLocal}
          lit={lit}
          disabled={!installed}
          knob={{ size: 16, onAt: 21, offAt: 3, onColor: COLORS.background, offColor: COLORS.textSoft }}
          onToggle={toggle}
        />
      </div>

      {phase === "downloading" ? (
        <div className="flex-col" style={{ gap: 8 }}>
          <div style={{ color: "#dddddd", fontSize: 11 }}>Downloading {status?.display_name ?? "Whisper Base (English)"}…</div>
          <div style={{ height: 6, background: COLORS.input, borderRadius: 3, overflow: "hidden" }}>
            <div
              role="progressbar"
              aria-valuenow={percent}
              aria-valuemin={0}
              aria-valuemax={100}
              style={{ height: "100%", width: `${percent}%`, background: COLORS.accent, transition: "width 120ms linear" }}
            />
          </div>
          <div style={{ color: COLORS.textSoft, fontSize: 10 }}>
            {megabytes(progress.done, 1)} / {megabytes(progress.total, 0)} MB · {percent}%
          </div>
        </div>
      ) : installed && status ? (
        <div className="flex-col" style={{ gap: 8 }}>
          <div style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.5 }}>
            <b style={{ color: COLORS.success }}>✓ Installed</b> — {status.display_name}, {Math.round(status.size_bytes / MIB)} MB.
          </div>
          <div style={{ color: COLORS.textFaint, fontSize: 10, wordBreak: "break-all" }}>{status.path}</div>
          <div>
            <button
              type="button"
              className="tsr-hover-accent"
              onClick={remove}
              style={{
                background: "transparent",
                border: "1px solid #3a3a3a",
                color: COLORS.text,
                borderRadius: 6,
                fontSize: 10,
                fontWeight: 700,
                letterSpacing: "0.15em",
                padding: "7px 12px",
              }}
            >
              DELETE MODEL
            </button>
          </div>
          {error && <ErrorText>{error}</ErrorText>}
        </div>
      ) : (
        <div className="flex-col" style={{ gap: 10 }}>
          <div style={{ color: COLORS.text, fontSize: 11, lineHeight: 1.6 }}>
            Download the local Whisper model (~141 MB) so transcription runs on this computer instead of OpenAI's servers. No
            API key required, fully offline, zero per-minute cost.
          </div>
          <div>
            <button type="button" onClick={download} style={{ ...primaryButton, padding: "8px 14px", fontSize: 10 }}>
              DOWNLOAD MODEL
            </button>
          </div>
          {error && <ErrorText>{error}</ErrorText>}
        </div>
      )}
    </div>
  );
}

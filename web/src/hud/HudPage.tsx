import { useEffect } from "react";
import { AppLogo } from "../shared/AppLogo";
import { MODE_LABELS } from "../shared/modes";
import { HUD_KEYFRAMES, ProcessBars, WaveBars } from "./HudBars";
import { FailureLabel, PhaseLabel } from "./HudLabels";
import { hudPhaseLabel } from "./hudPhase";
import { useHudEvents } from "./useHudEvents";
import { useHudPoll } from "./useHudPoll";
import { useHudState } from "./useHudState";

/** The HUD window's pill: logo, bars, and the mode and timer or the phase of the dictation. */
export function HudPage() {
  const hud = useHudState();
  const { phase, mode, failure, elapsed } = hud;

  useEffect(() => {
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
  }, []);
  useHudEvents(hud);
  useHudPoll(hud);

  const recording = phase === "recording";
  const failed = phase === "failed";
  return (
    <div
      data-testid="hud-pill"
      data-phase={phase}
      className="flex items-center justify-between"
      style={{
        width: "100vw",
        height: "100vh",
        gap: 14,
        padding: "12px 22px",
        fontFamily: "'JetBrains Mono', 'IBM Plex Mono', monospace",
        background: "#161616",
        borderRadius: 16,
        overflow: "hidden",
      }}
    >
      <style>{HUD_KEYFRAMES}</style>
      <AppLogo size={32} />
      {failed ? <FailureLabel text={failure} /> : recording ? <WaveBars /> : <ProcessBars />}
      {!failed && <PhaseLabel text={recording ? MODE_LABELS[mode] : hudPhaseLabel(phase)} elapsed={recording ? elapsed : null} />}
    </div>
  );
}

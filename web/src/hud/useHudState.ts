import { useEffect, useRef, useState } from "react";
import { describeFailure } from "../shared/dictationFailure";
import { DEFAULT_MODE, type ModeId } from "../shared/modes";
import { HUD_TICK_MS, type HudPhase } from "./hudPhase";

/** The pill's phase, mode, failure text and recording clock, and the moves between phases. */
export function useHudState() {
  const [phase, setPhaseState] = useState<HudPhase>("idle");
  const [recordingStart, setRecordingStart] = useState<number | null>(null);
  const [clock, setClock] = useState(() => Date.now());
  const [mode, setMode] = useState<ModeId>(DEFAULT_MODE);
  const [failure, setFailure] = useState("");
  // The phase as of now, for answers that arrive after the render that asked.
  const phaseNow = useRef<HudPhase>("idle");

  const setPhase = (next: HudPhase) => {
    phaseNow.current = next;
    setPhaseState(next);
  };
  const fail = (kind: string | null, payload: unknown) => {
    const failed = describeFailure(kind, payload);
    if (!failed) return false;
    setFailure(failed.short);
    setPhase("failed");
    return true;
  };
  const startRecording = () => {
    const now = Date.now();
    setPhase("recording");
    setRecordingStart(now);
    setClock(now);
  };

  // The timer's clock, once a second while recording.
  useEffect(() => {
    if (phase !== "recording" || recordingStart === null) return;
    const tick = setInterval(() => setClock(Date.now()), HUD_TICK_MS);
    return () => clearInterval(tick);
  }, [phase, recordingStart]);

  const elapsed = phase === "recording" && recordingStart !== null ? Math.floor((clock - recordingStart) / 1000) : 0;
  return { phase, phaseNow, mode, setMode, failure, elapsed, setPhase, fail, startRecording };
}

export type HudState = ReturnType<typeof useHudState>;

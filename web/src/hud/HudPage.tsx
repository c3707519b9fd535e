import { useEffect, useRef, useState } from "react";
import { commands } from "../api/commands";
import { AppLogo } from "../shared/AppLogo";
import { FAILURE_EVENTS, describeFailure } from "../shared/dictationFailure";
import { log } from "../shared/log";
import { DEFAULT_MODE, MODE_LABELS, isKnownModeId, type ModeId } from "../shared/modes";
import { listen, type UnlistenFn } from "../shell";
import { HUD_KEYFRAMES, ProcessBars, WaveBars } from "./HudBars";
import { HUD_POLL_MS, HUD_TICK_MS, formatElapsed, hudPhaseLabel, type HudPhase } from "./hudPhase";

/** The HUD window's pill: logo, bars, and the mode and timer or the phase of the dictation. */
export function HudPage() {
  const [phase, setPhaseState] = useState<HudPhase>("idle");
  const [recordingStart, setRecordingStart] = useState<number | null>(null);
  const [clock, setClock] = useState(() => Date.now());
  const [mode, setMode] = useState<ModeId>(DEFAULT_MODE);
  const [failure, setFailure] = useState("");
  const phaseNow = useRef<HudPhase>("idle");

  const setPhase = (next: HudPhase) => {
    phaseNow.current = next;
    setPhaseState(next);
  };
  const fail = (event: string, payload: unknown) => {
    const failed = describeFailure(event, payload);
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

  useEffect(() => {
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
  }, []);

  // The five subscriptions, one after the other; a refused one ends the chain.
  useEffect(() => {
    let live = true;
    const stops: UnlistenFn[] = [];
    const chain: Array<[string, (payload: unknown) => void]> = [
      [
        "recording-state-changed",
        (payload) => {
          if (payload === true) startRecording();
          else if (payload === false) setPhase("transcribing");
          else log.warn("Ignoring recording-state-changed with an unexpected payload:", payload);
        },
      ],
      ["transcription-result", (payload) => fail("transcription-result", payload) || setPhase("processing")],
      ["ai-processing-result", () => setPhase("pasting")],
      ["ai-processing-error", () => setPhase("pasting")],
      ["mode-changed", (payload) => isKnownModeId(payload) && setMode(payload)],
      // The failures that end a dictation: the core shows the pill for them and hides it later.
      ...FAILURE_EVENTS.map((event): [string, (payload: unknown) => void] => [event, (payload) => fail(event, payload)]),
    ];
    void (async () => {
      for (const [event, handle] of chain) {
        try {
          const stop = await listen(event, (e) => handle(e.payload));
          if (!live) return stop();
          stops.push(stop);
        } catch (error) {
          log.error(`Could not subscribe to ${event}:`, error);
          return;
        }
      }
    })();
    return () => {
      live = false;
      stops.forEach((stop) => stop());
    };
  }, []);

  // The timer's clock, once a second while recording.
  useEffect(() => {
    if (phase !== "recording" || recordingStart === null) return;
    const tick = setInterval(() => setClock(Date.now()), HUD_TICK_MS);
    return () => clearInterval(tick);
  }, [phase, recordingStart]);

  // The poll of the recording flag and the mode; its period restarts whenever either changes.
  useEffect(() => {
    const seenPhase = phase;
    const seenMode = mode;
    const poll = setInterval(async () => {
      let recording: boolean;
      try {
        recording = await commands.getRecordingState();
      } catch {
        return;
      }
      // An answer that comes after an event moved the phase on is stale; the next poll decides.
      if (phaseNow.current === seenPhase) {
        if (recording && seenPhase !== "recording") startRecording();
        else if (!recording && seenPhase === "recording") setPhase("transcribing");
      }
      let current: string;
      try {
        current = await commands.getCurrentMode();
      } catch {
        return;
      }
      if (current !== "" && current !== seenMode && isKnownModeId(current)) setMode(current);
    }, HUD_POLL_MS);
    return () => clearInterval(poll);
  }, [phase, mode]);

  const recording = phase === "recording";
  const failed = phase === "failed";
  const label = recording ? MODE_LABELS[mode] : failed ? failure : hudPhaseLabel(phase);
  const elapsed = recording && recordingStart !== null ? Math.floor((clock - recordingStart) / 1000) : 0;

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
      {failed ? (
        <span className="flex items-center" style={{ flex: 1, minWidth: 0, gap: 8 }}>
          <span
            data-testid="hud-failure-dot"
            style={{ width: 8, height: 8, borderRadius: "50%", background: "#ff3333", flexShrink: 0 }}
          />
          <span
            data-testid="hud-label"
            style={{ color: "#dddddd", fontSize: 11, fontWeight: 600, lineHeight: 1.35, overflow: "hidden" }}
          >
            {label}
          </span>
        </span>
      ) : recording ? (
        <WaveBars />
      ) : (
        <ProcessBars />
      )}
      {!failed && (
      <div className="flex-col" style={{ alignItems: "flex-end", gap: 1, flexShrink: 0 }}>
        <span
          data-testid="hud-label"
          style={{ color: "#aaaaaa", fontSize: 10, fontWeight: 700, letterSpacing: "0.18em", textTransform: "uppercase", whiteSpace: "nowrap" }}
        >
          {label}
        </span>
        {recording && (
          <span className="flex items-center" style={{ gap: 6 }}>
            <span
              data-testid="hud-timer"
              style={{ color: "#aaaaaa", fontSize: 11, fontVariantNumeric: "tabular-nums", fontWeight: 600 }}
            >
              {formatElapsed(elapsed)}
            </span>
            <span
              className="recording-dot"
              style={{ width: 7, height: 7, borderRadius: "50%", background: "#22c55e", display: "inline-block" }}
            />
          </span>
        )}
      </div>
      )}
    </div>
  );
}

import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { startBackend } from "../testing/harness";
import { HudPage } from "./HudPage";
import { formatElapsed, processBarTiming, waveBarTiming } from "./hudPhase";

const HUD_EVENTS = [
  "recording-state-changed",
  "transcription-result",
  "ai-processing-result",
  "ai-processing-error",
  "mode-changed",
  "transcription-error",
  "recording-error",
  "paste-fallback",
  "paste-error",
];

async function openHud(state = {}, refused: string[] = []) {
  vi.useFakeTimers();
  const h = startBackend(state, "hud");
  refused.forEach((e) => h.backend.refusedEvents.add(e));
  render(<HudPage />);
  const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  await advance(20); // the subscriptions are made one after the other
  const label = () => screen.getByTestId("hud-label").textContent;
  const timer = () => screen.queryByTestId("hud-timer")?.textContent ?? null;
  return { ...h, advance, label, timer, phase: () => screen.getByTestId("hud-pill").dataset.phase };
  // Poll-driven changes are checked one period plus the answers' round trip later (300 ms).
}

describe("HUD page", () => {
  it("subscribes to its events in order and shows Ready with the processing bars", async () => {
    const hud = await openHud();
    expect(hud.backend.listenedEvents("hud")).toEqual(HUD_EVENTS);
    expect(hud.label()).toBe("Ready");
    expect(screen.getByTestId("process-bars").children).toHaveLength(22);
    expect(document.body.style.background).toContain("transparent");
  });

  it("follows a dictation's events through its phases, with the timer while recording", async () => {
    const hud = await openHud({ currentMode: "eloquence" });
    hud.backend.state.isRecording = true;
    hud.emit("recording-state-changed", true);
    hud.emit("recording-state-changed", true);
    expect(hud.label()).toBe("Clean Text");
    await hud.advance(250); // the poll reads the mode
    expect(hud.label()).toBe("Eloquence");
    expect(hud.timer()).toBe("0:00");
    expect(screen.getByTestId("wave-bars").children).toHaveLength(22);
    await hud.advance(1000);
    expect(hud.timer()).toBe("0:01");
    await hud.advance(64_000);
    expect(hud.timer()).toBe("1:05");

    hud.backend.state.isRecording = false;
    hud.emit("recording-state-changed", false);
    expect([hud.label(), hud.timer()]).toEqual(["Transcribing", null]);
    hud.emit("transcription-result", "words");
    expect(hud.label()).toBe("Processing");
    hud.emit("ai-processing-result", "Words.");
    expect(hud.label()).toBe("Pasting");
    await hud.advance(2000);
    expect(hud.label()).toBe("Pasting"); // nothing returns the pill to Ready
  });

  it("enters and leaves recording by the poll alone", async () => {
    const hud = await openHud({}, ["recording-state-changed"]);
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(hud.backend.listenedEvents("hud")).toEqual([]); // a refused subscription ends the chain
    hud.backend.state.isRecording = true;
    await hud.advance(200);
    expect([hud.phase(), hud.timer()]).toEqual(["recording", "0:00"]);
    await hud.advance(1000);
    expect(hud.timer()).toBe("0:01");
    hud.backend.state.isRecording = false;
    await hud.advance(300);
    expect(hud.label()).toBe("Transcribing");
    hud.backend.emit("transcription-result", "never heard");
    expect(hud.label()).toBe("Transcribing");
  });

  it("takes a new mode from the event at once and from the poll within 200 ms, known ids only", async () => {
    const hud = await openHud();
    hud.backend.state.isRecording = true;
    hud.emit("recording-state-changed", true);
    hud.emit("mode-changed", "poetry-bars");
    expect(hud.label()).toBe("Poetry / Bars");
    hud.emit("mode-changed", "not-a-mode");
    hud.emit("mode-changed", 12);
    expect(hud.label()).toBe("Poetry / Bars");
    hud.backend.state.currentMode = "raw";
    await hud.advance(300);
    expect(hud.label()).toBe("Raw Transcript");
    hud.backend.state.currentMode = "";
    await hud.advance(400);
    expect(hud.label()).toBe("Raw Transcript");
  });

  it("moves to pasting on a failed rewrite and stays on Transcribing while the pipeline works", async () => {
    const hud = await openHud();
    hud.emit("recording-state-changed", true);
    hud.emit("recording-state-changed", false);
    hud.emit("ai-processing-error", "Unknown mode: x", "rewrite-failed");
    expect(hud.label()).toBe("Pasting");

    hud.backend.state.isRecording = true;
    hud.emit("recording-state-changed", true);
    hud.backend.state.isRecording = false;
    hud.emit("recording-state-changed", false);
    await hud.advance(5000); // the pipeline stopped before a transcript
    expect(hud.label()).toBe("Transcribing");
  });

  it.each([
    ["transcription-error", "openai-key-missing", "No API key — open Settings"],
    ["transcription-error", "transcription-failed", "Couldn't transcribe"],
    ["transcription-error", "empty-recording", "Nothing recorded"],
    ["transcription-error", "keyring-locked", "Keyring locked — unlock it"],
    ["transcription-result", "nothing-heard", "Nothing heard"],
    ["recording-error", "no-microphone", "No microphone"],
    ["paste-fallback", "clipboard-only", "Text is on the clipboard — press Ctrl+V"],
    ["paste-error", "paste-failed", "Couldn't paste — the text is kept in Tessaryn"],
  ])("shows %s (%s) as a red dot and a few words until the next recording", async (event, kind, words) => {
    const hud = await openHud();
    hud.emit("recording-state-changed", true);
    hud.emit("recording-state-changed", false);
    // The words come from the kind alone: the core's text may say anything.
    hud.emit(event, "Some core text, worded any way", kind);
    expect([hud.phase(), hud.label()]).toEqual(["failed", words]);
    expect(screen.getByTestId("hud-failure-dot")).toBeInTheDocument();
    await hud.advance(5000); // the poll keeps the failure while nothing records
    expect(hud.label()).toBe(words);
    hud.backend.state.isRecording = true;
    await hud.advance(300);
    expect(hud.phase()).toBe("recording");
  });

  it("returns to recording, timer restarted, when an old result arrives during a new recording", async () => {
    const hud = await openHud();
    hud.backend.state.isRecording = true;
    hud.emit("recording-state-changed", true);
    await hud.advance(3000);
    expect(hud.timer()).toBe("0:03");
    hud.emit("transcription-result", "late");
    expect(hud.label()).toBe("Processing");
    await hud.advance(300);
    expect([hud.phase(), hud.timer()]).toEqual(["recording", "0:00"]);
  });

  it("keeps quiet and keeps polling when the commands fail", async () => {
    const hud = await openHud();
    hud.backend.failWith("get_recording_state", "x");
    hud.backend.state.isRecording = true;
    await hud.advance(1000);
    expect(hud.label()).toBe("Ready");
    expect(hud.backend.callsOf("get_current_mode")).toHaveLength(0); // skipped after a failed state read
    hud.backend.succeed("get_recording_state");
    await hud.advance(200);
    expect(hud.phase()).toBe("recording");
    expect(hud.backend.callsOf("get_recording_state").length).toBeGreaterThanOrEqual(6);
  });

  it("undoes its subscriptions when taken down, also halfway through the chain", async () => {
    vi.useFakeTimers();
    const h = startBackend({}, "hud");
    h.backend.hold("plugin:event|listen");
    const view = render(<HudPage />);
    const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
    await advance(10);
    h.backend.release("plugin:event|listen");
    await advance(10);
    expect(h.backend.listenedEvents("hud")).toEqual(["recording-state-changed"]);
    view.unmount();
    h.backend.release("plugin:event|listen");
    await advance(10);
    expect(h.backend.listenedEvents("hud")).toEqual([]);
    expect(h.backend.callsOf("plugin:event|listen")).toHaveLength(2);
    expect(h.backend.callsOf("plugin:event|unlisten")).toHaveLength(2);
  });
});

describe("HUD display rules", () => {
  it.each([
    [0, "0:00"],
    [59.9, "0:59"],
    [60, "1:00"],
    [65, "1:05"],
    [3665, "61:05"],
  ])("%s seconds read %s", (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });

  it.each([
    [0, 700, 0],
    [1, 773, 60],
    [5, 715, 300],
    [12, 876, 0],
    [21, 833, 540],
  ])("wave bar %i runs %i ms after %i ms", (i, durationMs, delayMs) => {
    expect(waveBarTiming(i)).toEqual({ durationMs, delayMs });
  });

  it("process bars run 900 ms with delays that wrap at bar 13", () => {
    expect([0, 1, 12, 13, 21].map((i) => processBarTiming(i))).toEqual([
      { durationMs: 900, delayMs: 0 },
      { durationMs: 900, delayMs: 40 },
      { durationMs: 900, delayMs: 480 },
      { durationMs: 900, delayMs: 0 },
      { durationMs: 900, delayMs: 320 },
    ]);
  });
});

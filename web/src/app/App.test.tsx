import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App, isHudView } from "./App";
import { MainShell } from "./MainShell";
import { pageStore } from "../store/pageStore";
import { renderWith, settle, startBackend } from "../testing/harness";

function openAt(search: string) {
  window.history.replaceState(null, "", `/index.html${search}`);
}

const BRIDGE_EVENTS = [
  "recording-state-changed",
  "transcription-result",
  "transcription-error",
  "ai-processing-result",
  "ai-processing-error",
  "anthropic-key-missing",
  "paste-fallback",
  "paste-error",
  "recording-error",
];

describe("App: choosing the page", () => {
  afterEach(() => openAt(""));

  it.each([
    ["onboarded", {}, "TESSARYN"],
    ["not onboarded", { hasOnboarded: false }, "GET STARTED →"],
  ])("shows the right page when %s", async (_name, state, text) => {
    startBackend(state);
    render(<App />);
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("shows the home page when get_has_onboarded fails", async () => {
    startBackend().backend.failWith("get_has_onboarded", "no settings");
    render(<App />);
    expect(await screen.findByRole("status")).toHaveTextContent("READY");
  });

  it("stays usable without the bridge: home page, console messages, settings reachable", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    expect(await screen.findByText("PRESS")).toBeInTheDocument();
    expect(screen.getByText("LOADING…")).toBeInTheDocument();
    await waitFor(() => expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to load mode from backend:", "bridge unavailable"));
    await userEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(await screen.findByText("SETTINGS")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "← BACK" }));
    expect(await screen.findByText("TESSARYN")).toBeInTheDocument();
  });

  it("takes view=hud exactly: the HUD page, with no command for the choice", async () => {
    expect(isHudView("?view=hud")).toBe(true);
    expect(isHudView("?x=1&view=hud")).toBe(true);
    expect(isHudView("?view=hudx")).toBe(false);
    expect(isHudView("?view=HUD")).toBe(false);

    const { backend } = startBackend({}, "hud");
    openAt("?view=hud");
    render(<App />);
    expect(await screen.findByTestId("hud-pill")).toBeInTheDocument();
    expect(backend.callsOf("get_has_onboarded")).toHaveLength(0);
  });

  it("shows the main pages for a view that only begins with hud", async () => {
    startBackend();
    openAt("?view=hudpage");
    render(<App />);
    expect(await screen.findByText("TESSARYN")).toBeInTheDocument();
  });

  it("ignores the tray's Settings while onboarding and shows home after it", async () => {
    const h = startBackend({ hasOnboarded: false });
    render(<App />);
    await screen.findByText("GET STARTED →");
    h.emit("open-settings");
    expect(screen.getByText("GET STARTED →")).toBeInTheDocument();
    expect(h.backend.listenedEvents()).not.toContain("open-settings");
  });
});

describe("MainShell and the event bridge", () => {
  it("follows a dictation's events: status pill and last result", async () => {
    const h = renderWith(<MainShell />);
    await h.listening(...BRIDGE_EVENTS, "open-settings", "mode-changed");
    vi.spyOn(console, "log").mockImplementation(() => {});
    const pill = screen.getByRole("status");

    h.emit("recording-state-changed", true);
    h.emit("recording-state-changed", true); // the core sends each change twice
    expect(pill).toHaveTextContent("RECORDING");
    expect(pill.querySelector(".recording-dot")).not.toBeNull();
    h.emit("recording-state-changed", false);
    expect(pill).toHaveTextContent("READY");
    expect(pill.querySelector(".recording-dot")).toBeNull();

    h.emit("transcription-result", "raw words");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("raw words");
    h.emit("ai-processing-result", "Polished words.");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("Polished words.");
    vi.spyOn(console, "error").mockImplementation(() => {});
    h.emit("ai-processing-error", "rate limited");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("Polished words.");
  });

  it.each([
    ["recording-state-changed", true, "log", "[Tessaryn] Recording STARTED"],
    ["recording-state-changed", false, "log", "[Tessaryn] Recording STOPPED"],
    ["transcription-result", "hi", "log", "[Tessaryn] Whisper transcript: hi"],
    ["transcription-error", "No speech", "error", "[Tessaryn] Transcription error: No speech"],
    ["ai-processing-result", "Hi.", "log", "[Tessaryn] AI result: Hi."],
    ["ai-processing-error", "429", "error", "[Tessaryn] AI processing error: 429"],
    ["anthropic-key-missing", "Eloquence", "warn", "[Tessaryn] Anthropic key missing for mode: Eloquence"],
    ["paste-fallback", "copied only", "warn", "[Tessaryn] Paste fallback: copied only"],
    ["paste-error", "no clipboard", "error", "[Tessaryn] Paste error: no clipboard"],
    ["recording-error", "no microphone", "error", "[Tessaryn] Recording error: no microphone"],
  ] as const)("logs %s (%j) to the console", async (event, payload, level, text) => {
    const h = renderWith(<MainShell />);
    await h.listening(event);
    const spy = vi.spyOn(console, level).mockImplementation(() => {});
    h.emit(event, payload);
    expect(spy).toHaveBeenCalledWith(text);
  });

  it.each([
    ["an empty id", ""],
    ["an id outside the table", "shouting"],
    ["a number", 3],
    ["no payload", null],
  ])("keeps the dropdown on mode-changed with %s", async (_name, payload) => {
    const h = renderWith(<MainShell />);
    await h.listening("mode-changed");
    h.emit("mode-changed", "eloquence");
    h.emit("mode-changed", payload);
    expect(screen.getByRole("button", { name: /MODE/ })).toHaveTextContent("Eloquence");
  });

  it("takes mode-changed from the tray without emptying the last result", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("mode-changed", "transcription-result");
    vi.spyOn(console, "log").mockImplementation(() => {});
    h.emit("transcription-result", "keep me");
    h.emit("mode-changed", "raw");
    expect(screen.getByRole("button", { name: /MODE/ })).toHaveTextContent("Raw Transcript");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("keep me");
  });

  it("ignores payloads of the wrong type and keeps working", async () => {
    const h = renderWith(<MainShell />);
    await h.listening(...BRIDGE_EVENTS);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    h.emit("recording-state-changed", "true");
    h.emit("transcription-result", { text: "x" });
    h.emit("anthropic-key-missing", "");
    h.emit("anthropic-key-missing", 12);
    expect(screen.getByRole("status")).toHaveTextContent("READY");
    expect(screen.queryByText("LAST RESULT")).toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(warn).toHaveBeenCalledWith("[Tessaryn] Ignoring recording-state-changed with an unexpected payload:", "true");
    h.emit("transcription-result", "fine");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("fine");
  });

  it("opens settings on open-settings, stays there on a second one, and keeps following events", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("open-settings", "recording-state-changed");
    h.emit("open-settings");
    expect(await screen.findByText("SETTINGS")).toBeInTheDocument();
    h.emit("open-settings");
    vi.spyOn(console, "log").mockImplementation(() => {});
    h.emit("recording-state-changed", true);
    expect(pageStore.getState().isRecording).toBe(true);
    expect(screen.getByText("SETTINGS")).toBeInTheDocument();
  });

  it("works on when one subscription is refused", async () => {
    const h = startBackend();
    h.backend.refusedEvents.add("recording-state-changed");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    render(<MainShell />);
    await h.listening("transcription-result");
    h.emit("recording-state-changed", true);
    h.emit("transcription-result", "still here");
    expect(screen.getByRole("status")).toHaveTextContent("READY");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("still here");
    expect(error).toHaveBeenCalledWith("[Tessaryn] Could not subscribe to recording-state-changed:", expect.stringContaining("not allowed"));
  });

  it("loads the mode at start under the known-id rule and undoes every subscription when it goes", async () => {
    const h = startBackend({ currentMode: "tweet-thread" });
    const view = render(<MainShell />);
    await waitFor(() => expect(screen.getByRole("button", { name: /MODE/ })).toHaveTextContent("Tweet Thread"));
    await h.listening(...BRIDGE_EVENTS, "open-settings", "mode-changed");
    view.unmount();
    await settle();
    expect(h.backend.listenedEvents()).toEqual([]);
  });

  it("shows the dialog for an event that came while settings were open once home returns", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("anthropic-key-missing");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await userEvent.click(screen.getByRole("button", { name: "Settings" }));
    await screen.findByText("SETTINGS");
    h.emit("anthropic-key-missing", "Tweet Thread");
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "← BACK" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("TWEET THREAD NEEDS A KEY")).toBeInTheDocument();
  });

  it("reads the version once for the home page", async () => {
    const h = renderWith(<MainShell />);
    expect(await screen.findByText("v0.5.1")).toBeInTheDocument();
    await act(async () => {});
    expect(h.backend.callsOf("plugin:app|version")).toHaveLength(1);
  });
});

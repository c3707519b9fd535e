import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { App } from "../app/App";
import { MODEL_BYTES } from "../testing/mockBackend";
import { settle, startBackend } from "../testing/harness";
import { OnboardingFlow } from "./OnboardingFlow";

const click = (name: string) => userEvent.click(screen.getByRole("button", { name }));

async function toTranscriptionStep(state = {}) {
  const h = startBackend(state);
  const onComplete = vi.fn();
  render(<OnboardingFlow onComplete={onComplete} />);
  await click("GET STARTED →");
  await click("CONTINUE →");
  await screen.findByText("SET UP TRANSCRIPTION");
  return { ...h, onComplete };
}

describe("onboarding", () => {
  it("walks from welcome to the home page and records completion", async () => {
    const h = startBackend({ hasOnboarded: false, hotkey: { kind: "combo", modifiers: ["cmd", "option"], key: "V" } });
    render(<App />);
    await click(await screen.findByText("GET STARTED →").then(() => "GET STARTED →"));
    expect(screen.getByText("THIS COMPUTER")).toBeInTheDocument();
    expect(await screen.findAllByRole("listitem")).toHaveLength(5);
    await click("CONTINUE →");
    await click("SKIP FOR NOW →");
    expect(await screen.findByText("SUPER+ALT+V")).toBeInTheDocument();
    expect(screen.getByText("YOU'RE READY")).toBeInTheDocument();
    await click("START USING TESSARYN →");
    expect(await screen.findByRole("status")).toHaveTextContent("READY");
    expect(h.backend.callsOf("complete_onboarding")).toHaveLength(1);
    expect(h.backend.state.hasOnboarded).toBe(true);
  });

  it("ends with what to do instead of a hotkey the program does not hear", async () => {
    const advice = "Assign the key in System Settings → Shortcuts → Tessaryn, or bind tessaryn --toggle to a key.";
    startBackend({
      hasOnboarded: false,
      hotkey: { kind: "combo", modifiers: ["ctrl", "shift"], key: "R" },
      hotkeyStatus: { state: "not_heard", label: "Ctrl+Shift+R", advice },
    });
    render(<App />);
    await click(await screen.findByText("GET STARTED →").then(() => "GET STARTED →"));
    await click("CONTINUE →");
    await click("SKIP FOR NOW →");
    expect(await screen.findByRole("status", { name: "Hotkey" })).toHaveTextContent(advice);
    expect(screen.queryByText("CTRL+SHIFT+R")).toBeNull();
  });

  it("shows the home page even when complete_onboarding fails, and logs it", async () => {
    const h = startBackend({ hasOnboarded: false });
    h.backend.failWith("complete_onboarding", "Failed to write config");
    h.backend.failWith("get_hotkey", "x");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    await click(await screen.findByText("GET STARTED →").then(() => "GET STARTED →"));
    await click("CONTINUE →");
    await click("SKIP FOR NOW →");
    await settle();
    expect(screen.getByText("LOADING…")).toBeInTheDocument();
    await click("START USING TESSARYN →");
    expect(await screen.findByText("TESSARYN")).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to mark onboarding complete:", "Failed to write config");
  });

  it("lists what this computer offers, with a fix for every row that is not ready", async () => {
    const h = startBackend({
      readiness: [
        { facility: "microphone", title: "Microphone", state: "missing", detail: "No input device: Connection refused", fix: "Start the sound server." },
        { facility: "hotkey", title: "Global hotkey", state: "ready", detail: "The X11 key monitor sees the hotkey.", fix: "ignored when ready" },
        { facility: "paste", title: "Paste keystroke", state: "limited", detail: "<b>XWayland</b>", fix: "Choose an X11 session." },
        { facility: "tray", title: "Tray icon", state: "missing", detail: "No tray on this desktop: closing the window quits.", fix: "Add a tray." },
        { facility: "secrets", title: "API key storage", state: "ready", detail: "Keyring.", fix: "" },
      ],
    });
    render(<OnboardingFlow onComplete={() => {}} />);
    await click("GET STARTED →");
    const rows = await screen.findAllByRole("listitem");
    expect(rows.map((r) => [r.getAttribute("aria-label"), within(r).getByTestId("readiness-state").textContent])).toEqual([
      ["Microphone", "MISSING"],
      ["Global hotkey", "READY"],
      ["Paste keystroke", "LIMITED"],
      ["Tray icon", "MISSING"],
      ["API key storage", "READY"],
    ]);
    expect(rows[0]).toHaveTextContent("→ Start the sound server.");
    expect(rows[1]).not.toHaveTextContent("ignored when ready");
    expect(rows[2]).toHaveTextContent("XWayland");
    expect(rows[2].querySelector("b")).toBeNull();
    await click("CONTINUE →");
    expect(await screen.findByText("SET UP TRANSCRIPTION")).toBeInTheDocument();
    expect(h.backend.callsOf("get_system_readiness")).toHaveLength(1);
  });

  it("never blocks the way on: a failed or silent check still lets the user continue", async () => {
    const h = startBackend();
    h.backend.failWith("get_system_readiness", "Unknown command: get_system_readiness");
    const view = render(<OnboardingFlow onComplete={() => {}} />);
    await click("GET STARTED →");
    expect(await screen.findByRole("alert")).toHaveTextContent("Couldn't check this computer: Unknown command: get_system_readiness");
    view.unmount();

    vi.useFakeTimers({ shouldAdvanceTime: true });
    h.backend.succeed("get_system_readiness");
    h.backend.hold("get_system_readiness");
    render(<OnboardingFlow onComplete={() => {}} />);
    await click("GET STARTED →");
    expect(screen.getByText("Checking this computer…")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(3100));
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't check this computer: no answer");
    await click("CONTINUE →");
    expect(await screen.findByText("SET UP TRANSCRIPTION")).toBeInTheDocument();
  });

  it("turns to done at once, with the engine switched on, when the model is on disk", async () => {
    const h = await toTranscriptionStep({ modelInstalled: true });
    expect(await screen.findByText("✓ Local Whisper ready")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "CONTINUE →" })).toBeInTheDocument();
    expect(h.argsOf("set_use_local_whisper")).toEqual([{ enabled: true }]);
  });

  it("downloads with progress (uncapped percent, 141.1 MB while the total is unknown) and switches the engine on", async () => {
    const h = await toTranscriptionStep();
    expect(screen.getByText(/Already have OpenAI \+ Anthropic keys\?/)).toBeInTheDocument();
    await h.listening("whisper-model-download-progress");
    h.backend.hold("download_whisper_model");
    await click("↓ DOWNLOAD MODEL");
    expect(screen.getByRole("button", { name: "DOWNLOADING…" })).toBeDisabled();
    expect(screen.getByText("0% · 0.0 / 141.1 MB")).toBeInTheDocument();
    expect(screen.queryByText(/Already have OpenAI/)).toBeNull();
    h.emit("whisper-model-download-progress", { bytes_downloaded: 1.5 * MODEL_BYTES, total_bytes: MODEL_BYTES, phase: "downloading" });
    expect(screen.getByText("150% · 211.7 / 141.1 MB")).toBeInTheDocument();
    expect(screen.getByRole("progressbar")).toHaveStyle({ width: "100%" });
    h.backend.release("download_whisper_model", { value: null });
    expect(await screen.findByText("✓ Local Whisper ready")).toBeInTheDocument();
    await settle();
    expect(h.argsOf("set_use_local_whisper")).toEqual([{ enabled: true }]);
  });

  it("ends the download on the progress event's done as well", async () => {
    const h = await toTranscriptionStep();
    await h.listening("whisper-model-download-progress");
    h.emit("whisper-model-download-progress", { bytes_downloaded: MODEL_BYTES, total_bytes: MODEL_BYTES, phase: "done" });
    expect(await screen.findByText("✓ Local Whisper ready")).toBeInTheDocument();
    await settle();
    expect(h.argsOf("set_use_local_whisper")).toEqual([{ enabled: true }]);
  });

  it.each([
    ["the download fails", "download_whisper_model", "Failed to reach Hugging Face — check your internet connection"],
    ["switching the engine on fails", "set_use_local_whisper", "Failed to write use_local_whisper to config"],
  ])("shows the error when %s; TRY AGAIN and SKIP FOR NOW remain", async (_name, failing, text) => {
    const h = await toTranscriptionStep();
    h.backend.failWith(failing, text);
    await click("↓ DOWNLOAD MODEL");
    expect(await screen.findByText(`Download failed: ${text}`)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "TRY AGAIN" })).toBeInTheDocument();
    await click("SKIP FOR NOW →");
    expect(await screen.findByText("YOU'RE READY")).toBeInTheDocument();
  });

  it("retries a failed download", async () => {
    const h = await toTranscriptionStep();
    h.backend.failWith("download_whisper_model", "HTTP 503");
    await click("↓ DOWNLOAD MODEL");
    await screen.findByText("Download failed: HTTP 503");
    h.backend.succeed("download_whisper_model");
    await click("TRY AGAIN");
    expect(await screen.findByText("✓ Local Whisper ready")).toBeInTheDocument();
  });

  it("skipping leaves the local engine unchanged", async () => {
    const h = await toTranscriptionStep();
    await click("SKIP FOR NOW →");
    await screen.findByText("YOU'RE READY");
    expect(h.argsOf("set_use_local_whisper")).toEqual([]);
    expect(h.backend.callsOf("download_whisper_model")).toEqual([]);
  });
});

import { render, screen, waitFor } from "@testing-library/react";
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
    expect(screen.getByText("THREE PERMISSIONS")).toBeInTheDocument();
    expect(screen.getAllByText(/^(Microphone|Paste keystroke|Global hotkey)$/)).toHaveLength(3);
    await click("CONTINUE →");
    await click("SKIP FOR NOW →");
    expect(await screen.findByText("SUPER+ALT+V")).toBeInTheDocument();
    expect(screen.getByText("YOU'RE READY")).toBeInTheDocument();
    await click("START USING TESSARYN →");
    expect(await screen.findByRole("status")).toHaveTextContent("READY");
    expect(h.backend.callsOf("complete_onboarding")).toHaveLength(1);
    expect(h.backend.state.hasOnboarded).toBe(true);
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

  it("OPEN SETTINGS turns into ✓ OPENED and works again; a failure leaves it and is logged", async () => {
    const h = startBackend();
    render(<OnboardingFlow onComplete={() => {}} />);
    await click("GET STARTED →");
    h.backend.failWith("open_accessibility_settings", "xdg-open missing");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await click("OPEN SETTINGS");
    await waitFor(() => expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to open accessibility settings:", "xdg-open missing"));
    expect(screen.getByRole("button", { name: "OPEN SETTINGS" })).toBeInTheDocument();
    h.backend.succeed("open_accessibility_settings");
    await click("OPEN SETTINGS");
    await click(await screen.findByText("✓ OPENED").then(() => "✓ OPENED"));
    await settle();
    expect(h.backend.callsOf("open_accessibility_settings")).toHaveLength(3);
    expect(screen.getByRole("button", { name: "✓ OPENED" })).toBeInTheDocument();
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

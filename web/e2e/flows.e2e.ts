import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { MockBackend } from "../src/testing/mockBackend";
import { dictationEvents, launchBrowser, openWindow, serveDist, type AppWindow } from "./harness";

let browser: Browser;
let server: Awaited<ReturnType<typeof serveDist>>;
let windows: AppWindow[] = [];

beforeAll(async () => {
  server = await serveDist();
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});
afterEach(async () => {
  await Promise.all(windows.map((w) => w.close()));
  windows = [];
});

async function open(backend: MockBackend, label: "main" | "hud", bridge = true) {
  const w = await openWindow(browser, server.origin, backend, label, { bridge });
  windows.push(w);
  return w;
}

const byText = (w: AppWindow, text: string | RegExp) => w.page.getByText(text, { exact: typeof text === "string" });

describe("in the browser", () => {
  it("walks through onboarding, downloading the model, to the home page", async () => {
    const backend = new MockBackend({ hasOnboarded: false, downloadSteps: 3, downloadStepMs: 150 });
    const main = await open(backend, "main");
    await main.page.getByRole("button", { name: "GET STARTED →" }).click();
    await main.page.getByRole("listitem", { name: "Microphone" }).getByText("READY").waitFor();
    await main.page.getByRole("button", { name: "CONTINUE →" }).click();
    await main.page.getByRole("button", { name: "↓ DOWNLOAD MODEL" }).click();
    await main.page.getByRole("button", { name: "DOWNLOADING…" }).waitFor();
    await byText(main, /^\d+% · \d+\.\d \/ 141\.1 MB$/).waitFor();
    await byText(main, "✓ Local Whisper ready").waitFor();
    await main.page.getByRole("button", { name: "CONTINUE →" }).click();
    await byText(main, "RIGHT ALT").waitFor();
    await main.page.getByRole("button", { name: "START USING TESSARYN →" }).click();
    await main.page.getByRole("status").filter({ hasText: "READY" }).waitFor();
    expect(backend.state).toMatchObject({ hasOnboarded: true, useLocalWhisper: true, modelInstalled: true });
    expect(await byText(main, "PRESS").isVisible()).toBe(true);
  });

  it("moves the home page and the HUD through a dictation", async () => {
    const backend = new MockBackend({ currentMode: "tweet-thread" });
    const main = await open(backend, "main");
    const hud = await open(backend, "hud");
    const pill = main.page.getByRole("status");
    const hudLabel = hud.page.getByTestId("hud-label");
    await pill.filter({ hasText: "READY" }).waitFor();
    await hud.page.waitForFunction(() => document.documentElement.classList.contains("hud-window"));
    expect(await hud.page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgba(0, 0, 0, 0)");
    await expect.poll(() => hudLabel.innerText()).toBe("READY");
    await expect.poll(() => backend.listenedEvents("hud").length).toBe(9);
    await expect.poll(() => backend.listenedEvents("main").length).toBe(12);

    const [start, , stop, , transcript, rewrite] = dictationEvents("so the launch is next week", "🚀 Launch is next week.");
    backend.state.isRecording = true;
    backend.emit(...start);
    backend.emit(...start);
    await pill.filter({ hasText: "RECORDING" }).waitFor();
    await expect.poll(() => hudLabel.innerText()).toBe("TWEET THREAD");
    expect(await hud.page.getByTestId("hud-timer").innerText()).toBe("0:00");
    await expect.poll(() => hud.page.getByTestId("hud-timer").innerText(), { timeout: 3000 }).toBe("0:01");
    expect(await hud.page.getByTestId("wave-bars").locator("span").count()).toBe(22);

    backend.state.isRecording = false;
    backend.emit(...stop);
    await pill.filter({ hasText: "READY" }).waitFor();
    await expect.poll(() => hudLabel.innerText()).toBe("TRANSCRIBING");
    backend.emit(...transcript);
    await expect.poll(() => hudLabel.innerText()).toBe("PROCESSING");
    await byText(main, "so the launch is next week").waitFor();
    backend.emit(...rewrite);
    await expect.poll(() => hudLabel.innerText()).toBe("PASTING");
    await byText(main, "🚀 Launch is next week.").waitFor();
    expect(await hud.page.getByTestId("process-bars").locator("span").count()).toBe(22);
  });

  it("shows a dictation without a key on the HUD and on the home page", async () => {
    const backend = new MockBackend();
    const main = await open(backend, "main");
    const hud = await open(backend, "hud");
    await expect.poll(() => backend.listenedEvents().length).toBe(21);
    backend.emit("recording-state-changed", true);
    backend.emit("recording-state-changed", false);
    backend.emit(
      "transcription-error",
      "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.",
      "openai-key-missing",
    );
    await expect.poll(() => hud.page.getByTestId("hud-label").innerText()).toBe("No API key — open Settings");
    expect(await hud.page.getByTestId("hud-pill").getAttribute("data-phase")).toBe("failed");
    const failure = main.page.getByRole("region", { name: "Last failure" });
    await failure.getByText("No OpenAI API key is set.", { exact: false }).waitFor();
    await failure.getByRole("button", { name: "OPEN SETTINGS" }).click();
    await byText(main, "SETTINGS").waitFor();
  });

  it("saves keys and the startup mode, and applies a new hotkey", async () => {
    const backend = new MockBackend();
    const main = await open(backend, "main");
    await main.page.getByRole("button", { name: "Settings" }).click();
    await main.page.getByLabel("Anthropic API Key").fill("sk-ant-api03-abcdefghijkl");
    await main.page.getByLabel("Mode at startup").selectOption("email-draft");
    await main.page.getByRole("button", { name: "SAVE" }).click();
    await byText(main, "✓ SAVED").waitFor();
    await byText(main, "✓ Current: sk-ant-...ijkl").waitFor();
    expect(backend.state).toMatchObject({ anthropicKey: "sk-ant-api03-abcdefghijkl", defaultMode: "email-draft", currentMode: "email-draft" });
    expect(backend.callsOf("save_settings")[0].args).toEqual({ openaiApiKey: null, anthropicApiKey: "sk-ant-api03-abcdefghijkl", defaultMode: "email-draft" });

    await main.page.getByRole("button", { name: "Custom combo" }).click();
    for (const chip of ["Super", "Alt", "Shift", "Super"]) await main.page.getByRole("button", { name: chip }).click();
    await main.page.getByLabel("Key", { exact: true }).selectOption("Space");
    await main.page.getByRole("button", { name: "APPLY" }).click();
    await byText(main, "Shift+Super+Space").first().waitFor();
    expect(backend.state.hotkey).toEqual({ kind: "combo", modifiers: ["shift", "cmd"], key: "Space" });

    await main.page.getByRole("button", { name: "← BACK" }).click();
    await byText(main, "SHIFT+SUPER+SPACE").waitFor();
    expect(await main.page.getByRole("button", { name: /MODE/ }).innerText()).toContain("Email Draft");
  });

  it("adds and removes dictionary terms, and shows the account's sign-in failure", async () => {
    const backend = new MockBackend({ accounts: { "ada@example.com": "correct horse" } });
    const main = await open(backend, "main");
    await main.page.getByRole("button", { name: "Settings" }).click();
    const term = main.page.getByLabel("New dictionary term");
    await term.fill("  Kubernetes ");
    await term.press("Enter");
    await main.page.getByRole("button", { name: "Remove Kubernetes" }).waitFor();
    await term.fill("Mara Okonkwo");
    await main.page.getByRole("button", { name: "ADD" }).click();
    await main.page.getByRole("button", { name: "Remove Mara Okonkwo" }).click();
    await main.page.getByRole("button", { name: "Remove Mara Okonkwo" }).waitFor({ state: "detached" });
    expect(backend.state.dictionary).toEqual(["Kubernetes"]);

    await main.page.getByPlaceholder("Email").fill("ada@example.com");
    await main.page.getByPlaceholder("Password").fill("wrong");
    await main.page.getByRole("button", { name: "SIGN IN" }).click();
    await byText(main, "Sign-in failed: Invalid email or password").waitFor();
    expect(await main.page.getByPlaceholder("Password").inputValue()).toBe("wrong");
    await main.page.getByPlaceholder("Password").fill("correct horse");
    await main.page.getByPlaceholder("Password").press("Enter");
    await byText(main, "ada@example.com").waitFor();
    await byText(main, "On. Modes run through Tessaryn's cloud, no key needed.").waitFor();
  });

  it("offers an update on the home page and classifies a failed install in settings", async () => {
    const backend = new MockBackend({
      update: { version: "0.6.0", date: "2026-12-01", body: "Faster local transcription." },
      installError: "failed to replace the executable: Permission denied (os error 13)",
    });
    const main = await open(backend, "main");
    await byText(main, "🎉 Tessaryn 0.6.0 is available").waitFor();
    await main.page.getByRole("button", { name: "Settings" }).click();
    await main.page.getByRole("button", { name: "CHECK FOR UPDATES" }).click();
    await byText(main, "🎉 Tessaryn 0.6.0 is available!").waitFor();
    await byText(main, "Faster local transcription.").waitFor();
    await main.page.getByRole("button", { name: "INSTALL UPDATE" }).click();
    await byText(main, "Tessaryn can't write the update. Make sure it runs from the folder scripts/install puts it in.").waitFor();

    backend.state.installError = null;
    await main.page.getByRole("button", { name: "← BACK" }).click();
    await main.page.getByRole("button", { name: "INSTALL" }).click();
    await byText(main, "Installing… the app will restart itself.").waitFor();
    await expect.poll(() => backend.state.restarted).toBe(true);
  });

  it("stays usable outside the program and with bad payloads", async () => {
    const offline = new MockBackend();
    const lone = await open(offline, "main", false);
    await byText(lone, "LOADING…").waitFor();
    await lone.page.getByRole("button", { name: "Settings" }).click();
    await byText(lone, "SETTINGS").waitFor();
    expect(lone.console.some((l) => l.startsWith("error: [Tessaryn] ") && l.includes("bridge unavailable"))).toBe(true);
    expect(lone.console.filter((l) => l.startsWith("pageerror"))).toEqual([]);
    await lone.close();
    windows = windows.filter((w) => w !== lone);

    const backend = new MockBackend();
    const main = await open(backend, "main");
    const hud = await open(backend, "hud");
    await expect.poll(() => backend.listenedEvents().length).toBe(21);
    for (const [event, payload] of [
      ["recording-state-changed", "yes"],
      ["transcription-result", { text: 1 }],
      ["mode-changed", ""],
      ["mode-changed", "no-such-mode"],
      ["anthropic-key-missing", null],
      ["whisper-model-download-progress", "50%"],
    ] as const) {
      backend.emit(event, payload);
    }
    backend.emit("transcription-result", "still working");
    await byText(main, "still working").waitFor();
    expect(await main.page.getByRole("button", { name: /MODE/ }).innerText()).toContain("Clean Text");
    expect(await main.page.getByRole("status").innerText()).toBe("READY");
    expect([...main.console, ...hud.console].filter((l) => l.startsWith("pageerror"))).toEqual([]);
  });
});

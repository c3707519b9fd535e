#!/usr/bin/env node
// Renders the pages at the windows' sizes (main 440 × 780, HUD 380 × 76) into web/screenshots/
// (git-ignored), driven by the stand-in core. Run after `npm run build`:
//   node scripts/screenshots.mjs
import { mkdir, rm } from "node:fs/promises";
import { resolve } from "node:path";
import { runnerImport } from "vite";

const root = resolve(import.meta.dirname, "..");
const out = resolve(root, "screenshots");
const { module: harness } = await runnerImport(resolve(root, "e2e/harness.ts"));
const { module: mock } = await runnerImport(resolve(root, "src/testing/mockBackend.ts"));
const { MockBackend, MODEL_BYTES } = mock;

await rm(out, { recursive: true, force: true });
await mkdir(out, { recursive: true });
const server = await harness.serveDist();
const browser = await harness.launchBrowser();
const shots = [];

async function open(state, label = "main") {
  const backend = new MockBackend(state);
  const w = await harness.openWindow(browser, server.origin, backend, label);
  // Let the first reads answer and the logo load.
  await w.page.waitForLoadState("networkidle");
  await w.page.waitForTimeout(300);
  return { backend, w, page: w.page };
}

async function shoot(page, name, options = {}) {
  await page.waitForTimeout(options.settle ?? 250);
  const path = resolve(out, `${name}.png`);
  await page.screenshot({ path, animations: options.animations ?? "disabled", omitBackground: options.transparent ?? false });
  shots.push(name);
}

const button = (page, name) => page.getByRole("button", { name, exact: true });

try {
  // Home page.
  {
    const { backend, page } = await open({ hotkey: { kind: "bare_modifier", key: "right_option" } });
    await shoot(page, "home-ready");
    backend.emit("recording-state-changed", true);
    backend.emit("transcription-result", "okay so the launch moves to next thursday because the payment flow still has two open bugs");
    backend.emit("ai-processing-result", "Quick update: the launch moves to next Thursday.\n\nThe payment flow still has two open bugs, and we want them fixed before anyone pays.");
    await shoot(page, "home-recording-with-result");
    backend.emit("recording-state-changed", false);
    await button(page, "CLEAR").click();
    await shoot(page, "home-result-cleared");
    await page.getByRole("button", { name: /MODE/ }).click();
    await shoot(page, "home-mode-dropdown");
    await page.mouse.click(20, 760);
    backend.emit("anthropic-key-missing", "Clean Text");
    await shoot(page, "home-api-key-dialog");
  }
  {
    const { page } = await open({
      executablePath: "/home/ada/Downloads/Tessaryn/tessaryn",
      update: { version: "0.6.0", date: "2026-12-01", body: "Faster local transcription." },
      hotkey: { kind: "combo", modifiers: ["cmd", "option"], key: "V" },
    });
    await shoot(page, "home-banners");
    await button(page, "HOW TO FIX").click();
    await shoot(page, "home-install-steps");
  }
  // The smallest window with both banners: the mode list opens where it fits.
  {
    const { page } = await open({
      executablePath: "/home/ada/Downloads/Tessaryn/tessaryn",
      update: { version: "0.6.0", date: "2026-12-01", body: "Faster local transcription." },
    });
    await page.setViewportSize({ width: 440, height: 600 });
    await page.getByRole("button", { name: /MODE/ }).click();
    await shoot(page, "home-600px-mode-dropdown");
  }
  // Failures under the last result.
  {
    const { backend, page } = await open({ hotkey: { kind: "bare_modifier", key: "right_option" } });
    backend.emit("recording-state-changed", true);
    backend.emit("recording-state-changed", false);
    backend.emit("transcription-error", "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.");
    await shoot(page, "home-failure-no-key");
    backend.emit("transcription-result", "so the launch is next week");
    backend.emit("ai-processing-error", "Failed to reach Anthropic: <html><body>502 Bad Gateway</body></html>");
    backend.emit("ai-processing-result", "so the launch is next week");
    backend.emit("paste-fallback", "Text is in your clipboard. Press Cmd+V to paste manually.");
    await shoot(page, "home-failure-paste-fallback");
  }
  // Settings: a key in the locked keyring, a keyring that did not answer, and a cancelled unlock.
  {
    const { backend, page } = await open({ openaiKeyring: "locked", anthropicKeyring: "no_answer" });
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByText("SETTINGS", { exact: true }).waitFor();
    await shoot(page, "settings-keyring-notes");
    backend.failWith("save_settings", "Failed to write config: the keyring unlock was cancelled");
    await button(page, "SAVE").click();
    await page.getByText("Couldn't save", { exact: false }).waitFor();
    await shoot(page, "settings-keyring-locked");
  }
  // Settings: a failed save, and a build without an updater key.
  {
    const { backend, page } = await open({ updaterConfigured: false });
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByText("SETTINGS", { exact: true }).waitFor();
    backend.failWith("save_settings", "Failed to write config: No space left on device (os error 28)");
    await button(page, "SAVE").click();
    await page.getByText("Couldn't save", { exact: false }).waitFor();
    await page.getByText("Updates are not set up", { exact: false }).scrollIntoViewIfNeeded();
    await shoot(page, "settings-save-failed-and-no-updater-key");
  }

  // Settings page: every section, scrolled through at the window's size.
  {
    const { page } = await open({
      openaiKey: "sk-proj-abcdefghijklmnop",
      defaultMode: "tweet-thread",
      dictionary: ["Kubernetes", "Mara Okonkwo", "KDP"],
      modelInstalled: true,
      useLocalWhisper: true,
      update: { version: "0.6.0", date: null, body: "• Faster local transcription\n• Fixes the tray menu" },
    });
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByText("SETTINGS", { exact: true }).waitFor();
    await page.waitForTimeout(300);
    const scroller = page.locator("div.h-screen.flex-col.p-6");
    const height = await scroller.evaluate((el) => el.scrollHeight);
    for (let top = 0, i = 1; top < height; top += 700, i++) {
      await scroller.evaluate((el, y) => el.scrollTo(0, y), top);
      await shoot(page, `settings-${i}`);
    }
    await page.setViewportSize({ width: 440, height: Math.min(height, 4000) });
    await shoot(page, "settings-full");
    await page.setViewportSize(harness.MAIN_SIZE);
    await button(page, "Custom combo").click();
    await button(page, "Super").click();
    await button(page, "Alt").click();
    await button(page, "APPLY").click();
    await page.getByText("Pick at least one modifier", { exact: false }).scrollIntoViewIfNeeded();
    await shoot(page, "settings-hotkey-error");
    await button(page, "CHECK FOR UPDATES").click();
    await page.getByText("INSTALL UPDATE").scrollIntoViewIfNeeded();
    await shoot(page, "settings-update-available");
  }
  {
    const { backend, page } = await open({ accounts: { "ada@example.com": "pw" } });
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByText("SETTINGS", { exact: true }).waitFor();
    backend.emit("whisper-model-download-progress", { bytes_downloaded: 61_000_000, total_bytes: MODEL_BYTES, phase: "downloading" });
    await page.getByPlaceholder("Email").fill("ada@example.com");
    await page.getByPlaceholder("Password").fill("nope");
    await button(page, "SIGN IN").click();
    await page.getByText("Sign-in failed", { exact: false }).scrollIntoViewIfNeeded();
    await shoot(page, "settings-sign-in-failed");
    await page.getByText("Local Whisper", { exact: true }).first().scrollIntoViewIfNeeded();
    await shoot(page, "settings-downloading");
    await page.getByPlaceholder("Password").fill("pw");
    await button(page, "SIGN IN").click();
    await page.getByText("Signed in as", { exact: false }).scrollIntoViewIfNeeded();
    await shoot(page, "settings-signed-in");
  }

  // Onboarding, each step.
  {
    const { backend, page } = await open({ hasOnboarded: false, hotkey: { kind: "bare_modifier", key: "right_option" } });
    await shoot(page, "onboarding-1-welcome");
    await button(page, "GET STARTED →").click();
    await page.getByRole("listitem", { name: "Microphone" }).waitFor();
    await shoot(page, "onboarding-2-this-computer");
    await button(page, "CONTINUE →").click();
    await shoot(page, "onboarding-3-transcription");
    backend.hold("download_whisper_model");
    await button(page, "↓ DOWNLOAD MODEL").click();
    backend.emit("whisper-model-download-progress", { bytes_downloaded: 88_000_000, total_bytes: MODEL_BYTES, phase: "downloading" });
    await shoot(page, "onboarding-3-downloading");
    backend.release("download_whisper_model", { error: "Failed to reach Hugging Face — check your internet connection" });
    await page.getByText("Download failed", { exact: false }).waitFor();
    await shoot(page, "onboarding-3-error");
    backend.stopHolding("download_whisper_model");
    await button(page, "TRY AGAIN").click();
    await page.getByText("✓ Local Whisper ready").waitFor();
    await shoot(page, "onboarding-3-ready");
    await button(page, "CONTINUE →").click();
    await shoot(page, "onboarding-4-done");
  }

  // HUD: recording and processing.
  {
    const { backend, page } = await open({ currentMode: "tweet-thread" }, "hud");
    await shoot(page, "hud-ready", { transparent: true });
    backend.state.isRecording = true;
    backend.emit("recording-state-changed", true);
    await page.waitForTimeout(2300);
    await shoot(page, "hud-recording", { transparent: true, animations: "allow", settle: 0 });
    backend.state.isRecording = false;
    backend.emit("recording-state-changed", false);
    backend.emit("transcription-result", "words");
    await shoot(page, "hud-processing", { transparent: true, animations: "allow" });
    for (const [name, event, payload] of [
      ["hud-failed-no-key", "transcription-error", "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings."],
      ["hud-failed-no-microphone", "recording-error", "No microphone found."],
      ["hud-failed-transcription", "transcription-error", "Failed to reach OpenAI: timed out"],
      ["hud-failed-paste", "paste-fallback", "Text is in your clipboard. Press Cmd+V to paste manually."],
    ]) {
      backend.emit(event, payload);
      await shoot(page, name, { transparent: true });
    }
  }
} finally {
  await browser.close();
  await server.close();
}
console.log(`${shots.length} screenshots in ${out}:\n  ${shots.join("\n  ")}`);

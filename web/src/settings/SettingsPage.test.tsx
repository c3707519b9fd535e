import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { pageStore } from "../store/pageStore";
import { settle, startBackend } from "../testing/harness";
import { SettingsPage } from "./SettingsPage";
import { COMBO_KEYS } from "./hotkey/hotkeyEditorState";

function openSettings(state = {}) {
  const h = startBackend(state);
  const onBack = vi.fn();
  render(<SettingsPage onBack={onBack} />);
  return { ...h, onBack };
}

const section = (title: string) => screen.getByRole("region", { name: title });

describe("settings page: frame", () => {
  it("shows only 'Loading settings…' until get_settings answers, then the eight sections", async () => {
    const h = startBackend();
    h.backend.hold("get_settings");
    render(<SettingsPage onBack={() => {}} />);
    await settle();
    expect(document.body).toHaveTextContent(/^Loading settings…$/);
    h.backend.release("get_settings");
    await screen.findByText("SETTINGS");
    expect(screen.getAllByRole("region").map((r) => r.getAttribute("aria-label"))).toEqual([
      "API Keys",
      "Defaults",
      "Hotkey",
      "Local Whisper",
      "Custom Dictionary",
      "Managed Cloud",
      "Updates",
      "About",
    ]);
    expect(screen.getByText("Changes take effect immediately")).toBeInTheDocument();
  });

  it("still draws the page, with no key shown as set, when get_settings fails", async () => {
    const h = startBackend({ openaiKey: "sk-stored-key-1234" });
    h.backend.failWith("get_settings", "broken");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<SettingsPage onBack={() => {}} />);
    expect(await screen.findByText("SETTINGS")).toBeInTheDocument();
    expect(screen.queryByText(/Current:.*sk-/)).toBeNull();
    expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to load settings:", "broken");
  });

  it("goes back with ← BACK and shows version and hotkey in About", async () => {
    const { onBack } = openSettings({ hotkey: { kind: "bare_modifier", key: "left_option" } });
    const about = await screen.findByRole("region", { name: "About" });
    await waitFor(() => expect(about).toHaveTextContent("HotkeyLeft Alt"));
    expect(about).toHaveTextContent("Versionv0.5.1");
    await userEvent.click(screen.getByRole("button", { name: "← BACK" }));
    expect(onBack).toHaveBeenCalledOnce();
  });

  it("shows — for a version it could not read", async () => {
    const h = startBackend();
    h.backend.failWith("plugin:app|version", "x");
    render(<SettingsPage onBack={() => {}} />);
    expect(await screen.findByRole("region", { name: "About" })).toHaveTextContent("Version—");
  });
});

describe("settings page: keys, startup mode and SAVE", () => {
  it("SAVE with both inputs empty sends two nulls and the startup mode, and makes it the current mode", async () => {
    const h = openSettings({ defaultMode: "email-draft" });
    await screen.findByText("SETTINGS");
    const startup = screen.getByLabelText("Mode at startup");
    await waitFor(() => expect(startup).toHaveValue("email-draft"));
    await userEvent.selectOptions(startup, "tweet-thread");
    pageStore.getState().setLastTranscription("home result");
    h.backend.hold("save_settings");
    await userEvent.click(screen.getByRole("button", { name: "SAVE" }));
    const saving = screen.getByRole("button", { name: "SAVING…" });
    expect(saving).toBeDisabled();
    h.backend.release("save_settings");
    expect(await screen.findByText("✓ SAVED")).toBeInTheDocument();
    expect(h.argsOf("save_settings")).toEqual([{ openaiApiKey: null, anthropicApiKey: null, defaultMode: "tweet-thread" }]);
    expect(pageStore.getState()).toMatchObject({ currentMode: "tweet-thread", lastTranscription: null });
    await settle();
    expect(h.argsOf("set_current_mode")).toEqual([{ modeId: "tweet-thread" }]);
  });

  it("SAVE with only the Anthropic key sends null for OpenAI and refreshes the preview", async () => {
    const h = openSettings();
    await screen.findByText("SETTINGS");
    const anthropic = screen.getByLabelText("Anthropic API Key");
    expect(anthropic).toHaveAttribute("placeholder", "sk-ant-...");
    expect(anthropic).toHaveAttribute("type", "password");
    await userEvent.type(anthropic, "sk-ant-api03-secret-9876");
    await userEvent.click(screen.getByRole("button", { name: "SAVE" }));
    expect(await screen.findByText("✓ Current: sk-ant-...9876")).toBeInTheDocument();
    expect(h.argsOf("save_settings")).toEqual([{ openaiApiKey: null, anthropicApiKey: "sk-ant-api03-secret-9876", defaultMode: "clean-text" }]);
    expect(anthropic).toHaveValue("");
    expect(anthropic).toHaveAttribute("placeholder", "Paste a new key to replace…");
    expect(screen.getByLabelText("OpenAI API Key")).toHaveAttribute("placeholder", "sk-...");
  });

  it("a failed SAVE is logged, shown inline and keeps the inputs; the next SAVE clears it", async () => {
    const h = openSettings();
    await screen.findByText("SETTINGS");
    h.backend.failWith("save_settings", "Failed to write config");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await userEvent.type(screen.getByLabelText("OpenAI API Key"), "sk-typed");
    await userEvent.click(screen.getByRole("button", { name: "SAVE" }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to save settings:", "Failed to write config"));
    expect(screen.getByLabelText("OpenAI API Key")).toHaveValue("sk-typed");
    expect(screen.getByRole("button", { name: "SAVE" })).toBeEnabled();
    expect(screen.queryByText("✓ SAVED")).toBeNull();
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't save: Failed to write config");
    expect(pageStore.getState().currentMode).toBe("clean-text");

    // Markup and a long text are shown as plain, shortened text.
    h.backend.failWith("save_settings", `<img src=x onerror=alert(1)>${"disk full ".repeat(1000)}`);
    await userEvent.click(screen.getByRole("button", { name: "SAVE" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent!.length).toBeLessThan(230));
    expect(screen.getByRole("alert")).toHaveTextContent(/^Couldn't save: disk full disk full .*…$/);
    expect(document.querySelector("img[src=x]")).toBeNull();

    h.backend.succeed("save_settings");
    await userEvent.click(screen.getByRole("button", { name: "SAVE" }));
    expect(await screen.findByText("✓ SAVED")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("lists the 12 modes in table order and shows stored previews", async () => {
    openSettings({ openaiKey: "sk-proj-abcdefghijkl", anthropicKey: "short" });
    await screen.findByText("SETTINGS");
    const options = within(screen.getByLabelText("Mode at startup")).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([
      "Clean Text",
      "Eloquence",
      "Book Description",
      "Tweet Thread",
      "Prompt Builder",
      "Tech Support",
      "Raw Transcript",
      "Social Post",
      "Email Draft",
      "Marketing Copy",
      "Founder Mode",
      "Poetry / Bars",
    ]);
    expect(screen.getByText("✓ Current: sk-proj...ijkl")).toBeInTheDocument();
    expect(screen.getByText("✓ Current: •••••")).toBeInTheDocument();
  });

  it("says a key in the locked keyring is stored, and when the keyring did not answer", async () => {
    const h = openSettings({ openaiKeyring: "locked", anthropicKeyring: "no_answer" });
    await screen.findByText("SETTINGS");
    expect(screen.getByText(/Stored in the keyring \(locked\)/)).toBeInTheDocument();
    expect(screen.getByLabelText("OpenAI API Key")).toHaveAttribute("placeholder", "Paste a new key to replace…");
    expect(screen.getByText(/The keyring did not answer/)).toBeInTheDocument();
    expect(screen.getByLabelText("Anthropic API Key")).toHaveAttribute("placeholder", "sk-ant-...");
    expect(screen.queryByText(/✓ Current/)).toBeNull();

    // A cancelled unlock is the save's own message.
    h.backend.failWith("save_settings", "Failed to write config: the keyring unlock was cancelled");
    await userEvent.type(screen.getByLabelText("OpenAI API Key"), "sk-typed");
    vi.spyOn(console, "error").mockImplementation(() => {});
    await userEvent.click(screen.getByRole("button", { name: "SAVE" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Couldn't save: Failed to write config: the keyring unlock was cancelled",
    );
  });
});

describe("settings page: hotkey editor", () => {
  it("refuses a combination without modifiers and sends nothing", async () => {
    const h = openSettings();
    await screen.findByText("SETTINGS");
    await userEvent.click(screen.getByRole("button", { name: "Custom combo" }));
    expect(screen.getByText("Hold the modifiers and press the key.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Super" }));
    await userEvent.click(screen.getByRole("button", { name: "Alt" }));
    await userEvent.click(screen.getByRole("button", { name: "APPLY" }));
    expect(await screen.findByText("Pick at least one modifier (Super, Alt, Ctrl, or Shift).")).toBeInTheDocument();
    expect(h.argsOf("set_hotkey")).toEqual([]);
  });

  it("sends modifiers in the order chosen and shows them as Current", async () => {
    const h = openSettings();
    await screen.findByText("SETTINGS");
    await userEvent.click(screen.getByRole("button", { name: "Custom combo" }));
    for (const chip of ["Super", "Alt", "Shift", "Super"]) await userEvent.click(screen.getByRole("button", { name: chip }));
    const key = screen.getByLabelText("Key");
    expect(within(key).getAllByRole("option").map((o) => o.textContent)).toEqual([...COMBO_KEYS]);
    await userEvent.selectOptions(key, "K");
    await userEvent.click(screen.getByRole("button", { name: "APPLY" }));
    expect(await screen.findByText("✓ SAVED")).toBeInTheDocument();
    expect(h.argsOf("set_hotkey")).toEqual([{ newHotkey: { kind: "combo", modifiers: ["shift", "cmd"], key: "K" } }]);
    expect(section("Hotkey")).toHaveTextContent("Current: Shift+Super+K");
    expect(section("About")).toHaveTextContent("Shift+Super+K");
  });

  it("opens on a stored combination; the single-key side starts at Right Alt", async () => {
    openSettings({ hotkey: { kind: "combo", modifiers: ["ctrl", "shift"], key: "Space" } });
    await screen.findByText("SETTINGS");
    await waitFor(() => expect(screen.getByRole("button", { name: "Ctrl" })).toHaveAttribute("aria-pressed", "true"));
    expect(screen.getByRole("button", { name: "Shift" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("button", { name: "Super" })).toHaveAttribute("aria-pressed", "false");
    expect(screen.getByLabelText("Key")).toHaveValue("Space");
    await userEvent.click(screen.getByRole("button", { name: "Single key" }));
    expect(screen.getByRole("radio", { checked: true })).toHaveTextContent("Right Alt");
    expect(screen.getByText("Tap once to start dictating, tap again to stop.")).toBeInTheDocument();
    // Where the chosen key is AltGr, it toggles on a lone tap only: the editor says so.
    expect(screen.getByText(/makes the key AltGr .* a lone tap starts and stops/)).toBeInTheDocument();
  });

  it("applies a single key and shows the refusal in this desktop's words", async () => {
    const h = openSettings();
    await screen.findByText("SETTINGS");
    await userEvent.click(screen.getByRole("radio", { name: /Caps Lock/ }));
    h.backend.failWith(
      "set_hotkey",
      "Could not install bare modifier monitor. Check Accessibility permission in System Settings.",
      "key-monitor-unavailable",
    );
    await userEvent.click(screen.getByRole("button", { name: "APPLY" }));
    expect(await screen.findByText(/Could not watch this key: the desktop's key monitor/)).toBeInTheDocument();
    expect(section("Hotkey")).not.toHaveTextContent(/System Settings|Accessibility/);
    expect(h.argsOf("set_hotkey")).toEqual([{ newHotkey: { kind: "bare_modifier", key: "caps_lock" } }]);
    expect(section("Hotkey")).toHaveTextContent("Current: Right Alt");
    h.backend.succeed("set_hotkey");
    await userEvent.click(screen.getByRole("button", { name: "APPLY" }));
    await waitFor(() => expect(section("Hotkey")).toHaveTextContent("Current: Caps Lock"));
    expect(screen.queryByText(/Could not watch/)).toBeNull();
  });

  it.each([
    ["Failed to register combo hotkey: Cmd+Option+V is grabbed. Another app may already own this combination.", "shortcut-taken", "Could not take this combination: another program may already use it. Pick another one."],
    // A refusal that names no kind is shown as the core says it, plainly.
    ["<b>Unknown</b>\n failure", undefined, "Unknown failure"],
    ["Failed to persist hotkey: disk full", undefined, "Failed to persist hotkey: disk full"],
  ])("says a refused combination plainly: %s", async (error, kind, shown) => {
    const h = openSettings();
    await screen.findByText("SETTINGS");
    await userEvent.click(screen.getByRole("button", { name: "Custom combo" }));
    h.backend.failWith("set_hotkey", error, kind);
    await userEvent.click(screen.getByRole("button", { name: "APPLY" }));
    expect(await screen.findByText(shown)).toBeInTheDocument();
  });

  it("logs a failed get_hotkey and keeps the editor at its defaults", async () => {
    const h = startBackend();
    h.backend.failWith("get_hotkey", "unreadable");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<SettingsPage onBack={() => {}} />);
    await screen.findByText("SETTINGS");
    await waitFor(() => expect(error).toHaveBeenCalledWith("[Tessaryn] get_hotkey failed:", "unreadable"));
    expect(section("Hotkey")).toHaveTextContent("Current: Loading…");
    expect(screen.getByRole("radio", { checked: true })).toHaveTextContent("Right Alt");
  });
});

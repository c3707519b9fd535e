import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { MainShell } from "../app/MainShell";
import { pageStore } from "../store/pageStore";
import { renderWith, settle, startBackend } from "../testing/harness";
import { describeInstallPlace } from "./describeInstallPlace";

const modeButton = () => screen.getByRole("button", { name: /MODE/ });
const showResult = (text: string) => act(() => pageStore.getState().setLastTranscription(text));

async function goToSettingsAndBack() {
  await userEvent.click(screen.getByRole("button", { name: "Settings" }));
  await screen.findByText("SETTINGS");
  await userEvent.click(screen.getByRole("button", { name: "← BACK" }));
  await screen.findByText("TESSARYN");
}

describe("home page: footer and header", () => {
  it("shows the hotkey in upper case and reads it again on every return", async () => {
    const h = renderWith(<MainShell />, { hotkey: { kind: "combo", modifiers: ["cmd", "shift"], key: "Space" } });
    expect(screen.getByText("LOADING…")).toBeInTheDocument();
    expect(await screen.findByText("SUPER+SHIFT+SPACE")).toBeInTheDocument();
    h.backend.state.hotkey = { kind: "bare_modifier", key: "fn" };
    await goToSettingsAndBack();
    expect(await screen.findByText("FN")).toBeInTheDocument();

    h.backend.failWith("get_hotkey", "unreadable");
    await goToSettingsAndBack();
    await settle();
    expect(screen.getByText("FN")).toBeInTheDocument();
  });

  it("shows what to do instead of a hotkey the program does not hear, and follows the core's changes", async () => {
    const advice = "Right Alt is not heard here: bind tessaryn --toggle to a key in the desktop's keyboard settings.";
    const h = renderWith(<MainShell />, { hotkeyStatus: { state: "not_heard", label: "Right Alt", advice } });
    const status = await screen.findByRole("status", { name: "Hotkey" });
    expect(status).toHaveTextContent(advice);
    expect(within(status).getByText("tessaryn --toggle").tagName).toBe("CODE");
    expect(screen.getByText("HOTKEY NOT HEARD")).toBeInTheDocument();
    expect(screen.queryByText("PRESS")).toBeNull();

    await h.listening("hotkey-status-changed");
    h.emit("hotkey-status-changed", { state: "asking", label: "Ctrl+R", advice: "Asking the desktop for Ctrl+R…" });
    expect(await screen.findByText("Asking the desktop for Ctrl+R…")).toBeInTheDocument();
    expect(screen.queryByText("PRESS")).toBeNull();
    h.emit("hotkey-status-changed", { state: "heard", label: "Right Alt", advice: "" });
    expect(await screen.findByText("RIGHT ALT")).toBeInTheDocument();
    expect(screen.getByText("PRESS")).toBeInTheDocument();
    // A payload of another shape changes nothing.
    h.emit("hotkey-status-changed", { state: "deaf" });
    expect(screen.getByText("RIGHT ALT")).toBeInTheDocument();
  });

  it("keeps LOADING… and an empty version line when the reads fail", async () => {
    const h = startBackend();
    h.backend.failWith("get_hotkey", "x");
    h.backend.failWith("plugin:app|version", "x");
    render(<MainShell />);
    await settle();
    expect(screen.getByText("LOADING…")).toBeInTheDocument();
    expect(screen.queryByText(/^v/)).toBeNull();
  });
});

describe("home page: last failure", () => {
  const MISSING_KEY = "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.";
  const failure = () => screen.queryByRole("region", { name: "Last failure" });

  it("shows a missing key with OPEN SETTINGS, and the next transcript clears it", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("transcription-error", "transcription-result");
    h.emit("recording-state-changed", true);
    h.emit("recording-state-changed", false);
    h.emit("transcription-error", MISSING_KEY, "openai-key-missing");
    expect(failure()).toHaveTextContent("No OpenAI API key is set. Add it in Settings, or turn on Local Whisper there.");
    await userEvent.click(within(failure()!).getByRole("button", { name: "OPEN SETTINGS" }));
    expect(await screen.findByText("SETTINGS")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "← BACK" }));
    expect(await screen.findByRole("region", { name: "Last failure" })).toBeInTheDocument();

    h.emit("transcription-result", "it works now");
    expect(failure()).toBeNull();
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("it works now");
  });

  it.each([
    ["recording-error", "no-microphone", "No microphone found. Check System Settings → Privacy → Microphone.", /^No microphone\. Check that a sound server runs/],
    ["paste-fallback", "clipboard-only", "Text is in your clipboard. Press Cmd+V to paste manually.", /press Ctrl\+V\.$/],
    ["paste-error", "paste-failed", "Failed to write to clipboard", /^Couldn't put the text on the clipboard\. It is kept under LAST RESULT: press COPY\.Failed to write to clipboard$/],
    ["transcription-result", "nothing-heard", "", /^Nothing was heard in the recording\.$/],
  ])("shows %s (%s) in Linux words", async (event, kind, payload, text) => {
    const h = renderWith(<MainShell />);
    await h.listening(event);
    h.emit(event, payload, kind);
    expect(failure()).toHaveTextContent(text);
    expect(failure()).not.toHaveTextContent(/Cmd|System Settings/);
  });

  it("keeps the text that reached no clipboard under the last result", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("paste-error", "ai-processing-result");
    h.emit("transcription-result", "dictated words");
    h.emit("ai-processing-result", "Dictated words.");
    h.emit("paste-error", "Failed to write to clipboard", "paste-failed");
    expect(failure()).toHaveTextContent("Couldn't put the text on the clipboard.");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("Dictated words.");
    expect(screen.getByRole("button", { name: "COPY" })).toBeInTheDocument();
  });

  it("keeps a failed rewrite beside the transcript that was pasted", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("ai-processing-error", "ai-processing-result");
    h.emit("transcription-result", "raw words");
    h.emit("ai-processing-error", "<b>Overloaded</b>\n\n" + "x".repeat(10_000), "rewrite-failed");
    h.emit("ai-processing-result", "raw words");
    expect(failure()).toHaveTextContent("Couldn't polish the text, so the raw transcript was pasted.");
    const detail = screen.getByTestId("failure-detail").textContent!;
    expect(detail.startsWith("Overloaded xxx")).toBe(true);
    expect(Array.from(detail)).toHaveLength(201);
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("raw words");
  });
});

describe("home page: last result", () => {
  it("copies the text and shows COPIED ✓ for 1600 ms, even when the clipboard refuses", async () => {
    renderWith(<MainShell />);
    const writeText = vi.fn().mockRejectedValue(new Error("denied"));
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    showResult("Hello there.");
    vi.useFakeTimers({ shouldAdvanceTime: true });
    fireEvent.click(screen.getByRole("button", { name: "COPY" }));
    expect(writeText).toHaveBeenCalledWith("Hello there.");
    expect(screen.getByRole("button", { name: "COPIED ✓" })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(screen.getByRole("button", { name: "COPIED ✓" })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(screen.getByRole("button", { name: "COPY" })).toBeInTheDocument();
  });

  it("clears with one level of undo, which a new result removes", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("transcription-result");
    vi.spyOn(console, "log").mockImplementation(() => {});
    showResult("line one\n  line two");
    expect(screen.getByTestId("last-result-text").textContent).toBe("line one\n  line two");
    await userEvent.click(screen.getByRole("button", { name: "CLEAR" }));
    expect(screen.queryByText("LAST RESULT")).toBeNull();
    expect(screen.getByText("RESULT CLEARED")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "UNDO CLEAR" }));
    expect(screen.getByTestId("last-result-text").textContent).toBe("line one\n  line two");

    await userEvent.click(screen.getByRole("button", { name: "CLEAR" }));
    h.emit("transcription-result", "newer");
    expect(screen.queryByRole("button", { name: "UNDO CLEAR" })).toBeNull();
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("newer");
  });

  it("shows neither the box nor the cleared bar for an empty transcript", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("transcription-result");
    vi.spyOn(console, "log").mockImplementation(() => {});
    h.emit("transcription-result", "", "nothing-heard");
    expect(screen.queryByText("LAST RESULT")).toBeNull();
    expect(screen.queryByText("RESULT CLEARED")).toBeNull();
  });
});

describe("home page: mode dropdown", () => {
  it("lists the groups in order with the NEW badge and marks the current mode", async () => {
    renderWith(<MainShell />);
    await userEvent.click(modeButton());
    const list = screen.getByRole("listbox");
    const groups = within(list).getAllByRole("group");
    expect(groups.map((g) => g.getAttribute("aria-label"))).toEqual(["Productivity", "Professional", "Creative"]);
    expect(within(groups[0]).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Clean Text",
      "Eloquence",
      "Prompt Builder",
      "Raw Transcript",
    ]);
    expect(within(groups[2]).getByRole("option")).toHaveTextContent("Poetry / BarsNEW");
    expect(within(list).getByRole("option", { selected: true })).toHaveTextContent("Clean Text");
  });

  it("choosing a row, also the shown one, empties the result, sends the mode and closes", async () => {
    const h = renderWith(<MainShell />);
    await h.listening("mode-changed");
    showResult("old");
    await userEvent.click(modeButton());
    await userEvent.click(screen.getByRole("option", { name: "Clean Text" }));
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.queryByText("LAST RESULT")).toBeNull();

    showResult("between");
    await userEvent.click(modeButton());
    await userEvent.click(screen.getByRole("option", { name: "Founder Mode" }));
    expect(modeButton()).toHaveTextContent("Founder Mode");
    await settle(); // the core's mode-changed echo arrives
    expect(h.argsOf("set_current_mode")).toEqual([{ modeId: "clean-text" }, { modeId: "founder-mode" }]);
    expect(modeButton()).toHaveTextContent("Founder Mode");
    expect(screen.queryByText("LAST RESULT")).toBeNull();
  });

  it("closes on a press outside the control", async () => {
    renderWith(<MainShell />);
    await userEvent.click(modeButton());
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByText("TESSARYN"));
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("home page: install location banner", () => {
  it.each([
    ["/Users/a/Downloads/Tessaryn.app/x", "Downloads"],
    ["/Users/a/Desktop/Tessaryn.app/x", "Desktop"],
    ["/Volumes/Tessaryn/Tessaryn.app/x", "a mounted disk image"],
    ["/Volumes/Disk/Downloads/Tessaryn.app/x", "Downloads"],
    ["/opt/tessaryn/tessaryn", "a non-standard location"],
    ["/home/a/downloads/tessaryn", "a non-standard location"],
    ["/media/ada/USB/tessaryn", "a removable disk"],
  ])("names %s as %s", (path, place) => {
    expect(describeInstallPlace(path)).toBe(place);
  });

  it("warns, offers the folder and toggles the steps", async () => {
    const h = renderWith(<MainShell />, { executablePath: "/home/a/Downloads/Tessaryn/tessaryn" });
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Tessaryn is running from Downloads, not its install folder.");
    expect(within(alert).queryByText(/scripts\/install/)).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "HOW TO FIX" }));
    expect(within(alert).getAllByRole("listitem")).toHaveLength(4);
    await userEvent.click(screen.getByRole("button", { name: "HIDE STEPS" }));
    expect(within(alert).queryByRole("listitem")).toBeNull();
    h.backend.failWith("reveal_app_in_finder", "no file manager");
    await userEvent.click(screen.getByRole("button", { name: "SHOW IN FILES" }));
    await settle();
    expect(h.backend.callsOf("reveal_app_in_finder")).toHaveLength(1);
    // No file manager: the path to copy instead.
    expect(within(screen.getByRole("alert")).getByTestId("install-path")).toHaveTextContent("/home/a/Downloads/Tessaryn/tessaryn");
  });

  it.each([
    ["running from Applications", { executablePath: "/home/a/Applications/Tessaryn/tessaryn" }, null],
    ["the status read failing", {}, "get_install_location_status"],
  ])("shows no banner when %s", async (_name, state, failing) => {
    const h = startBackend({ executablePath: "/tmp/x", ...state });
    if (failing) h.backend.failWith(failing, "x");
    render(<MainShell />);
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("home page: update banner", () => {
  const offer = { update: { version: "0.6.0", date: null, body: "Notes" } };

  it("installs the offer and restarts the program", async () => {
    const h = renderWith(<MainShell />, offer);
    expect(await screen.findByText("🎉 Tessaryn 0.6.0 is available")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "INSTALL" }));
    expect(await screen.findByText("Installing… the app will restart itself.")).toBeInTheDocument();
    await waitFor(() => expect(h.backend.state.restarted).toBe(true));
    expect(screen.queryByRole("button", { name: "INSTALL" })).toBeNull();
  });

  it("reports a failed install without a retry", async () => {
    const h = renderWith(<MainShell />, { ...offer, installError: "signature mismatch" });
    await userEvent.click(await screen.findByRole("button", { name: "INSTALL" }));
    expect(await screen.findByText("Update failed. Try Settings → Updates.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "INSTALL" })).toBeNull();
    expect(h.backend.state.restarted).toBe(false);
  });

  it("hides on LATER until the next start, as its tooltip says", async () => {
    const h = renderWith(<MainShell />, offer);
    const later = await screen.findByRole("button", { name: "LATER" });
    expect(later).toHaveAttribute("title", "Hide until next launch");
    await userEvent.click(later);
    expect(screen.queryByText(/is available/)).toBeNull();
    await goToSettingsAndBack();
    await settle();
    expect(screen.queryByText(/is available/)).toBeNull();
    expect(h.backend.callsOf("plugin:updater|check")).toHaveLength(1);
  });

  it("offers nothing from a build without an updater key, and settings say why", async () => {
    const h = renderWith(<MainShell />, { ...offer, updaterConfigured: false });
    await settle();
    expect(screen.queryByText(/is available/)).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(await screen.findByText(/Updates are not set up in this build/)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "CHECK FOR UPDATES" })).toBeNull();
    expect(h.backend.callsOf("plugin:updater|check").length).toBeLessThanOrEqual(1);
  });

  it("shows nothing when there is no update or the check fails", async () => {
    const h = renderWith(<MainShell />);
    await settle();
    expect(screen.queryByText(/is available/)).toBeNull();
    h.backend.state.update = offer.update;
    h.backend.failWith("plugin:updater|check", "offline");
    await goToSettingsAndBack();
    await settle();
    expect(screen.queryByText(/is available/)).toBeNull();
  });
});

describe("home page: API-key dialog", () => {
  async function openDialog(label = "Clean Text") {
    const h = renderWith(<MainShell />);
    await h.listening("anthropic-key-missing", "ai-processing-result");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    h.emit("anthropic-key-missing", label);
    return { h, dialog: screen.getByRole("dialog") };
  }

  it("names the mode and fills LAST RESULT behind it with the raw text", async () => {
    const { h, dialog } = await openDialog();
    expect(within(dialog).getByText("CLEAN TEXT NEEDS A KEY")).toBeInTheDocument();
    expect(dialog).toHaveTextContent("Clean Text uses Anthropic's Claude to polish your transcript.");
    h.emit("ai-processing-result", "the raw text");
    expect(screen.getByTestId("last-result-text")).toHaveTextContent("the raw text");
    h.emit("anthropic-key-missing", "Eloquence");
    expect(within(screen.getByRole("dialog")).getByText("ELOQUENCE NEEDS A KEY")).toBeInTheDocument();
  });

  it("opens the keys page and stays open when that fails", async () => {
    const { h } = await openDialog();
    h.backend.failWith("open_anthropic_keys_page", "no browser");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await userEvent.click(screen.getByRole("button", { name: "GET A FREE ANTHROPIC KEY →" }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to open Anthropic keys page:", "no browser"));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("goes to settings or dismisses", async () => {
    await openDialog();
    await userEvent.click(screen.getByRole("button", { name: "I ALREADY HAVE A KEY · OPEN SETTINGS" }));
    expect(await screen.findByText("SETTINGS")).toBeInTheDocument();
    expect(pageStore.getState().apiKeyMissingFor).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "← BACK" }));
    await screen.findByText("TESSARYN");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("switches to Raw Transcript and empties the result", async () => {
    const { h } = await openDialog("Eloquence");
    h.emit("ai-processing-result", "raw fallback");
    await userEvent.click(screen.getByRole("button", { name: "USE RAW TRANSCRIPT INSTEAD" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(modeButton()).toHaveTextContent("Raw Transcript");
    expect(screen.queryByText("LAST RESULT")).toBeNull();
    await settle();
    expect(h.argsOf("set_current_mode")).toEqual([{ modeId: "raw" }]);
  });

  it("closes with Dismiss", async () => {
    await openDialog();
    await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

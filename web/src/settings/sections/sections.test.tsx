import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { MODEL_BYTES } from "../../testing/mockBackend";
import { settle, startBackend } from "../../testing/harness";
import { classifyUpdateError } from "./classifyUpdateError";
import { CustomDictionarySection } from "./CustomDictionarySection";
import { LocalWhisperSection } from "./LocalWhisperSection";
import { ManagedCloudSection } from "./ManagedCloudSection";
import { UpdatesSection } from "./UpdatesSection";

describe("classifyUpdateError", () => {
  const MOVE = "Install Tessaryn with scripts/install to enable updates.";
  const WRITE = "Tessaryn can't write the update. Make sure it runs from the folder scripts/install puts it in.";
  const REACH = "Couldn't reach tessaryn.app. Check your internet.";
  const SIGNATURE = "Update failed signature check. Try again, or download fresh from tessaryn.app.";
  it.each([
    ["Read-only file system (os error 30)", MOVE],
    ["Permission denied (os error 13)", WRITE],
    ["Operation not permitted", WRITE],
    ["failed to rename: os error 17", WRITE],
    ["error sending request: Connection refused", REACH],
    ["dns error: failed to lookup address", REACH],
    ["operation timed out", REACH],
    ["Failed to fetch", REACH],
    ["signature verification failed", SIGNATURE],
    ["the `url` field was not set on the updater response", "Update check failed: the `url` field was not set on the updater response"],
  ])("%s", (text, message) => {
    expect(classifyUpdateError(text)).toBe(message);
  });
});

describe("Local Whisper section", () => {
  const progress = (bytes_downloaded: number, total_bytes: number, phase = "downloading") => ({ bytes_downloaded, total_bytes, phase });

  it("shows an installed model with its size and path, and switches the engine", async () => {
    const h = startBackend({ modelInstalled: true });
    render(<LocalWhisperSection />);
    expect(await screen.findByText(/Whisper Base \(English\), 141 MB\./)).toBeInTheDocument();
    expect(screen.getByText("/home/user/.local/share/Tessaryn/models/ggml-base.en.bin")).toBeInTheDocument();
    expect(screen.getByText("Off. Cloud OpenAI Whisper API is used.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("switch"));
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "true");
    expect(screen.getByText("On-device. No OpenAI Whisper API calls.")).toBeInTheDocument();
    await settle();
    expect(h.argsOf("set_use_local_whisper")).toEqual([{ enabled: true }]);
  });

  it("flips the switch back and shows the error when the core refuses", async () => {
    const h = startBackend({ modelInstalled: true });
    h.backend.failWith("set_use_local_whisper", "Failed to write use_local_whisper to config");
    render(<LocalWhisperSection />);
    await screen.findByText(/141 MB\./);
    await userEvent.click(screen.getByRole("switch"));
    expect(await screen.findByText("Failed to write use_local_whisper to config")).toBeInTheDocument();
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "false");
  });

  it("downloads with progress, caps the percent at 100, and ends installed", async () => {
    const h = startBackend();
    h.backend.hold("download_whisper_model");
    render(<LocalWhisperSection />);
    expect(await screen.findByText("Install the model below to enable.")).toBeInTheDocument();
    expect(screen.getByRole("switch")).toBeDisabled();
    await h.listening("whisper-model-download-progress");
    await userEvent.click(screen.getByRole("button", { name: "DOWNLOAD MODEL" }));
    expect(screen.getByText("Downloading Whisper Base (English)…")).toBeInTheDocument();
    h.emit("whisper-model-download-progress", progress(0, 0, "starting"));
    expect(screen.getByText("0.0 / 0 MB · 0%")).toBeInTheDocument();
    h.emit("whisper-model-download-progress", progress(73982106, MODEL_BYTES));
    expect(screen.getByText("70.6 / 141 MB · 50%")).toBeInTheDocument();
    h.emit("whisper-model-download-progress", progress(2 * MODEL_BYTES, MODEL_BYTES));
    expect(screen.getByText("282.2 / 141 MB · 100%")).toBeInTheDocument();
    expect(screen.getByRole("progressbar")).toHaveStyle({ width: "100%" });
    h.backend.state.modelInstalled = true;
    h.backend.release("download_whisper_model", { value: null });
    expect(await screen.findByText(/141 MB\./)).toBeInTheDocument();
  });

  it("shows a download already running when the page opens, and ignores a malformed event", async () => {
    const h = startBackend();
    render(<LocalWhisperSection />);
    await h.listening("whisper-model-download-progress");
    h.emit("whisper-model-download-progress", { bytes_downloaded: "lots" });
    h.emit("whisper-model-download-progress", progress(1048576, MODEL_BYTES));
    expect(screen.getByText("1.0 / 141 MB · 1%")).toBeInTheDocument();
    h.backend.state.modelInstalled = true;
    h.emit("whisper-model-download-progress", progress(MODEL_BYTES, MODEL_BYTES, "done"));
    expect(await screen.findByText(/✓ Installed/)).toBeInTheDocument();
  });

  it("shows a failed download's error with the offer to download again", async () => {
    const h = startBackend();
    h.backend.failWith("download_whisper_model", "Model download failed with HTTP 404");
    render(<LocalWhisperSection />);
    await userEvent.click(await screen.findByRole("button", { name: "DOWNLOAD MODEL" }));
    expect(await screen.findByText("Model download failed with HTTP 404")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "DOWNLOAD MODEL" })).toBeInTheDocument();
  });

  it("deleting the model with the engine on leaves the flag on and the switch disabled", async () => {
    const h = startBackend({ modelInstalled: true, useLocalWhisper: true });
    render(<LocalWhisperSection />);
    await screen.findByText("On-device. No OpenAI Whisper API calls.");
    await userEvent.click(screen.getByRole("button", { name: "DELETE MODEL" }));
    expect(await screen.findByText("Install the model below to enable.")).toBeInTheDocument();
    expect(screen.getByRole("switch")).toBeDisabled();
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "true");
    expect(h.argsOf("set_use_local_whisper")).toEqual([]);
    expect(screen.getByRole("button", { name: "DOWNLOAD MODEL" })).toBeInTheDocument();
  });

  it("shows a failed delete's error and keeps the model shown", async () => {
    const h = startBackend({ modelInstalled: true });
    h.backend.failWith("delete_whisper_model", "Failed to remove model at /x");
    render(<LocalWhisperSection />);
    await userEvent.click(await screen.findByRole("button", { name: "DELETE MODEL" }));
    expect(await screen.findByText("Failed to remove model at /x")).toBeInTheDocument();
    expect(screen.getByText(/141 MB\./)).toBeInTheDocument();
  });
});

describe("Custom Dictionary section", () => {
  const chips = () => screen.queryAllByRole("listitem").map((li) => li.firstChild?.textContent);

  it("adds a trimmed term by button or Enter and removes one by its ✕", async () => {
    const h = startBackend({ dictionary: ["Kubernetes"] });
    render(<CustomDictionarySection />);
    await waitFor(() => expect(chips()).toEqual(["Kubernetes"]));
    const input = screen.getByLabelText("New dictionary term");
    await userEvent.type(input, "  Mara Okonkwo  ");
    await userEvent.click(screen.getByRole("button", { name: "ADD" }));
    await waitFor(() => expect(chips()).toEqual(["Kubernetes", "Mara Okonkwo"]));
    expect(input).toHaveValue("");
    await userEvent.type(input, "KDP{Enter}");
    await waitFor(() => expect(chips()).toEqual(["Kubernetes", "Mara Okonkwo", "KDP"]));
    await userEvent.click(screen.getByRole("button", { name: "Remove Mara Okonkwo" }));
    await waitFor(() => expect(chips()).toEqual(["Kubernetes", "KDP"]));
    expect(h.argsOf("add_dictionary_term")).toEqual([{ term: "Mara Okonkwo" }, { term: "KDP" }]);
    expect(h.argsOf("remove_dictionary_term")).toEqual([{ term: "Mara Okonkwo" }]);
  });

  it("empties the input when the core keeps a stored term of another case", async () => {
    startBackend({ dictionary: ["Kubernetes"] });
    render(<CustomDictionarySection />);
    await waitFor(() => expect(chips()).toEqual(["Kubernetes"]));
    await userEvent.type(screen.getByLabelText("New dictionary term"), "kubernetes{Enter}");
    await waitFor(() => expect(screen.getByLabelText("New dictionary term")).toHaveValue(""));
    expect(chips()).toEqual(["Kubernetes"]);
  });

  it("keeps ADD disabled for white space, sends one add at a time, and keeps the input on failure", async () => {
    const h = startBackend();
    render(<CustomDictionarySection />);
    expect(await screen.findByText(/No custom words yet\. "Tessaryn" is always handled automatically\./)).toBeInTheDocument();
    const input = screen.getByLabelText("New dictionary term");
    await userEvent.type(input, "   ");
    expect(screen.getByRole("button", { name: "ADD" })).toBeDisabled();
    await userEvent.clear(input);
    h.backend.hold("add_dictionary_term");
    await userEvent.type(input, "Zed{Enter}{Enter}");
    expect(screen.getByRole("button", { name: "ADD" })).toBeDisabled();
    expect(h.backend.heldCount("add_dictionary_term")).toBe(1);
    h.backend.release("add_dictionary_term", { error: "Failed to write custom_dictionary to config" });
    await waitFor(() => expect(screen.getByRole("button", { name: "ADD" })).toBeEnabled());
    expect(input).toHaveValue("Zed");
    expect(chips()).toEqual([]);
  });

  it("flips the fuzzy switch at once and back when the core refuses", async () => {
    const h = startBackend({ fuzzyEnabled: false });
    render(<CustomDictionarySection />);
    const toggle = screen.getByRole("switch");
    await waitFor(() => expect(toggle).toHaveAttribute("aria-checked", "false"));
    await userEvent.click(toggle);
    expect(toggle).toHaveAttribute("aria-checked", "true");
    await settle();
    expect(h.argsOf("set_dictionary_fuzzy")).toEqual([{ enabled: true }]);
    h.backend.failWith("set_dictionary_fuzzy", "Failed to write dictionary_fuzzy_disabled to config");
    await userEvent.click(toggle);
    await waitFor(() => expect(toggle).toHaveAttribute("aria-checked", "true"));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("Managed Cloud section", () => {
  const account = { accounts: { "ada@example.com": "right-password" } };

  it("keeps the e-mail and password and shows the core's text when sign-in fails", async () => {
    startBackend(account);
    render(<ManagedCloudSection />);
    const signIn = await screen.findByRole("button", { name: "SIGN IN" });
    expect(signIn).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText("Email"), "ada@example.com");
    await userEvent.type(screen.getByPlaceholderText("Password"), "wrong{Enter}");
    expect(await screen.findByText("Sign-in failed: Invalid email or password")).toBeInTheDocument();
    expect(screen.getByPlaceholderText("Email")).toHaveValue("ada@example.com");
    expect(screen.getByPlaceholderText("Password")).toHaveValue("wrong");
  });

  it("signs in, switches the route only after the core agrees, and signs out to the form", async () => {
    const h = startBackend(account);
    h.backend.hold("managed_cloud_sign_in");
    render(<ManagedCloudSection />);
    await userEvent.type(await screen.findByPlaceholderText("Email"), "ada@example.com");
    await userEvent.type(screen.getByPlaceholderText("Password"), "right-password");
    await userEvent.click(screen.getByRole("button", { name: "SIGN IN" }));
    expect(screen.getByRole("button", { name: "SIGNING IN…" })).toBeDisabled();
    h.backend.release("managed_cloud_sign_in");
    expect(await screen.findByText("ada@example.com")).toBeInTheDocument();
    expect(h.argsOf("managed_cloud_sign_in")).toEqual([{ email: "ada@example.com", password: "right-password" }]);
    expect(screen.getByText("On. Modes run through Tessaryn's cloud, no key needed.")).toBeInTheDocument();

    h.backend.hold("set_use_managed_cloud");
    await userEvent.click(screen.getByRole("switch"));
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "true");
    h.backend.release("set_use_managed_cloud");
    h.backend.stopHolding("set_use_managed_cloud");
    await waitFor(() => expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "false"));
    expect(screen.getByText("Off. Your own Anthropic key (BYOK) is used.")).toBeInTheDocument();
    h.backend.failWith("set_use_managed_cloud", "Failed to write use_managed_cloud to config");
    await userEvent.click(screen.getByRole("switch"));
    expect(await screen.findByText("Failed to write use_managed_cloud to config")).toBeInTheDocument();
    expect(screen.getByRole("switch")).toHaveAttribute("aria-checked", "false");

    await userEvent.click(screen.getByRole("button", { name: "SIGN OUT" }));
    expect(await screen.findByPlaceholderText("Email")).toHaveValue("ada@example.com");
    expect(screen.getByPlaceholderText("Password")).toHaveValue("");
  });

  it("stays on Loading… with the error when the status cannot be read", async () => {
    const h = startBackend();
    h.backend.failWith("get_managed_cloud_status", "Could not read account");
    render(<ManagedCloudSection />);
    expect(await screen.findByText("Could not read account")).toBeInTheDocument();
    expect(screen.getByText("Loading…")).toBeInTheDocument();
  });
});

describe("Updates section", () => {
  it("checks, offers the update with its notes, installs and restarts", async () => {
    const h = startBackend({ update: { version: "0.6.0", date: null, body: "• Faster\n• Fixes" } });
    h.backend.hold("plugin:updater|check");
    render(<UpdatesSection />);
    expect(screen.getByText("Click to check for a new version.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "CHECK FOR UPDATES" }));
    expect(screen.getByText("Checking tessaryn.app…")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "CHECK FOR UPDATES" })).toBeDisabled();
    h.backend.release("plugin:updater|check");
    expect(await screen.findByText("🎉 Tessaryn 0.6.0 is available!")).toBeInTheDocument();
    expect(screen.getByText(/• Faster/).textContent).toBe("• Faster\n• Fixes");
    await userEvent.click(screen.getByRole("button", { name: "INSTALL UPDATE" }));
    expect(await screen.findByText("Installing… the app will relaunch.")).toBeInTheDocument();
    await waitFor(() => expect(h.backend.state.restarted).toBe(true));
  });

  it.each([
    ["no update", {}, null, "✓ You're on the latest version."],
    ["a failed check", {}, "error sending request: connection refused", "Couldn't reach tessaryn.app. Check your internet."],
    [
      "a failed install",
      { update: { version: "0.6.0", date: null, body: null }, installError: "signature verification failed" },
      null,
      "Update failed signature check. Try again, or download fresh from tessaryn.app.",
    ],
  ])("shows %s, and can check again", async (name, state, checkError, text) => {
    const h = startBackend(state);
    if (checkError) h.backend.failWith("plugin:updater|check", checkError);
    render(<UpdatesSection />);
    await userEvent.click(screen.getByRole("button", { name: "CHECK FOR UPDATES" }));
    if (name === "a failed install") await userEvent.click(await screen.findByRole("button", { name: "INSTALL UPDATE" }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "CHECK FOR UPDATES" })).toBeEnabled();
  });
});

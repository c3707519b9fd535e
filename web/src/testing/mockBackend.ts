// A stand-in for the native shell and the program's core, speaking the bridge's message format
// (src/shell/README.md). It answers every command the pages use with the core's rules, records
// each call, broadcasts events to every connected page, and can make a command fail or hold its
// answer. It runs in the page (unit tests, a plain browser) or in Node behind a browser driver,
// with one backend shared by several pages as the real program shares its core.
import type {
  DictionaryView,
  DownloadProgress,
  HotkeyConfig,
  HotkeyStatus,
  KeyringNote,
  ManagedCloudStatus,
  ModelStatus,
  ReadinessRow,
  SettingsView,
} from "../types/core";

/** The page end the backend talks to: what window.__TESSARYN_IPC__ offers. */
export interface MockPage {
  resolve(id: number, ok: boolean, value: unknown, kind?: string): void;
  event(name: string, payload: unknown, kind?: string): void;
}

export interface MockCall {
  cmd: string;
  args: Record<string, unknown>;
  /** The page the call came from (its label, for example "main" or "hud"). */
  page: string;
}

export interface UpdateOffer {
  version: string;
  date: string | null;
  body: string | null;
}

export interface MockCoreState {
  version: string;
  hasOnboarded: boolean;
  currentMode: string;
  isRecording: boolean;
  openaiKey: string;
  anthropicKey: string;
  /** What the keyring says of a key the core has no value for ("locked", "no_answer"). */
  openaiKeyring: KeyringNote;
  anthropicKeyring: KeyringNote;
  defaultMode: string;
  hotkey: HotkeyConfig;
  /** What get_hotkey_status answers: heard, unless a test says otherwise. */
  hotkeyStatus: HotkeyStatus;
  useLocalWhisper: boolean;
  modelInstalled: boolean;
  modelPath: string;
  dictionary: string[];
  fuzzyEnabled: boolean;
  account: { email: string; signedIn: boolean; enabled: boolean };
  /** The accounts sign-in accepts: e-mail → password. */
  accounts: Record<string, string>;
  executablePath: string;
  update: UpdateOffer | null;
  /** False for a build without an updater key: no offer, and the pages say so. */
  updaterConfigured: boolean;
  /** The rows of get_system_readiness. */
  readiness: ReadinessRow[];
  /** The error text of download-and-install, or null when it works. */
  installError: string | null;
  /** The error text of a model download that fails after its progress events, or null. */
  downloadError: string | null;
  /** Progress events a model download sends, and the pause between them (ms). */
  downloadSteps: number;
  downloadStepMs: number;
  restarted: boolean;
}

export const MODEL_BYTES = 147964211;

export function defaultCoreState(): MockCoreState {
  return {
    version: "0.5.1",
    hasOnboarded: true,
    currentMode: "clean-text",
    isRecording: false,
    openaiKey: "",
    anthropicKey: "",
    openaiKeyring: "",
    anthropicKeyring: "",
    defaultMode: "clean-text",
    hotkey: { kind: "bare_modifier", key: "right_option" },
    hotkeyStatus: { state: "heard", label: "Right Alt", advice: "" },
    useLocalWhisper: false,
    modelInstalled: false,
    modelPath: "/home/user/.local/share/Tessaryn/models/ggml-base.en.bin",
    dictionary: [],
    fuzzyEnabled: true,
    account: { email: "", signedIn: false, enabled: false },
    accounts: {},
    executablePath: "/home/user/Applications/Tessaryn/tessaryn",
    update: null,
    updaterConfigured: true,
    readiness: [
      { facility: "microphone", title: "Microphone", state: "ready", detail: "Records from Built-in Audio.", fix: "" },
      { facility: "hotkey", title: "Global hotkey", state: "ready", detail: "The X11 key monitor sees the hotkey in every program.", fix: "" },
      { facility: "paste", title: "Paste keystroke", state: "ready", detail: "Ctrl+V is sent with the XTest extension.", fix: "" },
      { facility: "tray", title: "Tray icon", state: "ready", detail: "The panel shows a StatusNotifierItem icon.", fix: "" },
      { facility: "secrets", title: "API key storage", state: "ready", detail: "API keys are kept in the desktop's keyring (Secret Service).", fix: "" },
    ],
    installError: null,
    downloadError: null,
    downloadSteps: 4,
    downloadStepMs: 0,
    restarted: false,
  };
}

/** The masked preview the core shows for a stored key. */
export function apiKeyPreview(key: string): string {
  const bytes = new TextEncoder().encode(key);
  if (bytes.length === 0) return "";
  if (bytes.length <= 8) return "•".repeat(bytes.length);
  const decoder = new TextDecoder();
  return `${decoder.decode(bytes.slice(0, 7))}...${decoder.decode(bytes.slice(-4))}`;
}

// The ASCII-only case folding of the dictionary's term equality.
function sameTerm(a: string, b: string): boolean {
  const fold = (s: string) => s.replace(/[A-Z]/g, (c) => c.toLowerCase());
  return a.length === b.length && fold(a) === fold(b);
}

class CommandError {
  constructor(readonly text: string) {}
}
function fail(text: string): never {
  throw new CommandError(text);
}

function requireArg(cmd: string, args: Record<string, unknown>, name: string, type: "string" | "boolean"): unknown {
  if (!(name in args)) fail(`invalid args \`${name}\` for command \`${cmd}\`: command ${cmd} missing required key ${name}`);
  const value = args[name];
  if (typeof value !== type) fail(`invalid args \`${name}\` for command \`${cmd}\`: invalid type: expected a ${type}`);
  return value;
}

function optionalString(cmd: string, args: Record<string, unknown>, name: string): string | null {
  const value = args[name];
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") fail(`invalid args \`${name}\` for command \`${cmd}\`: invalid type: expected a string`);
  return value;
}

function isHotkey(value: unknown): value is HotkeyConfig {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  if (v.kind === "bare_modifier") return ["right_option", "left_option", "fn", "caps_lock"].includes(v.key as string);
  if (v.kind === "combo") {
    return (
      Array.isArray(v.modifiers) &&
      v.modifiers.every((m) => ["cmd", "option", "ctrl", "shift"].includes(m as string)) &&
      typeof v.key === "string"
    );
  }
  return false;
}

type Answer = { ok: true; value: unknown } | { ok: false; error: string; kind?: string } | { never: true };
type Held = { call: MockCall; finish: (answer?: { value?: unknown; error?: string }) => void };

const GRANTED_PLUGIN_COMMANDS = new Set([
  "plugin:event|listen",
  "plugin:event|unlisten",
  "plugin:app|version",
  "plugin:updater|check",
  "plugin:updater|download_and_install",
  "plugin:updater|configured",
  "plugin:process|restart",
]);

export class MockBackend {
  state: MockCoreState;
  readonly calls: MockCall[] = [];
  /** Commands that fail, with their error text, until cleared. */
  readonly failures = new Map<string, string>();
  /** The kinds those failures name, where they name one. */
  private readonly failureKinds = new Map<string, string>();
  /** Events whose subscription the shell refuses. */
  readonly refusedEvents = new Set<string>();
  /** Commands whose answers wait for release(). */
  private readonly holding = new Set<string>();
  private readonly held: Held[] = [];
  private readonly pages = new Map<string, MockPage>();
  private readonly listenerEvents = new Map<number, { page: string; event: string }>();
  private nextListenerId = 1;
  private nextRid = 1;
  private readonly offers = new Map<number, UpdateOffer>();

  constructor(state: Partial<MockCoreState> = {}) {
    this.state = { ...defaultCoreState(), ...state };
  }

  /** Connects a page; the returned function is that page's postMessage. */
  connect(label: string, page: MockPage): (text: string) => void {
    this.pages.set(label, page);
    return (text: string) => this.receive(label, text);
  }

  disconnect(label: string): void {
    this.pages.delete(label);
    for (const [id, listener] of this.listenerEvents) if (listener.page === label) this.listenerEvents.delete(id);
  }

  /** Broadcasts an event to every connected page, as the shell does (listening or not); a failure names its kind. */
  emit(name: string, payload: unknown = null, kind?: string): void {
    for (const page of this.pages.values()) page.event(name, payload, kind);
  }

  /** The events a page has a live subscription for, in subscription order. */
  listenedEvents(label?: string): string[] {
    return [...this.listenerEvents.values()].filter((l) => !label || l.page === label).map((l) => l.event);
  }

  /** The calls of one command (plugin commands included), oldest first. */
  callsOf(cmd: string): MockCall[] {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  /** Makes every call of a command fail with this text (and kind) until succeed() is called. */
  failWith(cmd: string, error: string, kind?: string): void {
    this.failures.set(cmd, error);
    if (kind === undefined) this.failureKinds.delete(cmd);
    else this.failureKinds.set(cmd, kind);
  }

  succeed(cmd: string): void {
    this.failures.delete(cmd);
    this.failureKinds.delete(cmd);
  }

  /** Holds every later call of a command until stopHolding(); release() answers them one by one. */
  hold(cmd: string): void {
    this.holding.add(cmd);
  }

  /** Answers the oldest held call of a command: with its normal answer, a value, or an error. */
  release(cmd: string, answer?: { value?: unknown; error?: string }): void {
    const index = this.held.findIndex((h) => h.call.cmd === cmd);
    if (index < 0) throw new Error(`no held call of ${cmd}`);
    const [entry] = this.held.splice(index, 1);
    entry.finish(answer);
  }

  heldCount(cmd: string): number {
    return this.held.filter((h) => h.call.cmd === cmd).length;
  }

  stopHolding(cmd: string): void {
    this.holding.delete(cmd);
  }

  private receive(label: string, text: string): void {
    let message: { id?: unknown; cmd?: unknown; args?: unknown };
    try {
      message = JSON.parse(text);
    } catch {
      return; // Not JSON: dropped, as the shell drops it.
    }
    const id = message.id;
    if (typeof id !== "number" || !Number.isInteger(id) || id <= 0) return;
    const page = this.pages.get(label);
    if (!page) return;
    const reply = (ok: boolean, value: unknown, kind?: string) => {
      const copy = value === undefined ? null : JSON.parse(JSON.stringify(value));
      // The shell answers later, from its own loop, never inside postMessage.
      setTimeout(() => this.pages.get(label)?.resolve(id, ok, copy, kind), 0);
    };
    if (typeof message.cmd !== "string" || typeof message.args !== "object" || message.args === null || Array.isArray(message.args)) {
      reply(false, "invalid message");
      return;
    }
    const call: MockCall = { cmd: message.cmd, args: message.args as Record<string, unknown>, page: label };
    this.calls.push(call);
    // A held call released with a value or an error answers that, without running the command.
    const finish = (override?: { value?: unknown; error?: string }) => {
      if (override?.error !== undefined) return reply(false, override.error);
      if (override && "value" in override) return reply(true, override.value);
      const answer = this.answer(call);
      if ("never" in answer) return;
      if (!answer.ok) reply(false, answer.error, answer.kind);
      else Promise.resolve(answer.value).then((v) => reply(true, v), (e) => reply(false, e instanceof CommandError ? e.text : String(e)));
    };
    if (this.holding.has(call.cmd)) this.held.push({ call, finish });
    else finish();
  }

  private answer(call: MockCall): Answer {
    const failure = this.failures.get(call.cmd);
    if (failure !== undefined) return { ok: false, error: failure, kind: this.failureKinds.get(call.cmd) };
    try {
      return this.run(call);
    } catch (error) {
      if (error instanceof CommandError) return { ok: false, error: error.text };
      throw error;
    }
  }

  private run(call: MockCall): Answer {
    const { cmd, args } = call;
    const s = this.state;
    const ok = (value: unknown = null): Answer => ({ ok: true, value });
    if (cmd.startsWith("plugin:")) {
      if (!GRANTED_PLUGIN_COMMANDS.has(cmd)) fail(`Command ${cmd} not allowed by ACL`);
      return this.runPlugin(call);
    }
    switch (cmd) {
      case "get_settings":
        return ok(this.settingsView());
      case "save_settings": {
        const openai = optionalString(cmd, args, "openaiApiKey");
        const anthropic = optionalString(cmd, args, "anthropicApiKey");
        const mode = optionalString(cmd, args, "defaultMode");
        if (openai) [s.openaiKey, s.openaiKeyring] = [openai, ""];
        if (anthropic) [s.anthropicKey, s.anthropicKeyring] = [anthropic, ""];
        if (mode) s.defaultMode = mode;
        return ok();
      }
      case "get_current_mode":
        return ok(s.currentMode);
      case "set_current_mode": {
        const id = requireArg(cmd, args, "modeId", "string") as string;
        s.currentMode = id;
        s.defaultMode = id;
        this.emit("mode-changed", id);
        return ok();
      }
      case "get_hotkey":
        return ok(s.hotkey);
      case "get_hotkey_status":
        return ok(s.hotkeyStatus);
      case "set_hotkey": {
        if (!("newHotkey" in args)) fail("invalid args `newHotkey` for command `set_hotkey`: command set_hotkey missing required key newHotkey");
        if (!isHotkey(args.newHotkey)) fail("invalid args `newHotkey` for command `set_hotkey`: invalid hotkey");
        s.hotkey = args.newHotkey as HotkeyConfig;
        return ok();
      }
      case "get_recording_state":
        return ok(s.isRecording);
      case "get_has_onboarded":
        return ok(s.hasOnboarded);
      case "get_system_readiness":
        return ok(s.readiness);
      case "complete_onboarding":
        s.hasOnboarded = true;
        return ok();
      case "get_use_local_whisper":
        return ok(s.useLocalWhisper);
      case "set_use_local_whisper":
        s.useLocalWhisper = requireArg(cmd, args, "enabled", "boolean") as boolean;
        return ok();
      case "get_install_location_status":
        return ok({ properly_installed: s.executablePath.includes("/Applications/"), current_path: s.executablePath });
      case "reveal_app_in_finder":
      case "open_accessibility_settings":
      case "open_anthropic_keys_page":
        return ok();
      case "get_custom_dictionary":
        return ok(this.dictionaryView());
      case "add_dictionary_term": {
        const term = (requireArg(cmd, args, "term", "string") as string).trim();
        if (!term) fail("Term is empty");
        if (!s.dictionary.some((t) => sameTerm(t, term))) s.dictionary = [...s.dictionary, term];
        return ok(this.dictionaryView());
      }
      case "remove_dictionary_term": {
        const term = requireArg(cmd, args, "term", "string") as string;
        s.dictionary = s.dictionary.filter((t) => !sameTerm(t, term));
        return ok(this.dictionaryView());
      }
      case "set_dictionary_fuzzy":
        s.fuzzyEnabled = requireArg(cmd, args, "enabled", "boolean") as boolean;
        return ok();
      case "get_managed_cloud_status":
        return ok(this.cloudStatus());
      case "managed_cloud_sign_in": {
        const email = requireArg(cmd, args, "email", "string") as string;
        const password = requireArg(cmd, args, "password", "string") as string;
        if (s.accounts[email] !== password) fail("Sign-in failed: Invalid email or password");
        s.account = { email, signedIn: true, enabled: true };
        return ok(this.cloudStatus());
      }
      case "managed_cloud_sign_out":
        s.account = { email: "", signedIn: false, enabled: false };
        return ok(this.cloudStatus());
      case "set_use_managed_cloud":
        s.account = { ...s.account, enabled: requireArg(cmd, args, "enabled", "boolean") as boolean };
        return ok();
      case "get_whisper_model_status":
        return ok(this.modelStatus());
      case "download_whisper_model":
        return ok(this.download());
      case "delete_whisper_model":
        s.modelInstalled = false;
        return ok();
      default:
        fail(`Command ${cmd} not found`);
    }
  }

  private runPlugin(call: MockCall): Answer {
    const { cmd, args } = call;
    switch (cmd) {
      case "plugin:event|listen": {
        const event = args.event;
        if (typeof event !== "string") fail("invalid args `event` for command `listen`");
        if (this.refusedEvents.has(event)) fail("Command plugin:event|listen not allowed by ACL");
        const id = this.nextListenerId++;
        this.listenerEvents.set(id, { page: call.page, event });
        return { ok: true, value: id };
      }
      case "plugin:event|unlisten":
        this.listenerEvents.delete(args.eventId as number);
        return { ok: true, value: null };
      case "plugin:app|version":
        return { ok: true, value: this.state.version };
      case "plugin:updater|configured":
        return { ok: true, value: this.state.updaterConfigured };
      case "plugin:updater|check": {
        const offer = this.state.updaterConfigured ? this.state.update : null;
        if (!offer) return { ok: true, value: null };
        const rid = this.nextRid++;
        this.offers.set(rid, offer);
        return {
          ok: true,
          value: { rid, version: offer.version, currentVersion: this.state.version, date: offer.date, body: offer.body, available: true },
        };
      }
      case "plugin:updater|download_and_install":
        if (!this.offers.has(args.rid as number)) fail("resource id not found");
        if (this.state.installError !== null) fail(this.state.installError);
        return { ok: true, value: null };
      case "plugin:process|restart":
        this.state.restarted = true;
        return { never: true };
      default:
        fail(`Command ${cmd} not found`);
    }
  }

  private settingsView(): SettingsView {
    const s = this.state;
    return {
      // A key in the locked keyring is set: only its preview cannot be shown.
      openai_api_key_set: s.openaiKey !== "" || s.openaiKeyring === "locked",
      openai_api_key_preview: apiKeyPreview(s.openaiKey),
      anthropic_api_key_set: s.anthropicKey !== "" || s.anthropicKeyring === "locked",
      anthropic_api_key_preview: apiKeyPreview(s.anthropicKey),
      default_mode: s.defaultMode,
      openai_api_key_keyring: s.openaiKeyring,
      anthropic_api_key_keyring: s.anthropicKeyring,
    };
  }

  private dictionaryView(): DictionaryView {
    return { terms: [...this.state.dictionary], fuzzy_enabled: this.state.fuzzyEnabled };
  }

  private cloudStatus(): ManagedCloudStatus {
    const a = this.state.account;
    return { signed_in: a.signedIn, email: a.email, enabled: a.enabled };
  }

  private modelStatus(): ModelStatus {
    const s = this.state;
    return {
      installed: s.modelInstalled,
      path: s.modelPath,
      size_bytes: s.modelInstalled ? MODEL_BYTES : 0,
      display_name: "Whisper Base (English)",
      expected_bytes: MODEL_BYTES,
    };
  }

  // The model download: a "starting" event, then "downloading" steps, then "done"; the command
  // answers once the file is in place.
  private async download(): Promise<null> {
    const progress = (bytes: number, phase: DownloadProgress["phase"]) =>
      this.emit("whisper-model-download-progress", { bytes_downloaded: bytes, total_bytes: MODEL_BYTES, phase });
    const pause = () => new Promise((r) => setTimeout(r, this.state.downloadStepMs));
    progress(0, "starting");
    const steps = Math.max(1, this.state.downloadSteps);
    for (let step = 1; step <= steps; step++) {
      await pause();
      progress(Math.round((MODEL_BYTES * step) / steps), "downloading");
    }
    if (this.state.downloadError !== null) throw new CommandError(this.state.downloadError);
    this.state.modelInstalled = true;
    progress(MODEL_BYTES, "done");
    return null;
  }
}

/**
 * Installs a backend as the bridge of this window: window.webkit.messageHandlers.tessaryn posts
 * to it, and it answers through window.__TESSARYN_IPC__, as the native shell does.
 */
export function installMockBackend(backend: MockBackend, label = "main", target: Window = window): MockBackend {
  const page: MockPage = {
    resolve: (id, ok, value, kind) => target.__TESSARYN_IPC__?.resolve(id, ok, value, kind),
    event: (name, payload, kind) => target.__TESSARYN_IPC__?.event(name, payload, kind),
  };
  const postMessage = backend.connect(label, page);
  target.webkit = { messageHandlers: { tessaryn: { postMessage } } };
  return backend;
}

/** Removes the bridge again: the page then behaves as when opened outside the program. */
export function removeMockBackend(backend: MockBackend, label = "main", target: Window = window): void {
  backend.disconnect(label);
  delete target.webkit;
}

// Shapes of the core's command results and event payloads (result keys are snake_case).

export type BareModifierKey = "right_option" | "left_option" | "fn" | "caps_lock";
export type ComboModifier = "cmd" | "option" | "ctrl" | "shift";

export type HotkeyConfig =
  | { kind: "bare_modifier"; key: BareModifierKey }
  | { kind: "combo"; modifiers: ComboModifier[]; key: string };

/** What the keyring did with a key the core has no value for: "" when there is nothing to say. */
export type KeyringNote = "" | "locked" | "no_answer" | "unreadable";

export interface SettingsView {
  openai_api_key_set: boolean;
  openai_api_key_preview: string;
  anthropic_api_key_set: boolean;
  anthropic_api_key_preview: string;
  default_mode: string;
  openai_api_key_keyring: KeyringNote;
  anthropic_api_key_keyring: KeyringNote;
}

export interface InstallLocationStatus {
  properly_installed: boolean;
  current_path: string;
}

export interface ModelStatus {
  installed: boolean;
  path: string;
  size_bytes: number;
  display_name: string;
  expected_bytes: number;
}

export interface ManagedCloudStatus {
  signed_in: boolean;
  email: string;
  enabled: boolean;
}

export interface DictionaryView {
  terms: string[];
  fuzzy_enabled: boolean;
}

export interface DownloadProgress {
  bytes_downloaded: number;
  total_bytes: number;
  phase: "starting" | "downloading" | "done";
}

/** One facility of the readiness check: what was found and, unless ready, how to fix it. */
export interface ReadinessRow {
  facility: string;
  title: string;
  state: "ready" | "limited" | "missing";
  detail: string;
  fix: string;
}

/** Whether the running program hears the saved hotkey, and what to do when it does not. */
export interface HotkeyStatus {
  state: "heard" | "asking" | "not_heard";
  /** The hotkey as the core names it. */
  label: string;
  /** Unless heard: what to do instead (or, while asking, what is going on). */
  advice: string;
}

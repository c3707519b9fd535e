// The program's commands as the pages call them. Each answer is checked against its expected
// shape: an answer of another shape counts as a failed call, so no page acts on it.
import { invoke } from "../shell";
import type {
  DictionaryView,
  HotkeyConfig,
  HotkeyStatus,
  InstallLocationStatus,
  ManagedCloudStatus,
  ModelStatus,
  ReadinessRow,
  SettingsView,
} from "../types/core";
import {
  isBoolean,
  isDictionaryView,
  isHotkeyConfig,
  isHotkeyStatus,
  isInstallLocationStatus,
  isManagedCloudStatus,
  isModelStatus,
  isReadinessRows,
  isSettingsView,
  isString,
} from "../types/guards";

async function call<T>(cmd: string, args: Record<string, unknown>, accept: (v: unknown) => v is T): Promise<T> {
  const answer = await invoke<unknown>(cmd, args);
  if (!accept(answer)) throw `Unexpected answer from ${cmd}: ${JSON.stringify(answer)}`;
  return answer;
}

const isAnything = (_v: unknown): _v is unknown => true;
async function run(cmd: string, args: Record<string, unknown> = {}): Promise<void> {
  await call(cmd, args, isAnything);
}

export const commands = {
  getHasOnboarded: () => call<boolean>("get_has_onboarded", {}, isBoolean),
  completeOnboarding: () => run("complete_onboarding"),
  getCurrentMode: () => call<string>("get_current_mode", {}, isString),
  setCurrentMode: (modeId: string) => run("set_current_mode", { modeId }),
  getRecordingState: () => call<boolean>("get_recording_state", {}, isBoolean),
  getHotkey: () => call<HotkeyConfig>("get_hotkey", {}, isHotkeyConfig),
  setHotkey: (newHotkey: HotkeyConfig) => run("set_hotkey", { newHotkey }),
  getHotkeyStatus: () => call<HotkeyStatus>("get_hotkey_status", {}, isHotkeyStatus),
  getInstallLocationStatus: () =>
    call<InstallLocationStatus>("get_install_location_status", {}, isInstallLocationStatus),
  revealInstallFolder: () => run("reveal_app_in_finder"),
  openAnthropicKeysPage: () => run("open_anthropic_keys_page"),
  openAccessibilitySettings: () => run("open_accessibility_settings"),
  getSettings: () => call<SettingsView>("get_settings", {}, isSettingsView),
  saveSettings: (openaiApiKey: string | null, anthropicApiKey: string | null, defaultMode: string) =>
    run("save_settings", { openaiApiKey, anthropicApiKey, defaultMode }),
  getUseLocalWhisper: () => call<boolean>("get_use_local_whisper", {}, isBoolean),
  setUseLocalWhisper: (enabled: boolean) => run("set_use_local_whisper", { enabled }),
  getWhisperModelStatus: () => call<ModelStatus>("get_whisper_model_status", {}, isModelStatus),
  downloadWhisperModel: () => run("download_whisper_model"),
  deleteWhisperModel: () => run("delete_whisper_model"),
  getCustomDictionary: () => call<DictionaryView>("get_custom_dictionary", {}, isDictionaryView),
  addDictionaryTerm: (term: string) => call<DictionaryView>("add_dictionary_term", { term }, isDictionaryView),
  removeDictionaryTerm: (term: string) =>
    call<DictionaryView>("remove_dictionary_term", { term }, isDictionaryView),
  setDictionaryFuzzy: (enabled: boolean) => run("set_dictionary_fuzzy", { enabled }),
  getManagedCloudStatus: () => call<ManagedCloudStatus>("get_managed_cloud_status", {}, isManagedCloudStatus),
  managedCloudSignIn: (email: string, password: string) =>
    call<ManagedCloudStatus>("managed_cloud_sign_in", { email, password }, isManagedCloudStatus),
  managedCloudSignOut: () => call<ManagedCloudStatus>("managed_cloud_sign_out", {}, isManagedCloudStatus),
  setUseManagedCloud: (enabled: boolean) => run("set_use_managed_cloud", { enabled }),
  getSystemReadiness: () => call<ReadinessRow[]>("get_system_readiness", {}, isReadinessRows),
};

// Checks for values that come from the core: a page acts only on values of the expected shape.
import type {
  BareModifierKey,
  ComboModifier,
  DictionaryView,
  DownloadProgress,
  HotkeyConfig,
  HotkeyStatus,
  InstallLocationStatus,
  ManagedCloudStatus,
  ModelStatus,
  ReadinessRow,
  KeyringNote,
  SettingsView,
} from "./core";

type Guard<T> = (value: unknown) => value is T;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0;
}

export const isBoolean: Guard<boolean> = (value): value is boolean => typeof value === "boolean";
export const isString: Guard<string> = (value): value is string => typeof value === "string";

const BARE_KEYS: readonly string[] = ["right_option", "left_option", "fn", "caps_lock"];
const COMBO_MODIFIERS: readonly string[] = ["cmd", "option", "ctrl", "shift"];

export const isBareModifierKey: Guard<BareModifierKey> = (v): v is BareModifierKey =>
  typeof v === "string" && BARE_KEYS.includes(v);
export const isComboModifier: Guard<ComboModifier> = (v): v is ComboModifier =>
  typeof v === "string" && COMBO_MODIFIERS.includes(v);

export const isHotkeyConfig: Guard<HotkeyConfig> = (v): v is HotkeyConfig => {
  if (!isObject(v)) return false;
  if (v.kind === "bare_modifier") return isBareModifierKey(v.key);
  if (v.kind === "combo") {
    return Array.isArray(v.modifiers) && v.modifiers.every(isComboModifier) && typeof v.key === "string";
  }
  return false;
};

export const isHotkeyStatus: Guard<HotkeyStatus> = (v): v is HotkeyStatus =>
  isObject(v) && ["heard", "asking", "not_heard"].includes(v.state as string) && isString(v.label) && isString(v.advice);

const KEYRING_NOTES: readonly unknown[] = ["", "locked", "no_answer", "unreadable"];
const isKeyringNote = (v: unknown): v is KeyringNote => KEYRING_NOTES.includes(v);

export const isSettingsView: Guard<SettingsView> = (v): v is SettingsView =>
  isObject(v) &&
  isBoolean(v.openai_api_key_set) &&
  isString(v.openai_api_key_preview) &&
  isBoolean(v.anthropic_api_key_set) &&
  isString(v.anthropic_api_key_preview) &&
  isString(v.default_mode) &&
  isKeyringNote(v.openai_api_key_keyring) &&
  isKeyringNote(v.anthropic_api_key_keyring);

export const isInstallLocationStatus: Guard<InstallLocationStatus> = (v): v is InstallLocationStatus =>
  isObject(v) && isBoolean(v.properly_installed) && isString(v.current_path);

export const isModelStatus: Guard<ModelStatus> = (v): v is ModelStatus =>
  isObject(v) &&
  isBoolean(v.installed) &&
  isString(v.path) &&
  isCount(v.size_bytes) &&
  isString(v.display_name) &&
  isCount(v.expected_bytes);

export const isManagedCloudStatus: Guard<ManagedCloudStatus> = (v): v is ManagedCloudStatus =>
  isObject(v) && isBoolean(v.signed_in) && isString(v.email) && isBoolean(v.enabled);

export const isDictionaryView: Guard<DictionaryView> = (v): v is DictionaryView =>
  isObject(v) && Array.isArray(v.terms) && v.terms.every(isString) && isBoolean(v.fuzzy_enabled);

export const isDownloadProgress: Guard<DownloadProgress> = (v): v is DownloadProgress =>
  isObject(v) &&
  isCount(v.bytes_downloaded) &&
  isCount(v.total_bytes) &&
  (v.phase === "starting" || v.phase === "downloading" || v.phase === "done");

export const isReadinessRows: Guard<ReadinessRow[]> = (v): v is ReadinessRow[] =>
  Array.isArray(v) &&
  v.every(
    (row) =>
      isObject(row) &&
      isString(row.facility) &&
      isString(row.title) &&
      (row.state === "ready" || row.state === "limited" || row.state === "missing") &&
      isString(row.detail) &&
      isString(row.fix),
  );

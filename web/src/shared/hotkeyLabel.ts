import type { BareModifierKey, ComboModifier, HotkeyConfig } from "../types/core";

// The one table of key names the pages show: the words the Linux desktop prints on its keys.
// The stored values (right_option, cmd, …) stay as they are; only what a person reads changes.

export const BARE_KEY_LABELS: Record<BareModifierKey, string> = {
  right_option: "Right Alt",
  left_option: "Left Alt",
  fn: "Fn",
  caps_lock: "Caps Lock",
};

export const COMBO_MODIFIER_NAMES: Record<ComboModifier, string> = {
  cmd: "Super",
  option: "Alt",
  ctrl: "Ctrl",
  shift: "Shift",
};

/** Display order of the single keys and of the modifiers in the editor. */
export const BARE_KEYS: readonly BareModifierKey[] = ["right_option", "left_option", "fn", "caps_lock"];
export const COMBO_MODIFIERS: readonly ComboModifier[] = ["cmd", "option", "ctrl", "shift"];

/**
 * The display text of a hotkey: "Loading…" before it is known, the key's name for a single
 * modifier key, and the modifiers in stored order then the key, joined by "+" as the desktop
 * writes shortcuts:
 *
 *   hotkeyLabel({ kind: "combo", modifiers: ["ctrl", "shift"], key: "R" }) === "Ctrl+Shift+R"
 */
export function hotkeyLabel(hotkey: HotkeyConfig | null | undefined): string {
  if (!hotkey) return "Loading…";
  if (hotkey.kind === "bare_modifier") return BARE_KEY_LABELS[hotkey.key] ?? String(hotkey.key);
  return [...hotkey.modifiers.map((m) => COMBO_MODIFIER_NAMES[m] ?? String(m)), hotkey.key].join("+");
}

import type { BareModifierKey, ComboModifier, HotkeyConfig } from "../types/core";

export const BARE_KEY_LABELS: Record<BareModifierKey, string> = {
  right_option: "Right Option",
  left_option: "Left Option",
  fn: "Fn",
  caps_lock: "Caps Lock",
};

export const COMBO_MODIFIER_SYMBOLS: Record<ComboModifier, string> = {
  cmd: "⌘",
  option: "⌥",
  ctrl: "⌃",
  shift: "⇧",
};

/**
 * The display text of a hotkey: "Loading…" before it is known, the key's label for a single
 * modifier key, and the symbols of the modifiers in stored order then the key, joined by " + ":
 *
 *   hotkeyLabel({ kind: "combo", modifiers: ["cmd", "option"], key: "V" }) === "⌘ + ⌥ + V"
 */
export function hotkeyLabel(hotkey: HotkeyConfig | null | undefined): string {
  if (!hotkey) return "Loading…";
  if (hotkey.kind === "bare_modifier") return BARE_KEY_LABELS[hotkey.key] ?? String(hotkey.key);
  return [...hotkey.modifiers.map((m) => COMBO_MODIFIER_SYMBOLS[m] ?? String(m)), hotkey.key].join(" + ");
}

// The hotkey editor's tables and state: both kinds keep their choices while the page is open.
import { errorKind, errorText } from "../../shell";
import { plainShortText } from "../../shared/dictationFailure";
import { failureWords } from "../../shared/failureWords";
import { BARE_KEYS, BARE_KEY_LABELS, COMBO_MODIFIERS, COMBO_MODIFIER_NAMES } from "../../shared/hotkeyLabel";
import type { BareModifierKey, ComboModifier, HotkeyConfig } from "../../types/core";

export const BARE_KEY_OPTIONS: ReadonlyArray<[BareModifierKey, string]> = BARE_KEYS.map((key) => [key, BARE_KEY_LABELS[key]]);

export const COMBO_MODIFIER_LABELS: ReadonlyArray<[ComboModifier, string]> = COMBO_MODIFIERS.map((m) => [
  m,
  COMBO_MODIFIER_NAMES[m],
]);

/** "V" first, then A to Z without V, then three named keys: 29 entries. */
export const COMBO_KEYS: readonly string[] = [
  "V",
  ..."ABCDEFGHIJKLMNOPQRSTUWXYZ".split(""),
  "Space",
  "Enter",
  "Tab",
];

export const NO_MODIFIER_ERROR = "Pick at least one modifier (Super, Alt, Ctrl, or Shift).";

export interface EditorState {
  kind: HotkeyConfig["kind"];
  bareKey: BareModifierKey;
  modifiers: ComboModifier[];
  key: string;
}

export const INITIAL_EDITOR: EditorState = {
  kind: "bare_modifier",
  bareKey: "right_option",
  modifiers: ["cmd", "option"],
  key: "V",
};

/** The editor opened on a stored hotkey; the other kind keeps its defaults. */
export function editorFromHotkey(editor: EditorState, hotkey: HotkeyConfig): EditorState {
  if (hotkey.kind === "bare_modifier") return { ...editor, kind: "bare_modifier", bareKey: hotkey.key };
  return { ...editor, kind: "combo", modifiers: [...hotkey.modifiers], key: hotkey.key };
}

/** Switching a modifier on appends it, so the list keeps the order of choosing. */
export function toggleModifier(modifiers: ComboModifier[], modifier: ComboModifier): ComboModifier[] {
  return modifiers.includes(modifier) ? modifiers.filter((m) => m !== modifier) : [...modifiers, modifier];
}

/** The hotkey APPLY sends, or the error to show instead. */
export function hotkeyFromEditor(editor: EditorState): { hotkey: HotkeyConfig } | { error: string } {
  if (editor.kind === "bare_modifier") return { hotkey: { kind: "bare_modifier", key: editor.bareKey } };
  if (editor.modifiers.length === 0) return { error: NO_MODIFIER_ERROR };
  return { hotkey: { kind: "combo", modifiers: [...editor.modifiers], key: editor.key } };
}

/**
 * The hotkey error box's text for a failed set_hotkey. The core's texts name another
 * desktop's settings and key names: a refusal of a known kind is said in this desktop's words.
 */
export function hotkeyErrorText(error: unknown): string {
  return failureWords(errorKind(error))?.message ?? plainShortText(errorText(error));
}

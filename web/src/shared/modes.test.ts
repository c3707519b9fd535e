import { describe, expect, it } from "vitest";
import { MODE_GROUPS, MODE_IDS, MODE_LABELS, NEW_MODES, isKnownModeId } from "./modes";
import { hotkeyLabel } from "./hotkeyLabel";

describe("mode table", () => {
  it("puts every one of the 12 ids in exactly one dropdown group", () => {
    const grouped = MODE_GROUPS.flatMap((g) => g.ids);
    expect(MODE_IDS).toHaveLength(12);
    expect([...grouped].sort()).toEqual([...MODE_IDS].sort());
    expect(MODE_GROUPS.map((g) => g.name)).toEqual(["Productivity", "Professional", "Creative"]);
    expect([...NEW_MODES]).toEqual(["poetry-bars"]);
    expect(MODE_LABELS["kdp-description"]).toBe("Book Description");
  });

  it.each([
    ["raw", true],
    ["poetry-bars", true],
    ["", false],
    ["Raw", false],
    ["toString", false],
    [null, false],
    [3, false],
  ])("knows %j: %s", (value, known) => {
    expect(isKnownModeId(value)).toBe(known);
  });
});

describe("hotkeyLabel", () => {
  it.each([
    [null, "Loading…"],
    [{ kind: "bare_modifier", key: "right_option" }, "Right Alt"],
    [{ kind: "bare_modifier", key: "caps_lock" }, "Caps Lock"],
    [{ kind: "combo", modifiers: ["cmd", "option"], key: "V" }, "Super+Alt+V"],
    [{ kind: "combo", modifiers: ["shift", "cmd"], key: "Space" }, "Shift+Super+Space"],
    [{ kind: "combo", modifiers: ["ctrl"], key: "Tab" }, "Ctrl+Tab"],
  ] as const)("%j reads %s", (hotkey, text) => {
    expect(hotkeyLabel(hotkey as never)).toBe(text);
  });
});

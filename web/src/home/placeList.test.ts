import { describe, expect, it } from "vitest";
import { placeList } from "./placeList";

describe("placing the open mode list", () => {
  it.each([
    // button top, bottom, window height, list height → upward, max height
    ["room below", 200, 240, 780, 520, false, 380],
    ["short list fits below", 420, 460, 600, 100, false, 126],
    ["too little below, more above", 410, 450, 600, 520, true, 380],
    ["little room either way: the larger side", 150, 190, 330, 520, true, 136],
    ["more below than above", 60, 100, 400, 520, false, 286],
    ["no room at all", 0, 40, 40, 520, false, 0],
  ])("%s", (_name, top, bottom, height, list, upward, maxHeight) => {
    expect(placeList(top, bottom, height, list)).toEqual({ upward, maxHeight });
  });
});

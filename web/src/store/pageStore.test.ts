import { describe, expect, it, vi } from "vitest";
import { pageStore } from "./pageStore";
import { settle, startBackend } from "../testing/harness";

const store = () => pageStore.getState();

describe("pageStore", () => {
  it("setMode shows the mode at once, drops result and undo, and sends set_current_mode", async () => {
    const { argsOf } = startBackend();
    store().setLastTranscription("first");
    store().clearLastResult();
    store().setLastTranscription("second");
    store().setMode("clean-text"); // the mode already shown counts too
    expect(store()).toMatchObject({ currentMode: "clean-text", lastTranscription: null, lastCleared: null });
    store().setMode("raw");
    expect(store().currentMode).toBe("raw");
    await settle();
    expect(argsOf("set_current_mode")).toEqual([{ modeId: "clean-text" }, { modeId: "raw" }]);
  });

  it("keeps a chosen mode shown when set_current_mode fails, and logs it", async () => {
    const { backend } = startBackend();
    backend.failWith("set_current_mode", "disk full");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    store().setMode("eloquence");
    await settle();
    expect(store().currentMode).toBe("eloquence");
    expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to sync mode to backend:", "disk full");
  });

  it("setModeFromBackend changes only the mode", () => {
    store().setLastTranscription("kept");
    store().setModeFromBackend("raw");
    expect(store()).toMatchObject({ currentMode: "raw", lastTranscription: "kept" });
  });

  it("holds exactly one cleared result, dropped by a new result", () => {
    store().setLastTranscription("one");
    store().clearLastResult();
    expect(store()).toMatchObject({ lastTranscription: null, lastCleared: "one" });
    store().clearLastResult(); // nothing shown: the held result stays
    expect(store().lastCleared).toBe("one");
    store().undoClearResult();
    expect(store()).toMatchObject({ lastTranscription: "one", lastCleared: null });

    store().clearLastResult();
    store().setLastTranscription("two");
    expect(store()).toMatchObject({ lastTranscription: "two", lastCleared: null });
    store().setLastTranscription("three");
    store().clearLastResult();
    expect(store().lastCleared).toBe("three");
  });

  it.each([
    ["a known id", "raw", "raw", false],
    ["an id outside the table", "dictation-x", "clean-text", false],
    ["an empty id", "", "clean-text", false],
    ["an answer of the wrong type", 7, "clean-text", true],
  ])("loadModeFromBackend with %s", async (_name, answer, shown, logged) => {
    const { backend } = startBackend();
    backend.state.currentMode = answer as string;
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await store().loadModeFromBackend();
    expect(store().currentMode).toBe(shown);
    expect(error.mock.calls.some((c) => c[0] === "[Tessaryn] Failed to load mode from backend:")).toBe(logged);
  });

  it("loadModeFromBackend logs a failure and keeps clean-text", async () => {
    startBackend().backend.failWith("get_current_mode", "boom");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await store().loadModeFromBackend();
    expect(store().currentMode).toBe("clean-text");
    expect(error).toHaveBeenCalledWith("[Tessaryn] Failed to load mode from backend:", "boom");
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { BRIDGE_UNAVAILABLE, CommandRefusal, check, errorKind, errorText, getVersion, invoke, listen, relaunch } from "./index";
import { startBackend } from "../testing/harness";

// A hand-driven shell end: records the posted texts, answers through window.__TESSARYN_IPC__.
function fakeShell() {
  const posted: Array<{ id: number; cmd: string; args: Record<string, unknown> }> = [];
  window.webkit = { messageHandlers: { tessaryn: { postMessage: (text: string) => posted.push(JSON.parse(text)) } } };
  const ipc = () => window.__TESSARYN_IPC__!;
  return {
    posted,
    resolve: (id: number, ok: boolean, value: unknown, kind?: unknown) => ipc().resolve(id, ok, value, kind),
    ipc,
  };
}

describe("page-side bridge", () => {
  afterEach(() => {
    delete window.webkit;
  });

  it("posts {id, cmd, args} as JSON text and settles each call by its id, once", async () => {
    const shell = fakeShell();
    const first = invoke("set_current_mode", { modeId: "raw" });
    const second = invoke("get_hotkey");
    expect(shell.posted).toEqual([
      { id: expect.any(Number), cmd: "set_current_mode", args: { modeId: "raw" } },
      { id: expect.any(Number), cmd: "get_hotkey", args: {} },
    ]);
    const [a, b] = shell.posted;
    expect(b.id).toBeGreaterThan(a.id);
    expect(a.id).toBeGreaterThan(0);

    shell.resolve(b.id, false, "Command get_hotkey not found");
    shell.resolve(a.id, true, null);
    shell.resolve(a.id, false, "late second answer"); // ignored
    shell.resolve(9999, true, "unknown id"); // ignored
    await expect(first).resolves.toBeNull();
    await expect(second).rejects.toBe("Command get_hotkey not found");
  });

  it("carries the kind of a refusal and of a failure event beside the text", async () => {
    const shell = fakeShell();
    const refused = invoke("set_hotkey", { newHotkey: null }).catch((e: unknown) => e);
    const plain = invoke("set_hotkey", { newHotkey: null }).catch((e: unknown) => e);
    const [first, second] = shell.posted;
    shell.resolve(first.id, false, "Failed to register combo hotkey: taken", "shortcut-taken");
    shell.resolve(second.id, false, "Failed to persist hotkey: disk full", "");
    const error = await refused;
    expect(error).toBeInstanceOf(CommandRefusal);
    expect([errorText(error), errorKind(error)]).toEqual(["Failed to register combo hotkey: taken", "shortcut-taken"]);
    // Without a kind the refusal stays the bare text it always was.
    expect(await plain).toBe("Failed to persist hotkey: disk full");
    expect(errorKind(await plain)).toBeNull();

    const seen: unknown[] = [];
    const subscribing = listen("paste-error", (e) => seen.push([e.payload, e.kind]));
    shell.resolve(shell.posted[2].id, true, 7);
    await subscribing;
    shell.ipc().event("paste-error", "Failed to write to clipboard", "paste-failed");
    shell.ipc().event("paste-error", "no kind");
    shell.ipc().event("paste-error", "odd kind", 12);
    expect(seen).toEqual([
      ["Failed to write to clipboard", "paste-failed"],
      ["no kind", null],
      ["odd kind", null],
    ]);
  });

  it("rejects every call with 'bridge unavailable' outside the program", async () => {
    delete window.webkit;
    await expect(invoke("get_settings")).rejects.toBe(BRIDGE_UNAVAILABLE);
    await expect(listen("open-settings", () => {})).rejects.toBe(BRIDGE_UNAVAILABLE);
    await expect(getVersion()).rejects.toBe(BRIDGE_UNAVAILABLE);
    await expect(check()).rejects.toBe(BRIDGE_UNAVAILABLE);
  });

  it("subscribes for any target, delivers only its event's payloads, and unsubscribes", async () => {
    const shell = fakeShell();
    const seen: unknown[] = [];
    const subscribing = listen("mode-changed", (e) => seen.push([e.event, e.id, e.payload]));
    const request = shell.posted[0];
    expect(request.cmd).toBe("plugin:event|listen");
    expect(request.args).toEqual({ event: "mode-changed", target: { kind: "Any" }, handler: expect.any(Number) });
    expect(Number.isInteger(request.args.handler)).toBe(true);
    shell.resolve(request.id, true, 41);
    const unlisten = await subscribing;

    shell.ipc().event("mode-changed", "raw");
    shell.ipc().event("recording-state-changed", true);
    shell.ipc().event("mode-changed", undefined);
    expect(seen).toEqual([
      ["mode-changed", 41, "raw"],
      ["mode-changed", 41, null],
    ]);

    unlisten();
    unlisten(); // a second call sends nothing more
    expect(shell.posted.slice(1).map((p) => [p.cmd, p.args])).toEqual([
      ["plugin:event|unlisten", { event: "mode-changed", eventId: 41 }],
    ]);
    shell.ipc().event("mode-changed", "eloquence");
    expect(seen).toHaveLength(2);
  });

  it("leaves a refused subscription unhandled and keeps delivering to a handler after another throws", async () => {
    const backend = startBackend().backend;
    backend.refusedEvents.add("paste-error");
    const refusedHandler = vi.fn();
    await expect(listen("paste-error", refusedHandler)).rejects.toMatch("not allowed by ACL");

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const good = vi.fn();
    await listen("paste-fallback", () => {
      throw new Error("boom");
    });
    await listen("paste-fallback", good);
    backend.emit("paste-error", "x");
    backend.emit("paste-fallback", "y");
    expect(refusedHandler).not.toHaveBeenCalled();
    expect(good).toHaveBeenCalledWith(expect.objectContaining({ payload: "y" }));
    expect(error).toHaveBeenCalledWith(expect.stringMatching(/^\[Tessaryn\] /), expect.any(Error));
  });

  it("reads the version and runs the update flow through the shell's commands", async () => {
    const { backend, argsOf } = startBackend({ update: { version: "0.6.0", date: "2026-01-02", body: "Fixes" } });
    expect(await getVersion()).toBe("0.5.1");
    const offer = await check();
    expect(offer).toMatchObject({ available: true, version: "0.6.0", currentVersion: "0.5.1", body: "Fixes" });
    await offer!.downloadAndInstall();
    expect(argsOf("plugin:updater|download_and_install")).toEqual([{ rid: expect.any(Number) }]);
    void relaunch();
    await vi.waitFor(() => expect(backend.state.restarted).toBe(true));

    backend.state.update = null;
    expect(await check()).toBeNull();
    backend.state.installError = "signature verification failed";
    const second = await (async () => {
      backend.state.update = { version: "0.6.0", date: null, body: null };
      return check();
    })();
    await expect(second!.downloadAndInstall()).rejects.toBe("signature verification failed");
  });
});

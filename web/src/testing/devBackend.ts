// A stand-in core for `npm run dev` in a plain browser; window.__TESSARYN_MOCK__ drives it from
// the console, for example __TESSARYN_MOCK__.emit("recording-state-changed", true).
import { MockBackend, installMockBackend } from "./mockBackend";

declare global {
  interface Window {
    __TESSARYN_MOCK__?: MockBackend;
  }
}

export function startDevBackend(): void {
  const backend = new MockBackend({ downloadStepMs: 400, downloadSteps: 10 });
  const label = new URLSearchParams(window.location.search).get("view") === "hud" ? "hud" : "main";
  installMockBackend(backend, label);
  window.__TESSARYN_MOCK__ = backend;
}

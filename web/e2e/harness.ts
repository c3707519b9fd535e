// Runs the built pages in headless Chromium against the stand-in core: a static server on
// 127.0.0.1 for web/dist, and windows whose bridge forwards to one MockBackend in this process,
// answered the way the native shell answers (by evaluating window.__TESSARYN_IPC__ in the page).
import { createServer, type Server } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type Browser, type Page } from "playwright-core";
import { MockBackend, type MockPage } from "../src/testing/mockBackend";

export const DIST = resolve(import.meta.dirname, "../dist");
export const MAIN_SIZE = { width: 440, height: 780 };
export const HUD_SIZE = { width: 380, height: 76 };

const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-dev-shm-usage",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
};

/** Serves dist/ like the program's page scheme: a path without a file gets the HTML shell. */
export async function serveDist(): Promise<{ origin: string; close: () => Promise<void> }> {
  const server: Server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://x").pathname);
    const candidate = normalize(join(DIST, path));
    let file = join(DIST, "index.html");
    if (candidate.startsWith(DIST) && (await stat(candidate).catch(() => null))?.isFile()) file = candidate;
    const body = await readFile(file);
    response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
    response.end(body);
  });
  await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise<void>((done) => server.close(() => done())),
  };
}

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: CHROMIUM_FLAGS });
}

export interface AppWindow {
  page: Page;
  label: string;
  /** Console lines of the page, as "level: text". */
  console: string[];
  close(): Promise<void>;
}

export interface OpenOptions {
  /** Without a bridge the page behaves as when opened outside the program. */
  bridge?: boolean;
  /** Another window size than the window's own (the main window can be made smaller). */
  size?: { width: number; height: number };
}

/**
 * Opens one window of the program at its size: "main" loads index.html, "hud" index.html?view=hud.
 * Every request that leaves 127.0.0.1 (the web-font import) is refused, as on a machine offline.
 */
export async function openWindow(
  browser: Browser,
  origin: string,
  backend: MockBackend,
  label: "main" | "hud",
  options: OpenOptions = {},
): Promise<AppWindow> {
  const context = await browser.newContext({ viewport: options.size ?? (label === "hud" ? HUD_SIZE : MAIN_SIZE), deviceScaleFactor: 1 });
  const page = await context.newPage();
  const lines: string[] = [];
  page.on("console", (message) => lines.push(`${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => lines.push(`pageerror: ${error.message}`));
  await page.route("**/*", (route) => {
    const url = new URL(route.request().url());
    return url.hostname === "127.0.0.1" ? route.continue() : route.abort("internetdisconnected");
  });

  if (options.bridge !== false) {
    type Ipc = { __TESSARYN_IPC__?: MockPage };
    const shellEnd: MockPage = {
      resolve: (id, ok, value, kind) =>
        void page
          .evaluate(
            ([i, o, v, k]) => (window as unknown as Ipc).__TESSARYN_IPC__?.resolve(i as number, o as boolean, v, k as string | undefined),
            [id, ok, value, kind],
          )
          .catch(() => {}),
      event: (name, payload, kind) =>
        void page
          .evaluate(([n, p, k]) => (window as unknown as Ipc).__TESSARYN_IPC__?.event(n as string, p, k as string | undefined), [name, payload, kind])
          .catch(() => {}),
    };
    const post = backend.connect(label, shellEnd);
    await page.exposeBinding("__tessarynPost", (_source, text: string) => post(text));
    await page.addInitScript(() => {
      const w = window as unknown as { webkit: unknown; __tessarynPost: (t: string) => void };
      w.webkit = { messageHandlers: { tessaryn: { postMessage: (text: string) => void w.__tessarynPost(text) } } };
    });
  }
  await page.goto(label === "hud" ? `${origin}/index.html?view=hud` : `${origin}/index.html`);
  return {
    page,
    label,
    console: lines,
    close: async () => {
      backend.disconnect(label);
      await context.close();
    },
  };
}

/** The events of one whole dictation, in the order the core sends them (state changes twice). */
export function dictationEvents(transcript: string, rewritten: string): Array<[string, unknown]> {
  return [
    ["recording-state-changed", true],
    ["recording-state-changed", true],
    ["recording-state-changed", false],
    ["recording-state-changed", false],
    ["transcription-result", transcript],
    ["ai-processing-result", rewritten],
  ];
}

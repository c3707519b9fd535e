import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { MODE_IDS, MODE_LABELS } from "../src/shared/modes";
import { MockBackend } from "../src/testing/mockBackend";
import { launchBrowser, openWindow, serveDist } from "./harness";

let browser: Browser;
let server: Awaited<ReturnType<typeof serveDist>>;

beforeAll(async () => {
  server = await serveDist();
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

// The main window at its smallest height, with the install warning and the update offer both
// taking room above the mode dropdown.
describe("the mode dropdown at 440 × 600 with both banners", () => {
  it("reaches and chooses every one of the 12 modes", async () => {
    const backend = new MockBackend({
      executablePath: "/home/ada/Downloads/Tessaryn/tessaryn",
      update: { version: "0.6.0", date: "2026-12-01", body: "Notes" },
    });
    const main = await openWindow(browser, server.origin, backend, "main", { size: { width: 440, height: 600 } });
    try {
      const { page } = main;
      await page.getByRole("alert").waitFor();
      await page.getByText("🎉 Tessaryn 0.6.0 is available").waitFor();
      const toggle = page.getByRole("button", { name: /MODE/ });
      const viewport = { top: 0, bottom: 600 };

      for (const id of MODE_IDS) {
        await toggle.click();
        const list = page.getByRole("listbox", { name: "Modes" });
        const box = (await list.boundingBox())!;
        expect(box.height).toBeLessThanOrEqual(380 + 3); // borders
        expect(box.y).toBeGreaterThanOrEqual(viewport.top);
        expect(box.y + box.height).toBeLessThanOrEqual(viewport.bottom);

        const option = list.getByRole("option", { name: MODE_LABELS[id], exact: false });
        await option.scrollIntoViewIfNeeded();
        const row = (await option.boundingBox())!;
        // Reached by scrolling the list itself, not by moving the page.
        expect(row.y).toBeGreaterThanOrEqual(box.y);
        expect(row.y + row.height).toBeLessThanOrEqual(box.y + box.height + 1);
        expect(await page.evaluate(() => [document.documentElement.scrollTop, document.body.scrollTop])).toEqual([0, 0]);
        await option.click();
        await expect.poll(() => toggle.innerText()).toContain(MODE_LABELS[id]);
      }
      expect(backend.callsOf("set_current_mode").map((c) => c.args.modeId)).toEqual([...MODE_IDS]);
    } finally {
      await main.close();
    }
  });
});

describe("the drop-down lists of the settings page", () => {
  it("are drawn in the palette, not as native light controls, open list included", async () => {
    const backend = new MockBackend({ hotkey: { kind: "combo", modifiers: ["ctrl"], key: "R" } });
    const main = await openWindow(browser, server.origin, backend, "main");
    try {
      await main.page.getByRole("button", { name: "Settings" }).click();
      for (const label of ["Mode at startup", "Key"]) {
        const select = main.page.getByLabel(label, { exact: true });
        const look = await select.evaluate((el) => {
          const style = getComputedStyle(el);
          const option = getComputedStyle(el.querySelector("option:not(:checked)")!);
          return [style.appearance, style.backgroundColor, style.color, style.colorScheme, option.backgroundColor, option.color];
        });
        expect(look).toEqual(["none", "rgb(26, 26, 26)", "rgb(0, 212, 255)", "dark", "rgb(26, 26, 26)", "rgb(0, 212, 255)"]);
      }
    } finally {
      await main.close();
    }
  });
});

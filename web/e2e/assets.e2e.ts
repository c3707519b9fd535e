import { readdir, readFile } from "node:fs/promises";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { DIST } from "./harness";

async function filesBelow(dir: string): Promise<string[]> {
  const entries = await readdir(dir, { withFileTypes: true });
  const nested = await Promise.all(
    entries.map((e) => (e.isDirectory() ? filesBelow(join(dir, e.name)) : Promise.resolve([join(dir, e.name)]))),
  );
  return nested.flat();
}

describe("the build the program embeds", () => {
  it("is the HTML shell, one script, one style sheet and the logo, under fixed names", async () => {
    const files = (await filesBelow(DIST)).map((f) => relative(DIST, f)).sort();
    expect(files).toEqual([
      "assets/index-BLsp5LB6.js",
      "assets/index-CT1hpuGI.css",
      "assets/tessaryn-icon-Oid90Q-M.png",
      "index.html",
    ]);
    const html = await readFile(join(DIST, "index.html"), "utf8");
    expect(html).toContain('<script type="module" crossorigin src="/assets/index-BLsp5LB6.js"></script>');
    expect(html).toContain('href="/assets/index-CT1hpuGI.css"');
    expect(html).toMatch(/<html lang="en">/);
    expect(html).toContain('indexOf("view=hud")');
    expect(html).toContain("html.hud-window");
    const script = await readFile(join(DIST, "assets/index-BLsp5LB6.js"), "utf8");
    expect(script).toContain("/assets/tessaryn-icon-Oid90Q-M.png");
    expect(script).not.toContain("__TESSARYN_MOCK__"); // the stand-in core stays out of the build
  });

  it("carries a 512 × 512 8-bit RGBA logo", async () => {
    const png = await readFile(join(DIST, "assets/tessaryn-icon-Oid90Q-M.png"));
    expect(png.subarray(1, 4).toString()).toBe("PNG");
    expect([png.readUInt32BE(16), png.readUInt32BE(20), png[24], png[25]]).toEqual([512, 512, 8, 6]);
  });
});

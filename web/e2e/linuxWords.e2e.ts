import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { DIST } from "./harness";

// Words and glyphs of another desktop that must not reach a person on Linux. The built pages
// are searched whole (script and HTML shell), so a label added anywhere is caught; stored
// values and command names are lower-case snake_case and do not match.
const FORBIDDEN: Array<[string, RegExp]> = [
  ["Mac", /\bMac\b/],
  ["macOS", /macOS/],
  ["Finder", /Finder/],
  ["Tessaryn.app", /Tessaryn\.app/],
  ["/Applications", /\/Applications/],
  ["Cmd+Q", /Cmd\s*\+\s*Q/],
  ["Cmd+V", /Cmd\s*\+\s*V/],
  ["Cmd", /\bCmd\b/],
  ["Option key", /(Right|Left) Option/],
  ["System Settings", /System Settings/],
  ["Apple Events", /Apple Events/],
  ["TextEdit", /TextEdit/],
  ["⌘", /\u2318|\\u2318/],
  ["⌥", /\u2325|\\u2325/],
  ["⌃", /\u2303|\\u2303/],
  ["⇧", /\u21e7|\\u21e7/i],
];

async function builtTexts(): Promise<Array<[string, string]>> {
  const assets = (await readdir(join(DIST, "assets"))).filter((name) => name.endsWith(".js") || name.endsWith(".css"));
  const files = ["index.html", ...assets.map((name) => join("assets", name))];
  return Promise.all(files.map(async (file) => [file, await readFile(join(DIST, file), "utf8")] as [string, string]));
}

describe("the built pages", () => {
  it("name no macOS thing", async () => {
    const found: string[] = [];
    for (const [file, text] of await builtTexts()) {
      for (const [word, pattern] of FORBIDDEN) {
        const match = pattern.exec(text);
        if (match) found.push(`${file}: ${word} in …${text.slice(Math.max(0, match.index - 40), match.index + 40)}…`);
      }
    }
    expect(found).toEqual([]);
  });
});

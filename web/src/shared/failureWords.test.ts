import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { FAILURE_WORDS, failureWords } from "./failureWords";

// The core's list of kinds, read from its source: the pages must know every kind the core
// may send, and no kind it never sends.
function coreKindNames(): string[] {
  const source = readFileSync(resolve(import.meta.dirname, "../../../src/core/events/failure_kind.cpp"), "utf8");
  return [...source.matchAll(/\{ FailureKind::\w+, "([a-z0-9-]+)" \}/g)].map((m) => m[1]);
}

describe("failure kinds", () => {
  it("are the same list on both sides", () => {
    const core = coreKindNames();
    expect(core.length).toBeGreaterThan(10);
    expect(new Set(core).size).toBe(core.length);
    expect(Object.keys(FAILURE_WORDS).sort()).toEqual([...core].sort());
  });

  it("give no words for no kind or one the pages do not know", () => {
    expect(failureWords(null)).toBeNull();
    expect(failureWords("toString")).toBeNull();
    expect(failureWords("a-kind-from-a-newer-core")).toBeNull();
    expect(failureWords("paste-failed")?.short).toBe("Couldn't paste — the text is kept in Tessaryn");
  });
});

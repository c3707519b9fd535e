// Helpers for component tests: a fresh stand-in core per test, events applied inside act().
import { act, render, waitFor, type RenderResult } from "@testing-library/react";
import type { ReactElement } from "react";
import { expect } from "vitest";
import { MockBackend, installMockBackend, type MockCoreState } from "./mockBackend";

export interface Harness {
  backend: MockBackend;
  emit(name: string, payload?: unknown, kind?: string): void;
  /** Waits until the page has subscribed to these events (the shell has answered listen). */
  listening(...events: string[]): Promise<void>;
  /** The argument objects of every call of a command. */
  argsOf(cmd: string): Record<string, unknown>[];
}

export function startBackend(state: Partial<MockCoreState> = {}, label = "main"): Harness {
  const backend = installMockBackend(new MockBackend(state), label);
  return {
    backend,
    emit: (name, payload = null, kind) => act(() => backend.emit(name, payload, kind)),
    listening: (...events) =>
      waitFor(() => {
        for (const event of events) expect(backend.listenedEvents()).toContain(event);
      }),
    argsOf: (cmd) => backend.callsOf(cmd).map((c) => c.args),
  };
}

export function renderWith(ui: ReactElement, state: Partial<MockCoreState> = {}): Harness & RenderResult {
  const harness = startBackend(state);
  return { ...harness, ...render(ui) };
}

/** Lets the stand-in's answers (sent on the next timer turn) arrive. */
export async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 5));
  });
}

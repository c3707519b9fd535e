import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import { resetPageStore } from "../store/pageStore";

afterEach(() => {
  cleanup();
  resetPageStore();
  delete window.webkit;
  vi.useRealTimers();
});

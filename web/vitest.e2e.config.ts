import { defineConfig } from "vitest/config";

// Browser tests over the built pages (run `npm run build` first).
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
    // A page that a loaded machine opens slowly still registers its listeners; the
    // default second of expect.poll is too short for that.
    expect: { poll: { timeout: 10000 } },
  },
});

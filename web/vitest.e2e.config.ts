import { defineConfig } from "vitest/config";

// Browser tests over the built pages (run `npm run build` first).
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});

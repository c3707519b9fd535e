import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The native program embeds dist/ and serves it under fixed paths: the HTML shell refers to the
// script and the style sheet by these names and the script to the logo by its name, so the
// build writes exactly these files and nothing else.
export const ASSET_NAMES = {
  script: "assets/index-BLsp5LB6.js",
  styles: "assets/index-CT1hpuGI.css",
  logo: "assets/tessaryn-icon-Oid90Q-M.png",
};

export default defineConfig({
  plugins: [react()],
  base: "/",
  server: { port: 1420, strictPort: true, fs: { allow: [".."] } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    cssCodeSplit: false,
    sourcemap: false,
    rollupOptions: {
      output: {
        entryFileNames: ASSET_NAMES.script,
        inlineDynamicImports: true,
        assetFileNames: (asset) => {
          const name = asset.names?.[0] ?? "";
          if (name.endsWith(".css")) return ASSET_NAMES.styles;
          if (name.endsWith(".png")) return ASSET_NAMES.logo;
          throw new Error(`unexpected build asset: ${name}`);
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/testing/setupTests.ts"],
    restoreMocks: true,
    // The machine is shared with native builds: generous limits, few workers.
    testTimeout: 20000,
    maxWorkers: 4,
  },
});

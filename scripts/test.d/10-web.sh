#!/usr/bin/env bash
# The pages: type check and build, component tests (jsdom), then browser tests in headless
# Chromium over the built pages. scripts/setup has installed chromium and the npm packages.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npm run --silent build
npx vitest run
npx vitest run --config vitest.e2e.config.ts

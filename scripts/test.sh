#!/usr/bin/env bash
# Installs, builds and runs every suite: the native unit and process tests (ctest), the pages' logic tests
# (vitest) and the end-to-end tests (Playwright: pages in Chromium, the shell under Xvfb). Ends with one
# line "N passed, N failed" over all suites.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
BUILD_DIR="${BUILD_DIR:-$root/build}"
results="$root/.state/results"
rm -rf "$results" && mkdir -p "$results"
# Screenshots for review go to a folder named after this run.
export KOVRA_SHOTS_DIR="$root/.state/shots/$(date +%Y%m%d-%H%M%S)"

if ! bash scripts/setup.sh || ! BUILD_DIR="$BUILD_DIR" bash scripts/build.sh; then
  echo "setup or build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "== ctest"
ctest --test-dir "$BUILD_DIR" -j "$(nproc)" --timeout 300 --output-on-failure \
      --output-junit "$results/ctest.xml" > "$results/ctest.log" 2>&1
tail -n 30 "$results/ctest.log"

if [ -f kasir/package.json ]; then
  echo "== vitest"
  (cd kasir && npx vitest run --reporter=default --reporter=json --outputFile="$results/vitest.json") \
    > "$results/vitest.log" 2>&1
  tail -n 30 "$results/vitest.log"
fi

if [ -f tests/package.json ]; then
  echo "== playwright"
  (cd tests && BUILD_DIR="$BUILD_DIR" PLAYWRIGHT_JSON_OUTPUT_NAME="$results/playwright.json" \
     xvfb-run -a -s "-screen 0 1600x1000x24" npx playwright test --reporter=list,json) \
    > "$results/playwright.log" 2>&1
  tail -n 60 "$results/playwright.log"
fi

echo "screenshots: $KOVRA_SHOTS_DIR"
node scripts/summarize.mjs "$results"

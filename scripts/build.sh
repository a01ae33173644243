#!/usr/bin/env bash
# Builds the cashier pages (when their sources changed), then the native tree, and assembles the
# program folder build/app laid out as an installation.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
BUILD_DIR="${BUILD_DIR:-$root/build}"

# 1. Cashier pages: exported once per source change. A test build's pages carry the test-only routes
# (kasir/app/__uji*, __kit); a release build's (KOVRA_RELEASE_PUBKEY set, from scripts/release.sh) do not.
pages=""
if [ -f kasir/package.json ]; then
  if [ -n "${KOVRA_RELEASE_PUBKEY:-}" ]; then variant=rilis; else variant=uji; fi
  pages="$(bash scripts/pages.sh "$variant")"
  stamp="$(cat "$pages/.kovra-stamp")"
  # The shell embeds splash/ as its asset table: the pages under kasir/ and their entry page as index.html.
  # Copied only when the export changed, so an unchanged tree does not re-pack the asset table.
  if [ "$stamp" != "$(cat splash/.kovra-pages-stamp 2>/dev/null || true)" ] || [ ! -f splash/index.html ]; then
    rm -rf splash/kasir && mkdir -p splash/kasir
    cp -a "$pages/." splash/kasir/ && rm -f splash/kasir/.kovra-stamp
    cp "$pages/index.html" splash/index.html
    echo "$stamp" > splash/.kovra-pages-stamp
  fi
fi

# 2. Native tree: a test build (its update key is a test key made in the build folder), or, from
# scripts/release.sh, a release build carrying the release key KOVRA_RELEASE_PUBKEY.
if [ -n "${KOVRA_RELEASE_PUBKEY:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_TEST_BUILD=OFF \
        -DKOVRA_UPDATER_PUBKEY="$KOVRA_RELEASE_PUBKEY" >/dev/null
elif [ ! -f "$BUILD_DIR/build.ninja" ] || ! grep -q '^KOVRA_TEST_BUILD:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_TEST_BUILD=ON >/dev/null
fi
# KOVRA_BUILD_TARGETS (space-separated CMake targets) limits the build to what the caller runs; KOVRA_JOBS
# limits the compile jobs on a machine whose memory is shared.
targets=()
for t in ${KOVRA_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "${KOVRA_JOBS:-$(nproc)}" "${targets[@]}"

# 3. Program folder: executables come from the CMake build; the server serves build/kasir.
app="$BUILD_DIR/app"
mkdir -p "$app/build"
if [ -n "$pages" ]; then
  rm -rf "$app/build/kasir" && cp -a "$pages" "$app/build/kasir" && rm -f "$app/build/kasir/.kovra-stamp"
fi
echo "[build] program folder: $app"

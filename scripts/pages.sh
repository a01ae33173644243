#!/usr/bin/env bash
# Exports the cashier pages (Expo, web) when their sources changed since the last export of that variant, and
# prints the export folder:
#
#   bash scripts/pages.sh uji     kasir/dist        with the test-only routes (kasir/app/__uji*, __kit, …), the
#                                                   pages of the builds the tests run (scripts/build.sh)
#   bash scripts/pages.sh rilis   kasir/dist-rilis  without them: the pages of a release build (scripts/release.sh)
#
# The routes are left out by the bundler itself (kasir/metro.config.js, KOVRA_RUTE_UJI), so nothing of them
# reaches a release bundle.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  uji) out=dist rute_uji=1 ;;
  rilis) out=dist-rilis rute_uji=0 ;;
  *) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac
cd "$root/kasir"
stamp="$({ echo "$1"; find . -path ./node_modules -prune -o -path ./dist -prune -o -path ./dist-rilis -prune \
            -o -path ./.expo -prune -o -type f -print0 | sort -z | xargs -0 sha256sum; } | sha256sum | cut -d' ' -f1)"
if [ "$stamp" != "$(cat "$out/.kovra-stamp" 2>/dev/null || true)" ]; then
  echo "[build] exporting cashier pages ($1)" >&2
  rm -rf "$out"
  CI=1 KOVRA_RUTE_UJI="$rute_uji" npx expo export --platform web --output-dir "$out" >/dev/null
  echo "$stamp" > "$out/.kovra-stamp"
fi
echo "$root/kasir/$out"

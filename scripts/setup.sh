#!/usr/bin/env bash
# Installs what the build and the tests need; a second run finds everything in place and returns quickly.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/apt-packages.txt
if [ ${#missing[@]} -gt 0 ]; then
  echo "[setup] apt: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
for dir in kasir tests cmake/windows; do
  [ -f "$dir/package-lock.json" ] || continue
  want="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
  have="$(cat "$dir/node_modules/.kovra-lock" 2>/dev/null || true)"
  if [ "$want" != "$have" ]; then
    echo "[setup] npm ci in $dir"
    # cmake/windows holds only upstream C sources for the Windows build: none of its scripts may run.
    scripts=(); [ "$dir" = cmake/windows ] && scripts=(--ignore-scripts)
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error "${scripts[@]}")
    echo "$want" > "$dir/node_modules/.kovra-lock"
  fi
done

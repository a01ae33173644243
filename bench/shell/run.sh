#!/usr/bin/env bash
# Start-up and memory of the shell beside a bare WebKitGTK window (the floor). Needs a display (run under
# `xvfb-run -a`) and the program folder from scripts/build.sh. Public tools only: hyperfine, /proc.
#   BUILD_DIR=/path/to/build xvfb-run -a bash bench/shell/run.sh [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root/build}"
export APP_DIR="$BUILD_DIR/app"
runs="${1:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/bare_window" "$here/bare_window.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
export BARE_WINDOW="$work/bare_window"

echo "== time to painted (hyperfine, each run a fresh home and data folder)"
hyperfine --warmup 2 --runs "$runs" --export-markdown "$work/times.md" \
  -n "bare WebKitGTK window" "python3 $here/probe.py bare" \
  -n "shell: splash painted" "python3 $here/probe.py shell-splash" \
  -n "shell: main window painted (server ready at once)" "python3 $here/probe.py shell-main" >/dev/null
cat "$work/times.md"

echo
echo "== milestone as measured inside the probe (median of $runs)"
for kind in bare shell-splash shell-main; do
  for _ in $(seq "$runs"); do python3 "$here/probe.py" "$kind" --json; done |
    python3 -c 'import json,sys,statistics; v=[json.loads(l)["ms"] for l in sys.stdin]; print(f"'"$kind"': median {statistics.median(v):.0f} ms, min {min(v):.0f} ms, max {max(v):.0f} ms")'
done

echo
echo "== memory of the whole process tree, 3 s after the milestone"
for kind in bare shell-splash shell-main; do python3 "$here/probe.py" "$kind" --rss; done

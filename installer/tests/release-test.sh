#!/usr/bin/env bash
# The release script on this machine: a signed installer built from the test build's program folder with
# the test key, its feed, an installation made from it, and a refused key.
set -euo pipefail
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ ! -x "$build/app/qiro-desktop" ] || [ ! -f "$build/test-keys/update.key" ]; then
  echo "SKIPPED: no test build with its program folder"
  exit 0
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

BUILD_DIR="$build" bash "$root/scripts/release.sh" --key "$build/test-keys/update.key" --pubkey "$build/test-keys/update.pub" \
  --version 0.15.0 --app "$build/app" --out "$tmp/dist" --url-base https://feed.test/paket/ --notes "Struk lebih cepat."
run="$tmp/dist/kovra-pos-0.15.0-linux-x86_64.run"
minisign -V -q -p "$build/test-keys/update.pub" -m "$run" -x "$run.minisig"
node -e '
  const fs = require("fs");
  const [feed, run] = process.argv.slice(1);
  const f = JSON.parse(fs.readFileSync(feed, "utf8"));
  const p = f.platforms["linux-x86_64"];
  const want = ["version", "notes", "pub_date", "platforms"];
  if (JSON.stringify(Object.keys(f)) !== JSON.stringify(want)) throw new Error("keys " + Object.keys(f));
  if (f.version !== "0.15.0" || f.notes !== "Struk lebih cepat.") throw new Error("version or notes");
  if (p.url !== "https://feed.test/paket/kovra-pos-0.15.0-linux-x86_64.run") throw new Error("url " + p.url);
  if (p.size !== fs.statSync(run).size) throw new Error("size");
  if (p.signature !== fs.readFileSync(run + ".minisig", "utf8")) throw new Error("signature");
' "$tmp/dist/latest.json" "$run"

# The package installs the program folder as it was built.
"$run" --passive --target "$tmp/kovra" 2>"$tmp/install.log"
for f in qiro-desktop qiro build/kasir/index.html; do cmp "$build/app/$f" "$tmp/kovra/$f"; done
[ -x "$tmp/kovra/qiro-desktop" ]
grep -q "versi 0.15.0 terpasang di $tmp/kovra" "$tmp/install.log"

# A key pair the program folder does not carry is refused before anything is written.
(cd "$tmp" && minisign -G -W -p other.pub -s other.key >/dev/null 2>&1)
if BUILD_DIR="$build" bash "$root/scripts/release.sh" --key "$tmp/other.key" --pubkey "$tmp/other.pub" --version 0.15.1 \
     --app "$build/app" --out "$tmp/other" 2>"$tmp/refused.log"; then
  echo "a foreign key was accepted"; exit 1
fi
grep -q "does not carry" "$tmp/refused.log"
[ ! -e "$tmp/other/kovra-pos-0.15.1-linux-x86_64.run" ]
echo "release script: ok"

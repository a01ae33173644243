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

# The signature's trusted comment names the version it vouches for; the feed is not signed.
minisign -V -p "$build/test-keys/update.pub" -m "$run" -x "$run.minisig" | grep -qx "Trusted comment: kovra-pos 0.15.0 linux-x86_64"

# Asked for another version than the package carries (a feed that lies about it), the installer refuses and
# leaves the installation as it was.
echo tetap > "$tmp/kovra/PENANDA"
if "$run" --passive --target "$tmp/kovra" --version 9.9.9 2>"$tmp/refused-version.log"; then
  echo "a package of another version was installed"; exit 1
fi
grep -q "paket ini berisi versi 0.15.0, bukan 9.9.9; tidak dipasang" "$tmp/refused-version.log"
[ "$(cat "$tmp/kovra/PENANDA")" = tetap ]
[ -z "$(find "$tmp" -maxdepth 1 -name '.kovra.*')" ]
"$run" --passive --target "$tmp/kovra" --version 0.15.0 2>"$tmp/same-version.log"
grep -q "versi 0.15.0 terpasang di $tmp/kovra" "$tmp/same-version.log"
[ ! -e "$tmp/kovra/PENANDA" ]

# An install killed halfway leaves its staging folder; the next install removes it, and only what is its own.
"$run" --passive --target "$tmp/kovra" 2>/dev/null &
pid=$!
for _ in $(seq 1 2000); do
  [ -n "$(find "$tmp"/.kovra.baru-* -type f 2>/dev/null | head -1)" ] && break
  sleep 0.005
done
kill -9 "$pid" 2>/dev/null || { echo "the install ended before it could be interrupted"; exit 1; }
wait "$pid" 2>/dev/null || true
left="$(find "$tmp" -maxdepth 1 -name '.kovra.baru-*' -type d)"
[ -n "$left" ] || { echo "the interrupted install left nothing to clean"; exit 1; }
mkdir -p "$tmp/.kovra.baru-panjang7" "$tmp/.kovra.baru-ab" "$tmp/.lain.baru-abcdef" "$tmp/luar"
echo milik-orang > "$tmp/luar/berkas"
ln -s "$tmp/luar" "$tmp/.kovra.baru-TAUTAN"
mkdir -p "$tmp/.kovra.lama-4242"
"$run" --passive --target "$tmp/kovra" 2>"$tmp/again.log"
for d in $left "$tmp/.kovra.lama-4242"; do
  [ ! -e "$d" ] || { echo "leftover $d stayed"; exit 1; }
  grep -qF "sisa pemasangan yang terputus dihapus: $d" "$tmp/again.log"
done
for d in .kovra.baru-panjang7 .kovra.baru-ab .lain.baru-abcdef .kovra.baru-TAUTAN; do
  [ -e "$tmp/$d" ] || { echo "$d was removed"; exit 1; }
done
[ "$(cat "$tmp/luar/berkas")" = milik-orang ]
for f in qiro-desktop qiro build/kasir/index.html; do cmp "$build/app/$f" "$tmp/kovra/$f"; done

# A version the shell could not compare is refused before anything is built or signed.
if BUILD_DIR="$build" bash "$root/scripts/release.sh" --key "$build/test-keys/update.key" --pubkey "$build/test-keys/update.pub" \
     --version "v0.16" --app "$build/app" --out "$tmp/bad-version" 2>"$tmp/bad-version.log"; then
  echo "a version that is not semantic was accepted"; exit 1
fi
grep -q "is not a semantic version" "$tmp/bad-version.log"
[ ! -e "$tmp/bad-version" ]

# A key pair the program folder does not carry is refused before anything is written.
(cd "$tmp" && minisign -G -W -p other.pub -s other.key >/dev/null 2>&1)
if BUILD_DIR="$build" bash "$root/scripts/release.sh" --key "$tmp/other.key" --pubkey "$tmp/other.pub" --version 0.15.1 \
     --app "$build/app" --out "$tmp/other" 2>"$tmp/refused.log"; then
  echo "a foreign key was accepted"; exit 1
fi
grep -q "does not carry" "$tmp/refused.log"
[ ! -e "$tmp/other/kovra-pos-0.15.1-linux-x86_64.run" ]
echo "release script: ok"

#!/usr/bin/env bash
# Builds a signed Linux release package (the installer with the program folder inside) and its feed.
#
#   bash scripts/release.sh --key SECRET.key --pubkey PUBLIC.pub --version X.Y.Z [--out DIR]
#                           [--url-base https://host/path] [--notes TEXT] [--app FOLDER]
#
# Without --app it makes a release build in build-release/ whose compiled-in update key is PUBLIC.pub, so the
# next update must be signed with the same pair. With --app it packs that program folder as it is, and
# refuses one that does not carry PUBLIC.pub. The key pair is minisign's; the secret key is only read, never
# copied (minisign asks for its password, if it has one). Writes DIR/kovra-pos-X.Y.Z-linux-x86_64.run, its
# .minisig and DIR/latest.json, the feed to publish at /unduh/desktop/latest.json. The signature's trusted
# comment, which the signature covers, is "kovra-pos X.Y.Z <platform>": the feed itself is not signed, so the
# shell installs only the version the signature names.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

key="" pub="" version="" out="$root/dist" url_base="https://cloud.kovrapos.id/unduh/desktop" notes="" app=""
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key="$2"; shift 2 ;;
    --pubkey) pub="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --url-base) url_base="${2%/}"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    --app) app="$2"; shift 2 ;;
    *) echo "release: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$key" ] && [ -n "$pub" ] && [ -n "$version" ] || { sed -n '2,11p' "$0" >&2; exit 2; }
[ -f "$key" ] && [ -f "$pub" ] || { echo "release: key files not found" >&2; exit 2; }
# A semantic version, as the shell compares them (no leading zeros, optional pre-release and build parts).
semver='^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?$'
[[ "$version" =~ $semver ]] || { echo "release: $version is not a semantic version" >&2; exit 2; }
command -v minisign >/dev/null || { echo "release: minisign is not installed" >&2; exit 2; }
pubkey_b64="$(base64 -w0 "$pub")"
[ "${#pubkey_b64}" = 152 ] || { echo "release: $pub is not a minisign public key file" >&2; exit 2; }

case "$(uname -m)" in
  x86_64) platform=linux-x86_64 ;;
  aarch64) platform=linux-aarch64 ;;
  *) echo "release: unsupported machine $(uname -m)" >&2; exit 2 ;;
esac

if [ -z "$app" ]; then
  BUILD_DIR="$root/build-release" KOVRA_RELEASE_PUBKEY="$pubkey_b64" bash scripts/build.sh
  tools="$root/build-release"
  app="$tools/app"
else
  tools="${BUILD_DIR:-$root/build}"
fi
[ -x "$app/qiro-desktop" ] || { echo "release: $app holds no qiro-desktop" >&2; exit 2; }
# A shell that does not carry the signing pair's public key could never verify its next update.
grep -qF "$pubkey_b64" "$app/qiro-desktop" || { echo "release: $app/qiro-desktop does not carry $pub" >&2; exit 1; }
for tool in installer/kovra-installer installer/kovra-pack; do
  [ -x "$tools/$tool" ] || { echo "release: $tools/$tool missing; build first" >&2; exit 2; }
done

mkdir -p "$out"
name="kovra-pos-$version-$platform.run"
"$tools/installer/kovra-pack" package --installer "$tools/installer/kovra-installer" --app "$app" --version "$version" \
  --out "$out/$name"
minisign -S -s "$key" -m "$out/$name" -x "$out/$name.minisig" -t "kovra-pos $version $platform" >/dev/null
minisign -V -q -p "$pub" -m "$out/$name" -x "$out/$name.minisig"
feed_args=(--version "$version" --package "$out/$name" --signature "$out/$name.minisig" --url "$url_base/$name"
           --platform "$platform" --pub-date "$(date -u +%Y-%m-%dT%H:%M:%SZ)" --out "$out/latest.json")
[ -n "$notes" ] && feed_args+=(--notes "$notes")
"$tools/installer/kovra-pack" feed "${feed_args[@]}"
echo "[release] $out/$name ($(stat -c %s "$out/$name") bytes), signed; feed $out/latest.json"

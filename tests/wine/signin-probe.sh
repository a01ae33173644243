#!/usr/bin/env bash
# The Windows build's sign-in pieces under wine64: the loopback listener over Winsock answers a request line
# that arrives in two pieces beside an idle connection, SHA-256 and randomness come from bcrypt, and WinHTTP
# reports a refused connection as no reply. Prints "SKIPPED: ..." and succeeds when wine64 or the
# cross-compiled probe is missing.
#   signin-probe.sh <signin_probe.exe>
set -euo pipefail
probe="${1:?usage: signin-probe.sh <signin_probe.exe>}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] && [ -x "$wineserver" ] || { echo "SKIPPED: wine64 not installed"; exit 0; }
[ -f "$probe" ] || { echo "SKIPPED: no cross-compiled probe at $probe (mingw-w64 missing?)"; exit 0; }

work="$(mktemp -d /tmp/kovra-wine-XXXXXX)"
cleanup() {
  WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
timeout 180 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; echo "wineboot failed"; exit 1; }

got="$(timeout 60 "$wine" "$probe" 2>/dev/null | tr -d '\r')"
want="$(printf 'reply 607 bytes\ncode kode\nsha256 ba7816bf\nrandom 12\nhttps 2')"
if [ "$got" != "$want" ]; then
  echo "FAIL: the probe printed:"
  echo "$got"
  exit 1
fi
echo "sign-in probe ok under wine"

#!/usr/bin/env bash
# The Windows build's sign-in pieces under wine64: the loopback listener over Winsock answers a request line
# that arrives in two pieces beside an idle connection, SHA-256 and randomness come from bcrypt, and WinHTTP
# reports a refused connection as no reply. Prints "SKIPPED: ..." and succeeds when wine64 or the
# cross-compiled probe is missing.
#   signin-probe.sh <signin_probe.exe>
set -euo pipefail
probe="${1:?usage: signin-probe.sh <signin_probe.exe>}"
. "$(dirname "${BASH_SOURCE[0]}")/prefix.sh"
wine_prefix_open "$probe" signin
wine_prefix_boot

got="$(timeout 60 "$wine" "$probe" 2>/dev/null | tr -d '\r')"
want="$(printf 'reply 607 bytes\ncode kode\nsha256 ba7816bf\nrandom 12\nhttps 2')"
if [ "$got" != "$want" ]; then
  echo "FAIL: the probe printed:"
  echo "$got"
  exit 1
fi
echo "sign-in probe ok under wine"

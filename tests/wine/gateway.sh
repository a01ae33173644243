#!/usr/bin/env bash
# The Windows build's gateway pieces under wine64: sealing and unsealing with DPAPI (bytes that were never
# sealed are refused), a file replaced whole with nothing left beside it, a background program that gets
# exactly the environment given, the null device as input and both output streams appended to its file, its
# end on request, and the strays of one program path ended while the same name elsewhere lives on.
# Prints "SKIPPED: ..." and succeeds when wine64 or the cross-compiled probe is missing.
#   gateway.sh <gateway_probe.exe>
set -euo pipefail
probe="${1:?usage: gateway.sh <gateway_probe.exe>}"
. "$(dirname "${BASH_SOURCE[0]}")/prefix.sh"
wine_prefix_open "$probe" gw
wine_prefix_boot
mkdir -p "$work/a" "$work/b" "$work/r"
cp "$probe" "$work/gateway_probe.exe"
cp "$probe" "$work/a/wa-gateway.exe"
cp "$probe" "$work/b/wa-gateway.exe"

fail() { echo "FAIL: $*"; exit 1; }
run() { timeout 90 "$wine" "$work/gateway_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
win() { echo "Z:${1//\//\\}"; }

got="$(run seal)"
[ "$got" = "$(printf 'unseal: same\nnot sealed: refused')" ] || fail "sealing: $got"

got="$(run replace "$(win "$work/r/config.json")")"
[ "$got" = "$(printf 'content: dua\nentries: 1')" ] || fail "replace: $got"

printf 'sebelumnya\n' >"$work/env.log"
got="$(PROBE_PARENT_ONLY=1 run env "$(win "$work/env.log")")"
[ "$got" = "ended: yes" ] || fail "env run: $got"
log="$(tr -d '\r' <"$work/env.log")"
[ "$(head -n1 <<<"$log")" = sebelumnya ] || fail "the log was not appended to: $log"
for line in KOSONG= KOVRA_PROBE=env SATU=1 "stdin: eof" stderr-line; do
  grep -qx -- "$line" <<<"$log" || fail "missing '$line' in: $log"
done
! grep -q PROBE_PARENT_ONLY <<<"$log" || fail "the parent's environment leaked: $log"

got="$(run stop "$(win "$work/stop.log")")"
[ "$got" = "$(printf 'running: yes\nearly wait: timed out\nafter terminate: ended\nhas ended: yes')" ] || fail "stop: $got"

got="$(run strays "$(win "$work/a/wa-gateway.exe")" "$(win "$work/b/wa-gateway.exe")" "$(win "$work/strays.log")")"
[ "$got" = "$(printf 'same path: ended\nother path: running')" ] || fail "strays: $got"
echo "PASS: the Windows gateway backend"

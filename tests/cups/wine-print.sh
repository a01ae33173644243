#!/usr/bin/env bash
# The Windows build's printing code under wine64, whose spooler forwards to CUPS: the bytes the Windows code
# hands to WritePrinter reach a private cupsd's capture backend and are compared byte for byte with what
# the program sent. Prints "SKIPPED: ..." and succeeds when wine64 or the cross-compiled probe is missing.
#   wine-print.sh <print_probe.exe>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
probe="${1:?usage: wine-print.sh <print_probe.exe>}"
wine_at_exit() { bash "$here/cupsd.sh" stop "$work/cups"; }  # our cupsd, by its pid
. "$here/../wine/prefix.sh"
wine_prefix_open "$probe" print

bash "$here/cupsd.sh" start "$work/cups" --default Kasir Kasir Dapur
export CUPS_SERVER="$work/cups/cups.sock" CUPS_SERVERROOT="$work/cups/client"
unset LPDEST PRINTER

start=$(date +%s.%N)
wine_prefix_boot
echo "wine prefix ready in $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"

fail() { echo "FAIL: $*"; exit 1; }
run() { timeout 60 "$wine" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
wait_job() { # queue id
  for _ in $(seq 1 400); do [ -f "$work/cups/out/$1/job-$2.bin" ] && return 0; sleep 0.05; done
  fail "job $2 never reached $1"
}

got="$(run list)"
[ "$got" = "$(printf 'Dapur\nKasir *')" ] || fail "printer list: $got"

# The default printer, 1 MiB holding every byte value.
[ "$(run print - pattern "Z:$work/sent-1.bin")" = ok ] || fail "print to the default"
wait_job Kasir 1
cmp "$work/sent-1.bin" "$work/cups/out/Kasir/job-1.bin" || fail "the 1 MiB job changed on its way"
[ "$(stat -c %s "$work/cups/out/Kasir/job-1.bin")" = 1048576 ] || fail "the 1 MiB job has the wrong size"

# A named printer, a small job with NUL and 0xFF.
[ "$(run print Dapur small "Z:$work/sent-2.bin")" = ok ] || fail "print to Dapur"
wait_job Dapur 2
cmp "$work/sent-2.bin" "$work/cups/out/Dapur/job-2.bin" || fail "the small job changed on its way"
[ "$(cat "$work/cups/out/Dapur/job-2.title")" = "Kovra PoS — struk" ] || fail "job title"

[ "$(run print Gudang)" = "Printer 'Gudang' tidak bisa dibuka." ] || fail "unknown printer text"
[ "$(run print Dapur empty)" = "Tidak ada data untuk dicetak." ] || fail "empty data text"
[ "$(run --packaged)" = "not packaged" ] || fail "packaging test"
sleep 0.3
[ "$(ls "$work/cups/out/Dapur" "$work/cups/out/Kasir" | grep -c '\.bin$')" = 2 ] || fail "extra jobs arrived"
echo "PASS: the Windows spooler path delivered every byte unchanged"

#!/usr/bin/env bash
# The Windows build's child processes under wine64: output lines in order with the exit code, standard
# input, the kill of the whole job, a missing program, and a child that ends with its parent (the job
# object closed by the system when the parent dies) while one started without that outlives it.
# Prints "SKIPPED: ..." and succeeds when wine64 or the cross-compiled probe is missing.
#   process.sh <process_probe.exe>
set -euo pipefail
probe="${1:?usage: process.sh <process_probe.exe>}"
. "$(dirname "${BASH_SOURCE[0]}")/prefix.sh"
wine_prefix_open "$probe" proc
wine_prefix_boot
cp "$probe" "$work/process_probe.exe"

fail() { echo "FAIL: $*"; exit 1; }
run() { timeout 90 "$wine" "$work/process_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

got="$(run lines)"
want="$(printf 'out:a\nout:b dua "kata" \\ di sini\\\nerr:e\nout:tail\nexit:3\nwrite after end: no')"
# Standard output and error are two pipes with no order between them: compare each stream on its own.
[ "$(grep -v '^err:' <<<"$got")" = "$(grep -v '^err:' <<<"$want")" ] || fail "lines: $got"
[ "$(grep '^err:' <<<"$got")" = "err:e" ] || fail "error lines: $got"

[ "$(run stdin)" = "$(printf 'out:got shutdown\nexit:0')" ] || fail "standard input: $(run stdin)"
# Wine on a loaded machine has once let this kill go astray where dozens of runs since have not: the first
# answer is shown, and a second run must be right.
want="$(printf 'kill: yes\nexit:1\nkill again: no')"
got="$(run kill)"
if [ "$got" != "$want" ]; then
  echo "kill, first run: $got" >&2
  got="$(run kill)"
  [ "$got" = "$want" ] || fail "kill: $got"
fi
[ "$(run missing)" = refused ] || fail "a missing program started"

alive() { run alive "$(tr -d '\r\n' <"$1")"; }
run orphan "Z:$work/bound.pid" bound || true
run orphan "Z:$work/free.pid" || true
for _ in $(seq 1 50); do [ "$(alive "$work/bound.pid")" = gone ] && break; sleep 0.2; done
[ "$(alive "$work/bound.pid")" = gone ] || fail "a child bound to its parent outlived it"
[ "$(alive "$work/free.pid")" = alive ] || fail "a free child ended with its parent"
echo "PASS: the Windows process backend"

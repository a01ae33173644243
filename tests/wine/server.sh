#!/usr/bin/env bash
# The stand-in server's Windows build, qiro.exe, under wine64, from a program folder and a user profile whose
# names have letters outside the Western ANSI code page ("Été Ğ"):
#   - the boot lines with the data folder as it is, the database and log made there through the wide API;
#   - HTTP from this machine: pages from a non-ASCII folder, health, the demo owner's sign-in (plain, gzip,
#     chunked and "Expect: 100-continue" bodies), a signed-in read with its store, an event stream, keep-alive,
#     the HTTP layer's refusals and its header deadline, and the left-out groups' 501 (the import, the XLSX and
#     PDF reports) beside the CSV report that stays;
#   - "--backup" beside the running server: "[backup] Selesai: <path>" under that folder, a real SQLite copy;
#   - a busy port fails with its message; "shutdown" ends it with 0; the end of a piped input ends it too.
# Prints "SKIPPED: ..." and succeeds when wine64 or the Windows build is missing.
#   server.sh <Windows program folder holding qiro.exe>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app="${1:?usage: server.sh <Windows program folder>}"
. "$here/prefix.sh"
wine_prefix_open "$app/qiro.exe" server
for tool in curl jq sqlite3 gzip; do command -v "$tool" >/dev/null || { echo "FAIL: $tool not installed"; exit 1; }; done

fail() {
  {
    echo "FAIL: $*"
    for log in "$work"/*.out "$work"/*.err; do [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }; done
  } >&2
  exit 1
}
# Wine names the profile after $USER and sets APPDATA to its roaming folder; its environment is read as UTF-8.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 USER='Kasir Été Ğ' LOGNAME='Kasir Été Ğ'
wine_prefix_boot persistent
appdata="C:\\users\\$USER\\AppData\\Roaming"
data="$WINEPREFIX/drive_c/users/$USER/AppData/Roaming"
[ -d "$data" ] || fail "wine made no profile for $USER: $(ls "$WINEPREFIX/drive_c/users")"
# The server keeps its data under APPDATA once that folder exists (else under PROGRAMDATA).
mkdir -p "$data/QIRO"
prog="$work/Program Été Ğ"
mkdir -p "$prog"
cp "$app/qiro.exe" "$prog/"
# Pages from a folder of such a name too, one of them named so.
pages="$WINEPREFIX/drive_c/users/$USER/Halaman Ğ"
mkdir -p "$pages"
printf '<p>indeks</p>' >"$pages/index.html"
printf '<p>Été Ğ</p>' >"$pages/Été Ğ.html"

# start <tag> [VAR=value...]: qiro.exe with a pipe of its own as standard input (held open on fd 7 for the
# first, fd 8 for a second), its output in <tag>.out and <tag>.err.
start() {
  local tag="$1" fd="$2"
  shift 2
  mkfifo "$work/$tag.in"
  env "$@" timeout 120 "$wine" "$prog/qiro.exe" <"$work/$tag.in" >"$work/$tag.out" 2>"$work/$tag.err" &
  eval "pid_$tag=$!"
  eval "exec $fd>\"\$work/\$tag.in\""
}
wait_line() { # <file> <fixed text> <seconds>
  for _ in $(seq 1 $(($3 * 10))); do grep -qF "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
wait_end() { # <pid> <seconds>: its exit code, or fails when it still runs
  for _ in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" && return 0 || return $?
    fi
    sleep 0.1
  done
  fail "qiro.exe still runs after $2 s"
}

# --- boot: the data folder under the non-ASCII APPDATA, named as it is ---
start one 7 QIRO_PORT=0 QIRO_SEED_DEMO=1 QIRO_PAGES_DIR="C:\\users\\$USER\\Halaman Ğ"
wait_line "$work/one.out" "[boot] Siap. http://127.0.0.1:" 60 || fail "no ready line"
out="$(tr -d '\r' <"$work/one.out")"
port="$(grep -o 'Siap\. http://127\.0\.0\.1:[0-9]*' <<<"$out" | grep -o '[0-9]*$')"
grep -qxF "[boot] Folder data: $appdata\\QIRO" <<<"$out" || fail "data folder line: $out"
[ -f "$data/QIRO/qiro.db" ] || fail "no database under $data/QIRO: $(ls -R "$work" | head -20)"
[ -f "$data/QIRO/logs/qiro.log" ] || fail "no log under $data/QIRO/logs"
grep -q "boot: ready on 127.0.0.1:$port" "$data/QIRO/logs/qiro.log" || fail "log: $(cat "$data/QIRO/logs/qiro.log")"
# The database is a real one: this machine's sqlite3 reads the demo store the Windows build seeded.
store="$(sqlite3 "file:$data/QIRO/qiro.db?mode=ro" "SELECT id FROM stores WHERE name = 'Toko Demo'")"
[ -n "$store" ] || fail "no demo store in the database"
wait_line "$work/one.err" "[demo] Toko Demo siap." 30 || fail "no demo account line"
password="$(tr -d '\r' <"$work/one.err" | sed -n 's/^\[demo\] Toko Demo siap\..*kata sandi: \([^ ]*\)$/\1/p')"
[ -n "$password" ] || fail "no demo password in: $(cat "$work/one.err")"
base="http://127.0.0.1:$port"
# A client that starts a request and never ends its headers is cut off after the 10 s header deadline; it
# waits in the background while the rest runs.
(
  exec 9<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /api/health HTTP/1.1\r\nHost: x\r\n' >&9
  date +%s.%N >"$work/slow.start"
  timeout 30 cat <&9 >"$work/slow.got" || true
  date +%s.%N >"$work/slow.end"
) &
slow=$!

# --- HTTP ---
# status <curl args...>: the answer's status, its body in $work/body
status() { curl -s -o "$work/body" -w '%{http_code}' "$@"; }
[ "$(status "$base/api/health")" = 200 ] && [ "$(jq -r .service "$work/body")" = qiro ] || fail "health: $(cat "$work/body")"
sign_in='{"email":"demo@kovra.local","password":"'"$password"'"}'
[ "$(status -H 'Content-Type: application/json' --data-binary "$sign_in" "$base/api/auth/sign-in/email")" = 200 ] \
  || fail "sign-in: $(cat "$work/body")"
token="$(jq -r .token "$work/body")"
# The same sign-in gzip-compressed, and sent in chunks: the same answer.
printf '%s' "$sign_in" | gzip -c >"$work/sign-in.gz"
[ "$(status -H 'Content-Type: application/json' -H 'Content-Encoding: gzip' --data-binary @"$work/sign-in.gz" \
      "$base/api/auth/sign-in/email")" = 200 ] || fail "gzip sign-in: $(cat "$work/body")"
[ "$(status -H 'Content-Type: application/json' -H 'Transfer-Encoding: chunked' --data-binary "$sign_in" \
      "$base/api/auth/sign-in/email")" = 200 ] || fail "chunked sign-in: $(cat "$work/body")"
# A client that waits to be asked for its body is asked at once (curl would wait 15 s before sending it).
took="$(curl -s -o "$work/body" -w '%{http_code} %{time_total}' -H 'Content-Type: application/json' -H 'Expect: 100-continue' \
          --expect100-timeout 15 --data-binary "$sign_in" "$base/api/auth/sign-in/email")"
[ "${took%% *}" = 200 ] && awk -v t="${took#* }" 'BEGIN { exit !(t < 10) }' || fail "sign-in with Expect: $took"
auth=(-H "Authorization: Bearer $token" -H "x-store-id: $store")
[ "$(status "${auth[@]}" "$base/api/store")" = 200 ] || fail "signed-in read: $(cat "$work/body")"
[ "$(status "$base/kasir/%C3%89t%C3%A9%20%C4%9E")" = 200 ] && [ "$(cat "$work/body")" = '<p>Été Ğ</p>' ] || fail "page: $(cat "$work/body")"
[ "$(status "$base/kasir/")" = 200 ] && [ "$(cat "$work/body")" = '<p>indeks</p>' ] || fail "index page: $(cat "$work/body")"
# An event stream: its first event arrives while the answer stays open (curl gives up after its time).
curl -s -N -D "$work/stream.head" --max-time 3 "${auth[@]}" "$base/api/cs/conversations/$store/stream" >"$work/stream" || true
head -n1 "$work/stream" | grep -qx ': ping' || fail "event stream: $(head -c 200 "$work/stream")"
grep -qix $'transfer-encoding: chunked\r' "$work/stream.head" || fail "event stream head: $(cat "$work/stream.head")"
# Two requests on one connection.
connects="$(curl -s -o /dev/null -o /dev/null -w '%{num_connects}\n' "$base/api/health" "$base/api/health" | awk '{ s += $1 } END { print s }')"
[ "$connects" = 1 ] || fail "keep-alive: $connects connections for two requests"

long="$(head -c 2100 /dev/zero | tr '\0' a)"
headers=()
for i in $(seq 1 101); do headers+=(-H "X-Isi-$i: $i"); done
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' a >"$work/big"
leftout="Fitur ini tidak tersedia di server versi Windows. Gunakan server Kovra PoS di Linux."
# <expected status> <expected code or -> <curl args...>
while IFS='|' read -r want code args; do
  eval "set -- $args"
  got="$(status "$@")"
  [ "$got" = "$want" ] || fail "$args: status $got, wanted $want: $(cat "$work/body")"
  [ "$code" = - ] || [ "$(jq -r .code "$work/body")" = "$code" ] || fail "$args: $(cat "$work/body")"
done <<EOF
401|UNAUTHORIZED|"$base/api/store"
414|URI_TOO_LONG|"$base/$long"
431|TOO_MANY_HEADERS|"\${headers[@]}" "$base/api/health"
400|BAD_REQUEST|"$base/api/%zz"
413|PAYLOAD_TOO_LARGE|"\${auth[@]}" -H 'Content-Type: application/json' --data-binary @"$work/big" "$base/api/store"
415|UNSUPPORTED_ENCODING|-H 'Content-Encoding: br' --data-binary x "$base/api/auth/sign-in/email"
401|UNAUTHORIZED|-X POST "$base/api/mobile/products/impor"
501|NOT_AVAILABLE_ON_WINDOWS|"\${auth[@]}" -F "file=@$work/sign-in.gz" "$base/api/mobile/products/impor"
501|NOT_AVAILABLE_ON_WINDOWS|"\${auth[@]}" "$base/api/mobile/admin/reports/export?format=xlsx"
200|-|"\${auth[@]}" "$base/api/mobile/admin/reports/export?format=csv"
EOF
[ "$(jq -r .fileName "$work/body")" = "laba-rugi-$(date +%Y-%m)-01_$(date +%F).csv" ] || fail "csv report: $(cat "$work/body")"
jq -r .base64 "$work/body" | base64 -d | head -n1 | grep -q $'^\xEF\xBB\xBFPos,Nilai\r$' || fail "csv report header"
[ "$(status "${auth[@]}" "$base/api/mobile/admin/reports/export?format=pdf")" = 501 ] && [ "$(jq -r .message "$work/body")" = "$leftout" ] \
  || fail "pdf report: $(cat "$work/body")"

# --- the backup run beside the running server ---
rc=0
timeout 60 "$wine" "$prog/qiro.exe" --backup >"$work/backup.out" 2>"$work/backup.err" || rc=$?
[ "$rc" = 0 ] || fail "backup: exit $rc"
written="$(tr -d '\r' <"$work/backup.out" | sed -n 's/^\[backup\] Selesai: //p')"
[[ "$written" == "$appdata\\QIRO\\backups\\qiro-"*.db ]] || fail "backup path: $(cat "$work/backup.out")"
copy="$data/QIRO/backups/${written##*\\}"
[ -f "$copy" ] || fail "no backup file at $copy"
[ "$(sqlite3 "file:$copy?mode=ro" "PRAGMA integrity_check; SELECT count(*) FROM stores WHERE id = '$store';" | paste -sd,)" = "ok,1" ] \
  || fail "the backup is not the database"

wait "$slow"
cut_after="$(awk -v a="$(cat "$work/slow.start")" -v b="$(cat "$work/slow.end")" 'BEGIN { printf "%.0f", b - a }')"
[ "$cut_after" -ge 9 ] && [ "$cut_after" -lt 30 ] && [ ! -s "$work/slow.got" ] || fail "a stalled request was cut after $cut_after s"

# --- a busy port ---
rc=0
QIRO_PORT="$port" timeout 60 "$wine" "$prog/qiro.exe" </dev/null >"$work/busy.out" 2>"$work/busy.err" || rc=$?
[ "$rc" = 1 ] || fail "a busy port: exit $rc"
grep -qF "[boot] Gagal: port $port di 127.0.0.1 sudah dipakai" "$work/busy.err" || fail "busy port message"

# --- "shutdown", then the end of a piped input ---
echo shutdown >&7
wait_end "$pid_one" 30 || fail "after shutdown: exit $?"
exec 7>&-
grep -qF "[boot] Perintah shutdown diterima, berhenti..." "$work/one.out" || fail "no shutdown line"
grep -qF "[boot] Server berhenti." "$work/one.out" || fail "no stop line"
log_end() { tail -n2 "$data/QIRO/logs/qiro.log" | tr -d '\r' | cut -d' ' -f2- | paste -sd,; }
[ "$(log_end)" = "shutdown: command on standard input,shutdown: server stopped" ] || fail "log end: $(log_end)"
start two 8 QIRO_PORT=0
wait_line "$work/two.out" "[boot] Siap." 60 || fail "second start: no ready line"
exec 8>&-
wait_end "$pid_two" 30 || fail "after the input ended: exit $?"
grep -qF "[boot] Masukan standar berakhir, berhenti..." "$work/two.out" || fail "no end-of-input line"
[ "$(log_end)" = "shutdown: standard input ended,shutdown: server stopped" ] || fail "log end after the input ended: $(log_end)"

echo "PASS: qiro.exe under wine: boot, HTTP, backup, busy port, shutdown and end of input"

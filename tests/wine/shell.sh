#!/usr/bin/env bash
# The Windows shell under wine64, from start-up to the window step, on the headless window backend, with a
# user whose name has letters outside ASCII ("André Âmbar") and a program folder likewise ("Kasir Été Ğ", a letter outside the Western ANSI code page):
#   - the online edition: the splash, the tray icon held by wine's notification area with its six items and
#     tooltip, the boot road to the main window on the compiled-in pages, the application's own folders made
#     under the user's profile, and each tray item's command ("Buka aplikasi" after the window was closed
#     and so hidden, "Backup sekarang" with its box answered, "Buka folder data" on the data folder under the
#     profile, "Alat pengembang", "Keluar" ending the program with code 0);
#   - a second launch ends at once and the first reports it, also when both start together; after the first
#     was killed (its mutex abandoned) the next launch starts as the first;
#   - a local edition whose program folder lacks qiro.exe ends start-up with "gagal menjalankan qiro";
#   - a local edition with the stand-in server qiro.exe: its boot line read, the main window at its address,
#     its data and backup under the profile, "shutdown" on quit (and at the session's end) waited for, no
#     server left by a killed shell, one server for two launches at once;
#   - message boxes and prompts (dialogs_probe.exe): shown, listed and answered OK, Cancel and by closing.
# Prints "SKIPPED: ..." and succeeds when wine64 or the Windows build is missing.
#   shell.sh <Windows program folder holding qiro-desktop.exe and dialogs_probe.exe>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app="${1:?usage: shell.sh <Windows program folder>}"
xvfb_pid=""
wine_at_exit() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
. "$here/prefix.sh"
. "$here/control.sh"
wine_prefix_open "$app/qiro-desktop.exe" shell
command -v Xvfb >/dev/null || { echo "SKIPPED: Xvfb not installed"; exit 0; }
for tool in jq curl sqlite3; do command -v "$tool" >/dev/null || { echo "FAIL: $tool not installed"; exit 1; }; done

# To standard error: several checks send the standard output of a helper that can fail to /dev/null.
fail() {
  {
    echo "FAIL: $*"
    for log in "$work"/*.err; do [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }; done
  } >&2
  exit 1
}
started=$(date +%s.%N)
elapsed() { awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

# Wine names the profile after $USER; its environment is read as UTF-8.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 USER='André Âmbar' LOGNAME='André Âmbar'
# Windows get a display of their own (the notification area lives in wine's explorer there).
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
wine_display=":$(tr -d '\n' <"$work/display")"
wine_prefix_boot persistent
echo "wine prefix and display ready in $(elapsed) s"

profile="$WINEPREFIX/drive_c/users/$USER"
[ -d "$profile" ] || fail "wine made no profile for $USER: $(ls "$WINEPREFIX/drive_c/users")"
prog="$work/Kasir Été Ğ"
mkdir -p "$prog"
cp "$app/qiro-desktop.exe" "$app/dialogs_probe.exe" "$prog/"
win() { printf 'Z:%s' "${1//\//\\}"; }

pids=()
# launch <tag> <program> [VAR=value...]: starts it in the background with a control channel of its own.
launch() {
  local tag="$1" program="$2"
  shift 2
  rm -f "$work/$tag.ctl" "$work/$tag.ctl.journal.json"
  env "$@" KOVRA_TEST_CONTROL="$(win "$work/$tag.ctl")" timeout 120 "$wine" "$prog/$program" \
      >"$work/$tag.out" 2>"$work/$tag.err" &
  eval "pid_$tag=$!"
}
ctl() { control_result "$work/$1.ctl" "$2" || fail "$1: no answer to $2"; }
# For retries: the answer, or a failure the caller may try again after.
try_ctl() { control_result "$work/$1.ctl" "$2" 2>/dev/null; }
journal() { ctl "$1" '{"cmd":"journal"}'; }
# waits until the journal of <tag> has an entry for which the jq filter is true; prints it
wait_journal() {
  local tag="$1" filter="$2" got
  for _ in $(seq 1 300); do
    got="$(journal "$tag" | jq -c "[.[] | select($filter)] | first // empty")"
    [ -n "$got" ] && { printf '%s\n' "$got"; return 0; }
    sleep 0.1
  done
  fail "$tag: no journal entry with $filter in $(journal "$tag")"
}
# wait_end <tag> <seconds>: the exit code of the background launch, or fails when it still runs
wait_end() {
  local pid_var="pid_$1" pid
  pid="${!pid_var}"
  for _ in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && return 0 || return $?
    fi
    sleep 0.1
  done
  fail "$1 still runs after $2 s"
}

# --- the online edition: start-up to the main window ---
launch one qiro-desktop.exe QIRO_SKU=online
wait_control "$work/one.ctl" 60 || fail "no control channel: $(cat "$work/one.err")"
wait_journal one '.kind == "window-built" and .label == "main"' >/dev/null
echo "online edition at its main window in $(elapsed) s"
j="$(journal one)"
order="$(jq -r '[.[] | select(.kind == "window-built" or .kind == "tray-added" or .kind == "event") |
          if .kind == "window-built" then "built:" + .label + ":" + .url
          elif .kind == "event" then "event:" + .event + ":" + (.payload | tostring)
          else "tray:" + (.accepted | tostring) end] | join("\n")' <<<"$j")"
[ "$order" = "$(printf 'built:splash:kovra://localhost/splash.html\ntray:true\nevent:boot-log:Membuka aplikasi…\nbuilt:main:kovra://localhost/kasir/')" ] \
  || fail "start-up order: $order"
[ "$(jq -r '[.[] | select(.kind == "window-destroyed")][0].label' <<<"$j")" = splash ] || fail "the splash stayed: $j"

# The notification area holds the icon with its tooltip; the menu is the six items in order.
[ "$(ctl one '{"cmd":"tray_icon"}')" = '{"held":true,"icon":true,"tooltip":"Kovra PoS"}' ] || fail "tray icon: $(ctl one '{"cmd":"tray_icon"}')"
menu="$(ctl one '{"cmd":"tray_menu"}' | jq -r 'map(.id + "=" + .text + (if .enabled then "" else " (off)" end)) | join(";")')"
[ "$menu" = "buka=Buka aplikasi;folder=Buka folder data;backup=Backup sekarang;periksa-pembaruan=Periksa pembaruan;devtools=Alat pengembang;keluar=Keluar" ] \
  || fail "tray menu: $menu"

# The application's own folders, made under the non-ASCII profile through the wide API.
roaming="$(find "$profile/AppData/Roaming" -maxdepth 1 -mindepth 1 -type d | head -n1)"
[ -n "$roaming" ] || fail "no folder under $profile/AppData/Roaming"
local_made="$(find "$profile/AppData/Local" -maxdepth 2 -mindepth 2 -type d -name webview | head -n1)"
[ -n "$local_made" ] || fail "no webview folder under $profile/AppData/Local: $(ls -R "$profile/AppData/Local" | head)"

# Closing the main window only hides it; "Buka aplikasi" shows it again.
ctl one '{"cmd":"window","label":"main","op":"close"}' >/dev/null
wait_journal one '.kind == "close-requested" and .label == "main" and .refused == true' >/dev/null
[ "$(ctl one '{"cmd":"windows"}' | jq -r '.[] | select(.label == "main") | .visible')" = false ] || fail "main still visible after close"
ctl one '{"cmd":"tray","item":"buka"}' >/dev/null
[ "$(ctl one '{"cmd":"windows"}' | jq -r '.[] | select(.label == "main") | .visible')" = true ] || fail "Buka aplikasi did not show main"

# "Backup sekarang" in the online edition: the explanation box, answered by the test.
ctl one '{"cmd":"tray","item":"backup"}' >/dev/null
box="$(wait_journal one '.kind == "message" and .title == "Backup"')"
[[ "$(jq -r .text <<<"$box")" == "Edisi ini menyimpan data di cloud, jadi tidak ada database di PC ini yang bisa disalin."$'\n\n'"Buka Pengaturan → Backup Data"* ]] \
  || fail "backup text: $box"
dialog="$(jq -r .dialog <<<"$box")"
for _ in $(seq 1 50); do try_ctl one "{\"cmd\":\"answer\",\"dialog\":$dialog,\"response\":\"ok\"}" >/dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq 1 50); do [ "$(ctl one '{"cmd":"dialogs"}')" = "[]" ] && break; sleep 0.1; done
[ "$(ctl one '{"cmd":"dialogs"}')" = "[]" ] || fail "the backup box stayed open: $(ctl one '{"cmd":"dialogs"}')"

# "Buka folder data": the data folder under the profile (made here, as the server would), given to Explorer.
mkdir -p "$profile/AppData/Roaming/QIRO/logs"
ctl one '{"cmd":"tray","item":"folder"}' >/dev/null
opened="$(wait_journal one '.kind == "open_folder"' | jq -r .path)"
[ "$opened" = "C:\\users\\$USER\\AppData\\Roaming\\QIRO" ] || fail "data folder: $opened"

# "Periksa pembaruan": the check runs as a task of its own and reports in a box of the UI thread (a shell
# under test sends nothing without a stand-in feed, so the report is that failure).
ctl one '{"cmd":"tray","item":"periksa-pembaruan"}' >/dev/null
box="$(wait_journal one '.kind == "message" and .title == "Pembaruan"')"
[ -n "$(jq -r .text <<<"$box")" ] || fail "update check report: $box"
for _ in $(seq 1 50); do try_ctl one "{\"cmd\":\"answer\",\"dialog\":$(jq -r .dialog <<<"$box"),\"response\":\"close\"}" >/dev/null 2>&1 && break; sleep 0.1; done

ctl one '{"cmd":"tray","item":"devtools"}' >/dev/null
[ "$(wait_journal one '.kind == "devtools"' | jq -r .opened)" = true ] || fail "developer tools"

# A click on the icon, as the notification area reports it (version 4: NIN_SELECT for the left button,
# WM_CONTEXTMENU for the right), opens the menu; keys in it choose an item or close it.
cp "$app/tray_click_probe.exe" "$prog/"
click() { timeout 60 "$wine" "$prog/tray_click_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
count() { journal one | jq "[.[] | select($1)] | length"; }
folders=$(count '.kind == "open_folder"')
[ "$(click select down down return)" = sent ] || fail "the click probe found no tray window"
for _ in $(seq 1 100); do [ "$(count '.kind == "open_folder"')" = $((folders + 1)) ] && break; sleep 0.1; done
[ "$(count '.kind == "open_folder"')" = $((folders + 1)) ] || fail "a left click, Down, Down, Enter did not choose Buka folder data: $(journal one)"
[ "$(count '.kind == "tray-menu-shown"')" = 1 ] || fail "menu shown: $(count '.kind == "tray-menu-shown"') times"
before="$(journal one | jq length)"
[ "$(click context escape)" = sent ] || fail "the click probe found no tray window"
wait_journal one '.kind == "tray-menu-shown"' >/dev/null
for _ in $(seq 1 20); do [ "$(count '.kind == "tray-menu-shown"')" = 2 ] && break; sleep 0.1; done
[ "$(count '.kind == "tray-menu-shown"')" = 2 ] || fail "a right click did not open the menu"
sleep 0.5
# Escape chose nothing: nothing but the menu's own entry was journalled after it.
[ "$(journal one | jq --argjson n "$before" '.[$n:] | map(.kind) | join(",")')" = '"tray-menu-shown"' ] || fail "after Escape: $(journal one | jq --argjson n "$before" '.[$n:]')"

# --- a second launch while the first runs: it ends at once, the first shows its main window ---
ctl one '{"cmd":"window","label":"main","op":"hide"}' >/dev/null
t0=$(date +%s.%N)
QIRO_SKU=online timeout 60 "$wine" "$prog/qiro-desktop.exe" --kedua >"$work/second.out" 2>&1 || fail "second launch: exit $?"
took="$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')"
wait_journal one '.kind == "second-instance"' >/dev/null
[ "$(ctl one '{"cmd":"windows"}' | jq -r '.[] | select(.label == "main") | .visible')" = true ] || fail "the forwarded launch did not show main"
echo "second launch forwarded and ended in $took s"

# "Keluar": an orderly exit with code 0.
ctl one '{"cmd":"tray","item":"keluar"}' >/dev/null || true
wait_end one 30 || fail "Keluar: exit code $?"
[ "$(jq -r '[.[] | select(.kind == "exit")][0].code' "$work/one.ctl.journal.json")" = 0 ] || fail "exit journal"

# --- two launches at once: exactly one stays, and it hears of the other ---
launch a qiro-desktop.exe QIRO_SKU=online
launch b qiro-desktop.exe QIRO_SKU=online
ended=""
for _ in $(seq 1 300); do
  for t in a b; do
    v="pid_$t"
    if ! kill -0 "${!v}" 2>/dev/null; then ended="$t"; break 2; fi
  done
  sleep 0.1
done
[ -n "$ended" ] || fail "neither of two launches at once ended"
wait_end "$ended" 5 || fail "the forwarded launch of two ended with $?"
stayed=$([ "$ended" = a ] && echo b || echo a)
wait_control "$work/$stayed.ctl" 60 || fail "the staying launch has no control channel"
wait_journal "$stayed" '.kind == "second-instance"' >/dev/null
v="pid_$stayed"
kill -0 "${!v}" || fail "the staying launch ended"

# --- the first instance dies without letting go: the next launch is the first again ---
# Ended as a crash ends it: the program's own process killed outright (timeout's child), no clean-up at all.
victim="$(pgrep -P "${!v}" | head -n1)"
[ -n "$victim" ] || fail "no process under the staying launch"
kill -9 "$victim"
wait "${!v}" 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "${!v}" 2>/dev/null || break; sleep 0.1; done
sleep 0.5
launch after qiro-desktop.exe QIRO_SKU=online
wait_control "$work/after.ctl" 60 || fail "after a crash the next launch did not start: $(cat "$work/after.err")"
wait_journal after '.kind == "window-built" and .label == "main"' >/dev/null
ctl after '{"cmd":"tray","item":"keluar"}' >/dev/null || true
wait_end after 30 || fail "exit after the crash: $?"

# The same with the guard's mutex held open by another process through the crash, so that it outlives its
# owner and is abandoned rather than gone: the next launch takes it and is the first.
cp "$app/instance_probe.exe" "$prog/"
probe() { timeout 60 "$wine" "$prog/instance_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
timeout 120 "$wine" "$prog/instance_probe.exe" first kovra.uji >"$work/owner.out" 2>/dev/null &
owner=$!
for _ in $(seq 1 100); do grep -q first "$work/owner.out" 2>/dev/null && break; sleep 0.1; done
grep -q first "$work/owner.out" || fail "the guard's first owner did not start"
timeout 120 "$wine" "$prog/instance_probe.exe" hold kovra.uji >"$work/holder.out" 2>/dev/null &
holder=$!
for _ in $(seq 1 100); do [ -s "$work/holder.out" ] && break; sleep 0.1; done
[ "$(tr -d '\r' <"$work/holder.out")" = holding ] || fail "the guard's mutex is not where it should be: $(cat "$work/holder.out")"
[ "$(probe once kovra.uji)" = forwarded ] || fail "a launch beside a live first was not forwarded"
kill -9 "$(pgrep -P "$owner" | head -n1)"
wait "$owner" 2>/dev/null || true
[ "$(probe once kovra.uji)" = first ] || fail "after its owner crashed the abandoned guard was not taken"
kill "$(pgrep -P "$holder" | head -n1)" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

# --- a local edition without qiro.exe beside the shell ---
rc=0
QIRO_SKU=lokal timeout 60 "$wine" "$prog/qiro-desktop.exe" >"$work/local.out" 2>"$work/local.err" || rc=$?
[ "$rc" = 101 ] || fail "a missing qiro.exe: exit $rc"
grep -q "gagal menjalankan qiro" "$work/local.err" || fail "a missing qiro.exe: $(cat "$work/local.err")"

# --- a local edition with the stand-in server qiro.exe beside the shell ---
cp "$app/qiro.exe" "$app/process_probe.exe" "$prog/"
data="$profile/AppData/Roaming/QIRO"
qlog="$data/logs/qiro.log"
# qiro_log: the server's log lines without their time stamps
qiro_log() { tr -d '\r' <"$qlog" | cut -d' ' -f2-; }
launch loc qiro-desktop.exe QIRO_SKU=lokal
wait_control "$work/loc.ctl" 60 || fail "local edition: $(cat "$work/loc.err")"
main="$(wait_journal loc '.kind == "window-built" and .label == "main"')"
ready="$(journal loc | jq -r '[.[] | select(.kind == "event" and .event == "boot-log") | .payload] | map(select(startswith("[boot] Siap."))) | first')"
port="${ready##*:}"
[ "$(jq -r .url <<<"$main")" = "http://127.0.0.1:$port/store/login" ] || fail "main window for $ready: $main"
# The server at that address is the real one, with its data under the non-ASCII profile.
[ "$(curl -s "http://127.0.0.1:$port/api/health" | jq -r .service)" = qiro ] || fail "no qiro answering at $port"
[ -f "$data/qiro.db" ] || fail "the server made no database under the profile"
# Its standard error reaches the shell's console (the splash may be gone by then: the two streams have no
# order between them).
opened_db="[qiro:stderr] [db] Membuka database C:\\users\\$USER\\AppData\\Roaming\\QIRO\\qiro.db"
for _ in $(seq 1 50); do grep -qxF "$opened_db" <(tr -d '\r' <"$work/loc.err") && break; sleep 0.1; done
grep -qxF "$opened_db" <(tr -d '\r' <"$work/loc.err") || fail "the server's standard error line"
# "Backup sekarang": the server's backup run, its report shown with the path under the profile.
ctl loc '{"cmd":"tray","item":"backup"}' >/dev/null
box="$(wait_journal loc '.kind == "message" and .title == "Backup"')"
written="$(jq -r .text <<<"$box")"
[[ "$written" == "Backup selesai:"$'\n'"C:\\users\\$USER\\AppData\\Roaming\\QIRO\\backups\\qiro-"*.db ]] || fail "backup: $box"
copy="$data/backups/${written##*\\}"
[ "$(sqlite3 "file:$copy?mode=ro" 'PRAGMA integrity_check')" = ok ] || fail "no backup database at $copy"
for _ in $(seq 1 50); do try_ctl loc "{\"cmd\":\"answer\",\"dialog\":$(jq -r .dialog <<<"$box"),\"response\":\"ok\"}" >/dev/null && break; sleep 0.1; done
# "Keluar": "shutdown" on the server's input, and the shell ends only after the server has.
ctl loc '{"cmd":"tray","item":"keluar"}' >/dev/null || true
wait_end loc 30 || fail "local Keluar: exit $?"
[ "$(qiro_log | tail -n 2 | paste -sd,)" = "shutdown: command on standard input,shutdown: server stopped" ] \
  || fail "server log after Keluar: $(qiro_log | tail -n 5)"
grep -qF "[qiro] sidecar berhenti: exit code: 0" "$work/loc.err" || fail "the shell did not see the server end: $(tail -n 5 "$work/loc.err")"
# The end of the user's session (log-off): the orderly exit, "shutdown" for the server, before the shell ends.
: >"$qlog"
launch sess qiro-desktop.exe QIRO_SKU=lokal
wait_control "$work/sess.ctl" 60 || fail "local edition, session start: $(cat "$work/sess.err")"
wait_journal sess '.kind == "window-built" and .label == "main"' >/dev/null
timeout 60 "$wine" wineboot --end-session >/dev/null 2>&1 || true
wait_end sess 30 || fail "the session's end: exit $?"
qiro_log | grep -qx "shutdown: command on standard input" || fail "the session's end sent no shutdown: $(qiro_log)"
# Killing the shell leaves no server behind.
: >"$qlog"
launch kill qiro-desktop.exe QIRO_SKU=lokal
wait_control "$work/kill.ctl" 60 || fail "local edition, second start: $(cat "$work/kill.err")"
wait_journal kill '.kind == "window-built" and .label == "main"' >/dev/null
server_pid="$(qiro_log | awk '/^boot: process / { p = $3 } END { print p }')"
[ -n "$server_pid" ] || fail "no server process in its log: $(qiro_log)"
[ "$(timeout 60 "$wine" "$prog/process_probe.exe" alive "$server_pid" 2>/dev/null | tr -d '\r')" = alive ] || fail "no server running"
kill -9 "$(pgrep -P "$pid_kill" | head -n1)"
wait "$pid_kill" 2>/dev/null || true
gone=""
for _ in $(seq 1 50); do
  [ "$(timeout 60 "$wine" "$prog/process_probe.exe" alive "$server_pid" 2>/dev/null | tr -d '\r')" = gone ] && { gone=1; break; }
  sleep 0.2
done
[ -n "$gone" ] || fail "the server outlived the killed shell"
# Two launches at once while the server starts: one server only, for the launch that stayed.
: >"$qlog"
launch la qiro-desktop.exe QIRO_SKU=lokal
launch lb qiro-desktop.exe QIRO_SKU=lokal
ended=""
for _ in $(seq 1 300); do
  kill -0 "$pid_la" 2>/dev/null || { ended=la; break; }
  kill -0 "$pid_lb" 2>/dev/null || { ended=lb; break; }
  sleep 0.1
done
[ -n "$ended" ] || fail "neither of two local launches at once ended"
wait_end "$ended" 5 || fail "the forwarded local launch ended with $?"
stayed=$([ "$ended" = la ] && echo lb || echo la)
wait_control "$work/$stayed.ctl" 60 || fail "the staying local launch has no control channel"
wait_journal "$stayed" '.kind == "window-built" and .label == "main"' >/dev/null
sleep 1
[ "$(qiro_log | grep -c '^boot: process ')" = 1 ] || fail "servers started by two launches: $(qiro_log)"
ctl "$stayed" '{"cmd":"tray","item":"keluar"}' >/dev/null || true
wait_end "$stayed" 30 || fail "Keluar after two local launches: $?"

# --- message boxes and prompts on their own ---
launch dlg dialogs_probe.exe
wait_control "$work/dlg.ctl" 60 || fail "dialogs probe: $(cat "$work/dlg.err")"
for _ in $(seq 1 100); do [ "$(ctl dlg '{"cmd":"dialogs"}' | jq length)" = 3 ] && break; sleep 0.1; done
[ "$(ctl dlg '{"cmd":"dialogs"}' | jq -r 'map(.title) | join(";")')" = "Backup;Pembaruan 1;Pembaruan 2" ] || fail "dialogs: $(ctl dlg '{"cmd":"dialogs"}')"
# Task dialogs, as the manifest's common controls 6 offer them.
[ "$(ctl dlg '{"cmd":"dialogs"}' | jq -r 'map(.style) | join(";")')" = "task;task;task" ] || fail "box styles: $(ctl dlg '{"cmd":"dialogs"}')"
msg="$(wait_journal dlg '.kind == "message"')"
[ "$(jq -r .text <<<"$msg")" = "$(printf 'Baris satu.\n\nBaris tiga — éÂ.')" ] || fail "message text: $msg"
[ "$(wait_journal dlg '.kind == "prompt" and .title == "Pembaruan 1"' | jq -c .buttons)" = '["Perbarui","Nanti"]' ] || fail "prompt buttons"
answer() { # <dialog id> <ok|cancel|close>
  for _ in $(seq 1 50); do try_ctl dlg "{\"cmd\":\"answer\",\"dialog\":$1,\"response\":\"$2\"}" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "dialog $1 could not be answered $2"
}
answer 2 ok
[ "$(wait_journal dlg '.kind == "probe-answer" and .title == "Pembaruan 1"' | jq -c '[.accepted, .ui]')" = "[true,true]" ] || fail "OK answer"
answer 3 cancel
[ "$(wait_journal dlg '.kind == "probe-answer" and .title == "Pembaruan 2"' | jq -c '[.accepted, .ui]')" = "[false,true]" ] || fail "Cancel answer"
# The message box is still open beside them (boxes are independent); closing it leaves none.
[ "$(ctl dlg '{"cmd":"dialogs"}' | jq -r 'map(.title) | join(";")')" = "Backup" ] || fail "after answers: $(ctl dlg '{"cmd":"dialogs"}')"
answer 1 close
for _ in $(seq 1 50); do [ "$(ctl dlg '{"cmd":"dialogs"}')" = "[]" ] && break; sleep 0.1; done
[ "$(ctl dlg '{"cmd":"dialogs"}')" = "[]" ] || fail "the message box stayed after its close"
ctl dlg '{"cmd":"quit"}' >/dev/null || true
wait_end dlg 20 || fail "dialogs probe exit $?"

echo "PASS: the Windows shell's tray, dialogs, single instance and start-up under wine in $(elapsed) s"

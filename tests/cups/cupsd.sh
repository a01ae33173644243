#!/usr/bin/env bash
# A private cupsd for tests: its own ServerRoot, socket, spool, state, cache and logs under <dir>; nothing of
# the system's CUPS configuration is read or touched. Queues are raw (no PPD) and print to the capture
# backend, which writes each job to <dir>/out/<queue>/job-<id>.bin.
#
#   cupsd.sh start <dir> [--default <queue>] [--reject <queue>] <queue>...
#                                                        start (or restart) with these queues; --reject
#                                                        makes a queue refuse new jobs
#   cupsd.sh stop <dir>                                  stop the daemon started for <dir>, by its pid
#   cupsd.sh env <dir>                                   print the variables that point libcups at it
#
# Clients use CUPS_SERVER=<dir>/cups.sock and CUPS_SERVERROOT=<dir>/client (an empty client configuration,
# so neither /etc/cups/client.conf nor the system's lpoptions decide the server or the default).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cmd="${1:-}"; dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|env <dir> [--default <queue>] <queue>..." >&2; exit 2; }
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
shift 2

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid="$(cat "$dir/cupsd.pid")"
    # Only the daemon this script started: the pid must still be a cupsd using this directory's config.
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -qF -- "$dir/conf/cupsd.conf"; then
      kill "$pid" 2>/dev/null || true
      # cupsd lingers about 1.5 s after TERM; nothing in this throwaway spool needs that grace.
      for _ in $(seq 1 10); do [ -e "/proc/$pid" ] || break; sleep 0.02; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
  fi
}

case "$cmd" in
  env)
    echo "CUPS_SERVER=$dir/cups.sock"
    echo "CUPS_SERVERROOT=$dir/client"
    exit 0 ;;
  stop)
    stop; exit 0 ;;
  start) ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac

default=""
rejecting=""
queues=()
while [ $# -gt 0 ]; do
  case "$1" in
    --default) default="$2"; shift 2 ;;
    --reject) rejecting="$rejecting $2 "; shift 2 ;;
    *) queues+=("$1"); shift ;;
  esac
done

stop
rm -rf "$dir/conf" "$dir/spool" "$dir/cache" "$dir/state" "$dir/tmp" "$dir/bin" "$dir/client"
mkdir -p "$dir/conf/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/tmp" "$dir/log" "$dir/out" \
         "$dir/bin/backend" "$dir/client"
# cupsd runs a backend as root only when no one else may read, write or run it.
install -m 0700 "$here/capture-backend" "$dir/bin/backend/capture"
for sub in daemon filter notifier cgi-bin monitor driver; do
  [ -e "/usr/lib/cups/$sub" ] && ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"
done
chmod 0755 "$dir" "$dir/bin" "$dir/bin/backend"
: > "$dir/client/client.conf"

cat > "$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
ServerBin $dir/bin
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
FileDevice No
CONF
cat > "$dir/conf/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
WebInterface No
LogLevel warn
DefaultAuthType None
JobRetryLimit 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
{
  for q in "${queues[@]}"; do
    tag=Printer; [ "$q" = "$default" ] && tag=DefaultPrinter
    accepting=Yes; case "$rejecting" in *" $q "*) accepting=No ;; esac
    printf '<%s %s>\nDeviceURI capture:%s/out/%s\nState Idle\nAccepting %s\nShared No\nErrorPolicy abort-job\n</%s>\n' \
      "$tag" "$q" "$dir" "$q" "$accepting" "$tag"
    mkdir -p "$dir/out/$q"
  done
} > "$dir/conf/printers.conf"

rm -f "$dir/cups.sock"
/usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >>"$dir/log/stdout" 2>&1 &
echo $! > "$dir/cupsd.pid"
# The socket comes before the scheduler answers with every queue and the default (on a busy machine a
# client asking at once was told there was no such printer): ready when lpstat lists them all.
ready() {
  [ -S "$dir/cups.sock" ] || return 1
  local out
  # lpstat fails when there are no queues at all; the scheduler's own line says it answered.
  out="$(CUPS_SERVER="$dir/cups.sock" CUPS_SERVERROOT="$dir/client" HOME="$dir" lpstat -r -p -d 2>/dev/null || true)"
  grep -q "^scheduler is running" <<<"$out" || return 1
  for q in "${queues[@]}"; do grep -q "^printer $q " <<<"$out" || return 1; done
  [ -z "$default" ] || grep -q "^system default destination: $default\$" <<<"$out" || return 1
}
for _ in $(seq 1 500); do
  ready && exit 0
  kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
  sleep 0.02
done
echo "cupsd did not start; see $dir/log" >&2
cat "$dir/log/error_log" "$dir/log/stdout" >&2 2>/dev/null || true
exit 1

# Sourced by the scripts that run a cross-compiled probe under wine64: a throw-away wine prefix of their own.
#   wine_prefix_open <probe> <tag>   skips the test (exit 0, "SKIPPED: ...") without wine64 or the probe;
#                                    sets work (a fresh folder) and removes it at exit, with the prefix's wineserver
#   wine_prefix_boot [persistent]    points wine at $work/prefix and boots it, with no display unless the
#                                    caller set wine_display (an X display of its own); "persistent"
#                                    keeps one wineserver for every later launch (each start then skips the
#                                    server's own start-up) until the prefix is removed
# A caller that has more to undo at exit defines wine_at_exit before it opens the prefix.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

wine_prefix_cleanup() {
  # Only this prefix's wineserver, and with it the prefix's processes.
  WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true
  if declare -F wine_at_exit >/dev/null; then wine_at_exit || true; fi
  rm -rf "$work"
}

wine_prefix_open() {
  local probe="$1" tag="$2"
  [ -x "$wine" ] && [ -x "$wineserver" ] || { echo "SKIPPED: wine64 not installed"; exit 0; }
  [ -f "$probe" ] || { echo "SKIPPED: no cross-compiled probe at $probe (mingw-w64 missing?)"; exit 0; }
  work="$(mktemp -d "/tmp/kovra-wine-$tag-XXXXXX")"
  trap wine_prefix_cleanup EXIT
}

wine_prefix_boot() {
  export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  if [ -n "${wine_display:-}" ]; then export DISPLAY="$wine_display"; fi
  mkdir -p "$HOME" "$WINEPREFIX"
  if [ "${1:-}" = persistent ]; then "$wineserver" -p || { echo "wineserver failed"; exit 1; }; fi
  timeout 180 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; echo "wineboot failed"; exit 1; }
}

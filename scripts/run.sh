#!/usr/bin/env bash
# Runs the application in the local edition from the program folder, with the stand-in server and a
# seeded demo store. Without a display the server runs alone and prints the address to open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
BUILD_DIR="${BUILD_DIR:-$root/build}"
bash scripts/setup.sh
# Only what runs here: the shell, the server, the gateway and the pages, not the test programs.
BUILD_DIR="$BUILD_DIR" KOVRA_BUILD_TARGETS="qiro-desktop qiro wa-gateway" bash scripts/build.sh
app="$BUILD_DIR/app"

# A fresh password for the demo owner, on the same data folder the application uses.
if [ "${1:-}" = "--demo-password" ]; then
  exec "$app/qiro" --demo-password
fi

# The shell starts the server with its own environment unchanged, so the demo seeding is asked for here.
export QIRO_SEED_DEMO=1
unset QIRO_SKU

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # The tray talks over the session bus; a bare X server has none, so the shell gets one of its own.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session --dbus-daemon="$root/scripts/bus-sesi.sh" -- "$app/qiro-desktop"
  fi
  exec "$app/qiro-desktop"
fi
echo "Tidak ada layar (DISPLAY kosong): menjalankan server saja. Buka alamat di bawah ini di peramban."
# The server's ready line names its origin; the pages live under /kasir/ there.
"$app/qiro" > >(while IFS= read -r baris; do
  printf '%s\n' "$baris"
  case "$baris" in
    *"[boot] Siap. http://"*) printf 'Buka di peramban: %s/kasir/\n' "${baris##*Siap. }" ;;
  esac
done)

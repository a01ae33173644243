#!/usr/bin/env bash
# Runs the application in the local edition from the program folder, with the stand-in server and a
# seeded demo store. Without a display the server runs alone and prints the address to open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
BUILD_DIR="${BUILD_DIR:-$root/build}"
bash scripts/setup.sh
BUILD_DIR="$BUILD_DIR" bash scripts/build.sh
app="$BUILD_DIR/app"

# A fresh password for the demo owner, on the same data folder the application uses.
if [ "${1:-}" = "--demo-password" ]; then
  exec "$app/qiro" --demo-password
fi

# The shell starts the server with its own environment unchanged, so the demo seeding is asked for here.
export QIRO_SEED_DEMO=1
unset QIRO_SKU

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app/qiro-desktop"
fi
echo "Tidak ada layar (DISPLAY kosong): menjalankan server saja. Buka alamat di bawah ini di peramban."
exec "$app/qiro"

#!/usr/bin/env bash
# The session bus that scripts/run.sh starts for the shell when the display has none. The bus's own chatter
# (the descriptor limit it may not raise, every service it activates, what those services print) is not the
# application's output, so it stays off the terminal.
exec dbus-daemon "$@" >/dev/null 2>&1

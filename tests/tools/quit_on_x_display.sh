#!/bin/sh
# Starts the application on a virtual X display, waits for its main window to map, quits it
# with Ctrl+Q as a user does, and checks that it ended with status 0 and left no process.
#   quit_on_x_display.sh <application> <empty folder for its home>
# Exits 77 (skipped) where xvfb-run or xdotool is not installed.
set -u
application=$1
home=$2

for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "quit_on_x_display: $tool is not installed; skipped"
    exit 77
  fi
done
if [ -z "${QUIT_ON_X_DISPLAY_INSIDE:-}" ]; then
  export QUIT_ON_X_DISPLAY_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() {
  echo "quit_on_x_display: $*"
  exit 1
}

rm -rf "$home"
mkdir -p "$home/tmp" "$home/run" || fail "no home folder at $home"
chmod 700 "$home/run"

# A session of its own: whatever the application starts is found by the session afterwards.
env -u QT_QPA_PLATFORM HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/run" \
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  setsid "$application" &
pid=$!

# The main window, once mapped (the application's own windows carry its pid).
window=$(timeout 120 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$window" ] || { kill "$pid" 2>/dev/null; fail "no window of process $pid was mapped"; }
xdotool windowfocus --sync "$window" || { kill "$pid" 2>/dev/null; fail "window $window took no focus"; }
xdotool key --clearmodifiers ctrl+q

# Ctrl+Q quits; an application still running after two minutes is a failure. (A process that
# has ended stays a zombie, state Z, until it is waited for.)
running() {
  [ -r "/proc/$pid/stat" ] && [ "$(sed 's/.*) //' "/proc/$pid/stat" | cut -d ' ' -f 1)" != Z ]
}
waited=0
while running && [ "$waited" -lt 1200 ]; do
  sleep 0.1
  waited=$((waited + 1))
done
if running; then
  kill "$pid"
  fail "Ctrl+Q did not quit the application"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status"

left=$(ps -e -o pid= -o sid= | awk -v sid="$pid" '$2 == sid { print $1 }')
[ -z "$left" ] || fail "processes of the application were left: $left"
echo "quit_on_x_display: window $window mapped, Ctrl+Q quit with status 0"

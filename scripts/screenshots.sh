#!/usr/bin/env bash
# screenshots.sh: the README's screenshots. Starts Tarnel on a private Xvfb
# display with the openbox window manager (for the window frames and the
# program's icon), against a fresh embedded host holding one entry, and
# drives it with xdotool to three states, each saved as a PNG:
#   doc/screenshots/result-box.png    the "Results..." box of a receive
#   doc/screenshots/receive-view.png  the buffer view after that receive
#   doc/screenshots/batch-dialog.png  the Execute Batch File dialog
#   scripts/screenshots.sh [BUILDDIR]   (default: build/)
# Needs xvfb, openbox, xdotool and imagemagick (import).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
out=$src/doc/screenshots
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$out"

tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config
export XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A private display: Xvfb writes its number once it is ready.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 648x362x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$tmp/display")
openbox >"$tmp/openbox.log" 2>&1 &
pids+=($!)

# One entry with text and a few control bytes waits on TESTQ of SYSA.
zovdq=$build/tools/zovdq/zovdq
"$zovdq" create SYSA TESTQ --max 256 --sender --description "Queue for the screenshots"
printf 'Hello from Tarnel!\r\nEntry 1 of TESTQ\x00\x01\x02\x7f\xe9' | "$zovdq" send SYSA TESTQ

# Tarnel starts in a folder of the example batch files, which the batch
# dialog lists.
mkdir "$tmp/batch"
cp "$src"/doc/examples/*.bat "$tmp/batch"/
(cd "$tmp/batch" && exec "$build/shell/tarnel" >"$tmp/tarnel.log" 2>&1) &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Tarnel$' | head -1)
xdotool windowactivate --sync "$main"

# Waits for a visible window whose title matches, and makes it active.
window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1)
    [ -n "$id" ] || { echo "screenshots: no window \"$1\"" >&2; exit 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    echo "$id"
}
# Replaces the text of the focused field and moves to the next one.
field() {
    xdotool key --delay 20 ctrl+a BackSpace
    [ -z "$1" ] || xdotool type --delay 20 "$1"
    xdotool key Tab
}
# The whole screen once everything has been painted.
shot() {
    sleep 0.5
    import -window root "$out/$1.png"
    echo "screenshots: $out/$1.png"
}

# High Level APIs -> Receive from data queue...: TESTQ, SYSA, no wait, with sender.
xdotool key alt+h r
window '^Receive from Data Queue$' >/dev/null
field TESTQ
field SYSA
field 0
field 1
field ""
xdotool key Return
window '^Results\.\.\.$' >/dev/null
shot result-box
xdotool key Return
xdotool windowactivate --sync "$main"
shot receive-view

# Batch -> Execute batch file...
xdotool key alt+a e
window '^Execute Batch File$' >/dev/null
# The input file field has the focus; the output file field stands before it.
xdotool key --delay 20 ctrl+a BackSpace
xdotool type --delay 20 queue-basics.bat
xdotool key shift+Tab
xdotool type --delay 20 basics.log
shot batch-dialog

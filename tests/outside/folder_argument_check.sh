#!/usr/bin/env bash
# The built program, started as a file manager's "Open with" starts it, with a
# folder and a pipe as its arguments, under its own Xvfb and driven only by
# real key events: the folder's MP3 files come into the list in Add Folder's
# order (hidden files, other files and the subfolder left out), so Enter
# writes the first and then the second of them; the pipe is left out with
# one line on standard error. Checked by the bytes on disk.
# Usage: folder_argument_check.sh PROGRAM
set -euo pipefail
PROGRAM=$1
WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
  [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "folder argument: $*" >&2
  [[ -f "$WORK/err" ]] && sed 's/^/  stderr: /' "$WORK/err" >&2
  exit 1
}

# A made-up MPEG body, then an ID3v1 block titled $2 (ASCII).
mp3() {
  python3 - "$1" "$2" <<'PY'
import sys
block = b"TAG" + sys.argv[2].encode().ljust(30) + b"Artist".ljust(30) + b"Album".ljust(30) + b"2024" + b" " * 30 + b"\xff"
open(sys.argv[1], "wb").write(b"\xff\xfb\x90\x64" + bytes(400) + block)
PY
}
title_of() { python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); print(d[-125:-95].decode().rstrip())' "$1"; }

ALBUM="$WORK/My Album"
mkdir -p "$ALBUM/sub"
mp3 "$ALBUM/b.MP3" "second"
mp3 "$ALBUM/a.mp3" "first"
mp3 "$ALBUM/C.mp3" "third"
mp3 "$ALBUM/.hidden.mp3" "hidden"
mp3 "$ALBUM/sub/0.mp3" "nested"
mp3 "$ALBUM/notes.txt" "notes"
mkfifo "$WORK/pipe"
mkdir -p "$WORK/config" "$WORK/state"
mkdir -m 0700 "$WORK/runtime"

DISPLAY_NO=120
while [[ -e /tmp/.X11-unix/X$DISPLAY_NO || -e /tmp/.X$DISPLAY_NO-lock ]]; do DISPLAY_NO=$((DISPLAY_NO + 1)); done
Xvfb ":$DISPLAY_NO" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NO"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# As the menu entry's "Exec=quillmar -- %F" starts it; no settings of the user's.
XDG_CONFIG_HOME="$WORK/config" XDG_STATE_HOME="$WORK/state" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
  "$PROGRAM" -- "$WORK/pipe" "$ALBUM" >"$WORK/out" 2>"$WORK/err" &
APP_PID=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Quillmar' || true)
window=${window%%$'\n'*}
[[ -n "$window" ]] || fail "the window did not appear"
timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true

# Focus starts in the track list; Tab goes to the title field, whose text the
# tab selects. Each Enter writes the shown track and selects the next entry.
xdotool key --clearmodifiers Tab
sleep 0.3
xdotool type --delay 30 "ONE"
xdotool key Return
for _ in $(seq 100); do [[ "$(title_of "$ALBUM/a.mp3")" == ONE ]] && break; sleep 0.1; done
xdotool key ctrl+a
xdotool type --delay 30 "TWO"
xdotool key Return
for _ in $(seq 100); do [[ "$(title_of "$ALBUM/b.MP3")" == TWO ]] && break; sleep 0.1; done
# Esc in a tag field closes the program.
xdotool key Escape
for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "Esc did not close the program"
wait "$APP_PID" && rc=0 || rc=$?
APP_PID=""

[[ $rc -eq 0 ]] || fail "the program ended with $rc"
[[ "$(title_of "$ALBUM/a.mp3")" == ONE ]] || fail "a.mp3, the first entry, was not written: $(title_of "$ALBUM/a.mp3")"
[[ "$(title_of "$ALBUM/b.MP3")" == TWO ]] || fail "b.MP3, the second entry, was not written: $(title_of "$ALBUM/b.MP3")"
for f in C.mp3:third .hidden.mp3:hidden sub/0.mp3:nested notes.txt:notes; do
  [[ "$(title_of "$ALBUM/${f%%:*}")" == "${f##*:}" ]] || fail "${f%%:*} was changed"
done
want="Quillmar: $WORK/pipe is neither a file nor a folder; it was not added."
[[ "$(cat "$WORK/err")" == "$want" ]] || fail "standard error was not the one line: $want"
echo "folder argument: a.mp3 and b.MP3 written in order, nothing else touched"

#!/usr/bin/env bash
# The real program under Xvfb, driven with real X events (xdotool): a photograph named on the
# command line, an eyedropper pick, the brush shortcut, Ctrl+S through the save dialog, Ctrl+Q;
# the saved native file is checked with libtiff's tiffinfo, an independent reader. Then a bad file
# named on the command line: its message, no window of its own, and an untitled window after it.
#   xvfb_end_to_end.sh TINTAMAR
set -euo pipefail
app=$(realpath "$1")
for tool in Xvfb xdotool xprop tiffinfo oiiotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/bootstrap installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/app.log ]] && tail -20 "$work/app.log" >&2
  exit 1
}

# Xvfb picks a free display itself and tells its number (several test runs may share the machine).
# No reset when the first program quits: the second would find the server closed while it resets.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(head -1 "$work/display")
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"

# A settings folder of its own, the welcome window already seen.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/larkworks" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nshowWelcomeWindow=false\n' >"$XDG_CONFIG_HOME/larkworks/Tintamar.conf"

# The photograph: red, green, blue and grey corners, blended.
oiiotool --pattern fill:topleft=0.8,0.15,0.1:topright=0.15,0.7,0.2:bottomleft=0.1,0.2,0.8:bottomright=0.5,0.5,0.5 \
  800x600 3 -d uint8 -o "$work/photo.png"
[[ -s $work/photo.png ]] || fail "no photograph"

cd "$work"
"$app" "$work/photo.png" >"$work/app.log" 2>&1 &
app_pid=$!

# The window comes at once; its title follows once the file is read (slow under the sanitizers).
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'photo \(hue-shifted\)' | head -1) ||
  fail "no document window"
# The first result has been shown once the untitled document counts as changed ("*" in the title).
for _ in $(seq 200); do
  xdotool getwindowname "$window" | grep -q '\*' && break
  sleep 0.1
done
xdotool getwindowname "$window" | grep -q '\*' || fail "no result shown: $(xdotool getwindowname "$window")"
xdotool windowfocus --sync "$window"
sleep 0.3

# The window manager is asked to keep the panes on snapped heights: an even height step, and a
# base that leaves 24 plus an even number under the menu bar.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q 'resize increment: 1 by 2' <<<"$hints" || fail "no height increment: $hints"
base=$(sed -n 's/.*base size: 0 by \([0-9]*\).*/\1/p' <<<"$hints")
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ -n $base ]] && (((HEIGHT - base) % 2 == 0)) || fail "height $HEIGHT off the hinted steps: $hints"

# "i": the eyedropper; a click in the green quadrant (top right of the upper pane).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool key i
sleep 0.2
xdotool mousemove --window "$window" $((WIDTH * 45 / 100)) $((HEIGHT * 18 / 100)) click 1
sleep 0.5
# "q" twice: the brush on and off again.
xdotool key q
sleep 0.2
xdotool key q
sleep 0.3

# Ctrl+S: the untitled document asks where; the dialog's own suggestion is taken with Return.
xdotool key ctrl+s
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name 'Save As' | head -1) || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool key Return
saved="$HOME/photo (hue-shifted).tiff"
for _ in $(seq 100); do [[ -s $saved ]] && break; sleep 0.1; done
[[ -s $saved ]] || fail "nothing saved at $saved: $(ls -la "$HOME")"
for _ in $(seq 50); do xdotool getwindowname "$window" | grep -q '\*' || break; sleep 0.1; done

xdotool windowfocus --sync "$window"
xdotool key ctrl+q
status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "still running after Ctrl+Q"; fi
wait "$app_pid" || status=$?
app_pid=
[[ $status -eq 0 ]] || fail "exit status $status"

# The native file, read by libtiff: result and source pages, our Software, the parameter block.
info=$(tiffinfo "$saved" 2>/dev/null)
pages=$(grep -c '^TIFF Directory' <<<"$info")
[[ $pages -ge 2 ]] || fail "$pages pages"
grep -q 'Software: Tintamar by larkworks' <<<"$info" || fail "no Software tag"
block=$(grep -o 'Artist: lark[0-9A-F]*' <<<"$info" | head -1 | cut -d' ' -f2)
[[ ${#block} -eq 446 ]] || fail "parameter block of ${#block} characters"
grep -q 'Compression Scheme: LZW' <<<"$info" || fail "not LZW"
grep -q 'Image Width: 800 Image Length: 600' <<<"$info" || fail "wrong size"
# The pick moved the hue range from its default (upper edge 10 degrees) to the green.
upper=${block:254:16}
[[ $upper != 3F9C71C71C71C71C ]] || fail "the pick did not reach the hue range"
# A file that is not an image, named on the command line: its message comes without a window of
# its own flashing first, and then the application carries on with an untitled window.
printf '\xff\xd8\xff\xe0 not really a JPEG' >"$work/junk.jpg"
"$app" "$work/junk.jpg" >"$work/app.log" 2>&1 &
app_pid=$!
alert=
# By the clock, not by turns: each turn's two searches are slow on a busy machine.
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its message"
  xdotool search --onlyvisible --name 'junk' >/dev/null 2>&1 && fail "a window for the bad file was shown"
  alert=$(xdotool search --onlyvisible --name '^Tintamar$' 2>/dev/null | head -1) && [[ -n $alert ]] && break
  sleep 0.05
done
[[ -n $alert ]] || fail "no message for the bad file"
timeout 20 xdotool windowfocus --sync "$alert" || fail "the message took no focus"
xdotool key Return
untitled=$(timeout 60 xdotool search --sync --onlyvisible --name '^Untitled$' | head -1) || fail "no untitled window"
timeout 20 xdotool windowfocus --sync "$untitled" || fail "the untitled window took no focus"
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "still running after Ctrl+Q"
wait "$app_pid" || fail "exit status $?"
app_pid=
echo "2 passed, 0 failed"

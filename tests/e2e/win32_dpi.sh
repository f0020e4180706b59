#!/usr/bin/env bash
# The Windows game on a desktop of 192 dpi (scale 200 %), under wine in a
# wine prefix of its own: the program declares itself resolution-aware in
# its manifest, reads 192 dpi, and shows its windows at scale 2, every
# picture pixel a sharp 2 x 2 square (the intro 800 x 800, the game screen
# 1600 x 1200); a click at scale 2 reaches the right control, and quitting
# through the exit screen ends with code 0.
# Usage: win32_dpi.sh PATH/brixel-VERSION-winNN.zip  (DISPLAY from the caller,
# a screen of at least 1600 x 1200; CMAKE names the cmake program that
# unpacks the ZIP)
here=$(dirname "$0")
export WINEDEBUG="${WINEDEBUG:--all}"
command -v wine >/dev/null || { echo "wine missing: skipped"; exit 77; }
command -v wineserver >/dev/null || { echo "wineserver missing: skipped"; exit 77; }
zip=$(realpath "$1")
top=$(basename "$zip" .zip)
source "$here/lib/e2e.sh" "$zip"
[ -f "$zip" ] || fail "no package $zip"

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
if [ "$screen_w" -lt 1600 ] || [ "$screen_h" -lt 1300 ]; then
  echo "the screen ($screen_w x $screen_h) is too small for scale 2: skipped"
  exit 77
fi

# The prefix's server goes before the scratch folder does.
export WINEPREFIX="$work/wine"
trap 'wineserver -k >/dev/null 2>&1 || true; e2e_end' EXIT
wineboot --init >/dev/null 2>&1 || fail "wineboot could not make a wine prefix"
for key in 'HKCU\Control Panel\Desktop' \
           'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
  wine reg add "$key" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 \
    || fail "could not set LogPixels under $key"
done

mkdir -p "$work/game"
(cd "$work/game" && "${CMAKE:-cmake}" -E tar xf "$zip") || fail "could not unzip $zip"
game_dir="$work/game/$top"
grep -a -q 'PerMonitorV2, PerMonitor' "$game_dir/brixel.exe" \
  || fail "brixel.exe carries no per-monitor resolution awareness in its manifest"

# Checks that the window's client area (about win_x, win_y, W x H) in a
# screenshot is made of uniform 2 x 2 squares: halved and doubled again by
# picking pixels, it stays the same. The squares are looked for at both
# parities of the corner (the window manager's frame may place the client a
# pixel off what the window's geometry says), inside a margin of 2 pixels;
# a smoothly stretched picture has no such parity.
expect_sharp() {
  local shot="$1" size="$2" w h dx dy differ best=""
  w=$((${size%x*} - 4))
  h=$((${size#*x} - 4))
  for dx in 0 1; do
    for dy in 0 1; do
      convert "$work/$shot.png" -crop "${w}x${h}+$((win_x + 2 + dx))+$((win_y + 2 + dy))" +repage \
        "$work/client.png"
      convert "$work/client.png" -sample 50% -sample 200% "$work/resampled.png"
      differ=$(compare -metric AE "$work/client.png" "$work/resampled.png" null: 2>&1 || true)
      [ "$differ" = "0" ] && return 0
      best="$best $differ"
    done
  done
  fail "the $size window is not drawn in sharp 2 x 2 squares (pixels differing at each parity:$best)"
}

(cd "$game_dir" && BRIXEL_SEED=7 exec wine "$game_dir/brixel.exe" >"$log" 2>&1) &
app_pid=$!
find_window Brixel 800x800 60
sleep 1.5
screenshot intro
[ "$(samples intro 400,400)" != "000000" ] || fail "the intro picture did not fade in"
expect_sharp intro 800x800

xdotool key --clearmodifiers space
find_window Brixel 1600x1200 30
game_id=$win_id
point_at 1400 1000
sleep 1
screenshot game
expect_sharp game 1600x1200

# The close button at (782, 17) of the 800 x 600 picture, then "Yes".
click_at 1564 34
find_window "Dialog window" 800x700 30
click_at 270 624
wait_exit 30
[ "$exit_code" -eq 0 ] || fail "the program ended with code $exit_code"
[ -f "$game_dir/state.dat" ] || fail "no state.dat in $game_dir"
echo "ok"

# Shared by the gallery's end-to-end scripts: the fixture folder, the
# gallery started on it with --report, and reading its layout lines.
# Usage: source e2e_gallery_common.sh GALLERY FIXTURE_WRITER
here=$(dirname "${BASH_SOURCE[0]}")
fixture_bin="$2"
source "$here/../e2e/lib/e2e.sh" "$1"

"$fixture_bin" "$work/art" || fail "the fixture could not be written"
start_probe --report "$work/art"
id=$(window_id "Brixel gallery")
sleep 0.5
window_position "$id"

# The picture rectangle "X Y W H" of a cell by its file name.
picture_of() {
  awk -v n="$1" '$1 == "cell" && $NF == n { print $8, $9, $10, $11; exit }' "$log"
}
# "X Y" of still frame I of a clip.
frame_of() {
  awk -v n="$2" -v i="$1" '$1 == "frame" && $2 == i && $NF == n { print $3, $4; exit }' "$log"
}
# The name line rectangle "X Y W H" of a cell.
text_of() {
  awk -v n="$1" '$1 == "text" && $NF == n { print $2, $3, $4, $5; exit }' "$log"
}

#!/bin/sh
# Starts the Tessaly window on a virtual X server, runs a search over a
# generated folder and saves a picture of the window.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT]
#
# BUILD_DIR defaults to build (with bin/tessaly in it), OUTPUT to
# docs/screenshot.png. Needs the Debian packages xvfb, xdotool and imagemagick.
# The picture shows a content search: the Match column and the preview of
# the selected hit with the matching words highlighted.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs/screenshot.png}
program=$build/bin/tessaly
[ -x "$program" ] || { echo "screenshot.sh: no program $program (build with -DTESSALY_UI=ON)" >&2; exit 2; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/demo-XXXX)
xvfb_pid=
app_pid=
cleanup() {
  # The window ends (and saves its settings) before its display goes.
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null; fi || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A small tree of documents whose text holds what the search looks for,
# with the dates they would have been written on.
docs=$work
mkdir -p "$docs/Reports" "$docs/Letters" "$docs/Notes"
for year in 2024 2025; do
  for q in 1 2 3 4; do
    f="$docs/Reports/Quarterly report Q$q $year.txt"
    {
      printf 'Harbour Trading Ltd - Q%s %s\n\n' "$q" "$year"
      printf 'Summary of the quarterly results\n'
      printf 'Freight volumes rose in Q%s while fuel costs fell.\n' "$q"
      printf 'The quarterly results show revenue of %s.%s million, up on the quarter before.\n' $((q + 11)) $((q * 2))
      printf 'Quarterly results by region: north %s.1, south 3.%s, islands 0.9.\n' $((q + 3)) "$q"
      printf 'Outlook: the board expects steady quarterly growth in %s.\n' $((year + 1))
    } > "$f"
    touch -d "$year-$(printf %02d $((q * 3)))-2$q 09:3$q" "$f"
  done
  f="$docs/Reports/Annual report $year.txt"
  printf 'Annual report %s\r\nQuarterly results for all four quarters are attached.\r\n' "$year" > "$f"
  touch -d "$year-12-30 16:05" "$f"
done
printf '<html>\n<body>\n<h1>Investor letter</h1>\n<p>Dear shareholders,</p>\n<p>our quarterly results beat the forecast again.</p>\n</body>\n</html>\n' \
  > "$docs/Letters/Investor letter.htm"
printf '{\\rtf1\\ansi Minutes of the board\\par The quarterly results were approved without changes.\\par}' \
  > "$docs/Letters/Board minutes.rtf"
printf 'Call the harbour master about the quay.\nAsk for the quarterly results before Friday.\n' \
  > "$docs/Notes/To do.txt"
printf 'Nothing about the figures here.\n' > "$docs/Notes/Recipes.txt"
touch -d "2025-04-11 11:20" "$docs/Letters/Investor letter.htm"
touch -d "2025-10-02 14:45" "$docs/Letters/Board minutes.rtf"
touch -d "2026-01-08 08:15" "$docs/Notes/To do.txt"

# A display of its own, a runtime folder so no running Tessaly is met, and a
# configuration folder so the user's settings are neither read nor changed.
display=:$(( ($$ % 400) + 100 ))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$work/config
export TESSALY_INSTANCE=tessaly-screenshot-$$
export QT_QPA_PLATFORM=xcb
i=0
until xdotool getmouselocation >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

"$program" &
app_pid=$!
i=0
until window=$(xdotool search --name '^Tessaly$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
  i=$((i + 1)); [ $i -lt 200 ] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
  sleep 0.1
done
sleep 1
# The picture's size: wide enough for the Match column, tall enough for
# the preview under the list.
xdotool windowsize --sync "$window" 1000 650 2>/dev/null || xdotool windowsize "$window" 1000 650
# Whole on the screen: what lies off its edge would be missing from the picture.
xdotool windowmove --sync "$window" 0 0 2>/dev/null || xdotool windowmove "$window" 0 0
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# The name stays empty; Tab to the text to contain (past the types), then to
# the location (past "in"), then Enter.
xdotool key Tab
xdotool key Tab
xdotool type --delay 20 "quarterly results"
xdotool key Tab Tab ctrl+a
xdotool type --delay 5 "$docs"
xdotool key Return
sleep 3
# The path column narrower, so the Match column shows more of its line.
xdotool mousemove 731 34 mousedown 1 mousemove 700 34 sleep 0.1 mousemove 660 34 mouseup 1
sleep 0.3
# Select the first row: the preview shows its matching lines, the words
# highlighted.
xdotool mousemove --window "$window" 400 52 click 1
sleep 1
# The mouse out of the way; the details tooltip of the selection is gone
# after nine seconds.
xdotool mousemove 999 0
sleep 10
mkdir -p "$(dirname "$out")"
import -window "$window" "$work/shot.png"
# A palette of 128 colours keeps the text sharp and the file small.
convert "$work/shot.png" -strip -dither None -colors 128 -define png:compression-level=9 "PNG8:$out"
echo "saved $out ($(wc -c < "$out") bytes)"

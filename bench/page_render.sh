#!/usr/bin/env bash
# How long headless Chromium takes to open the statistics page of the
# largest legal board (127 networks, 32,767 nodes with traffic each): a
# measurement to read, not a test with a limit. Prints the page's size, its
# rows, and the seconds of each load (the browser's start included) for a
# wide and a phone-sized window, ROUNDS times each.
#
# Usage: bench/page_render.sh [BUILD_DIR]   (default: build)
# VETHRASK_CHROMIUM names the browser; BENCH_ROUNDS the loads (default 3).
set -euo pipefail

BUILD=${1:-build}
ROUNDS=${BENCH_ROUNDS:-3}
DOOR=$(realpath "$BUILD/vethrask")
MAKE_BOARD=$(realpath "$BUILD/make_board")
CHROMIUM=${VETHRASK_CHROMIUM:-$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)}
if [ -z "$CHROMIUM" ]; then
  echo "no Chromium found (set VETHRASK_CHROMIUM)" >&2
  exit 1
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vethrask-page-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

"$MAKE_BOARD" "$WORK/board" --networks 127 --contacts 32767 --callouts 32767 >/dev/null
(cd "$WORK/board" && "$DOOR" --html "$WORK/page.html" && "$DOOR" --json "$WORK/page.json")
echo "page: $(stat -c %s "$WORK/page.html") bytes, $(grep -c '<tr>' "$WORK/page.html") rows;" \
  "JSON: $(stat -c %s "$WORK/page.json") bytes"

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
for size in 1280,900 390,844; do
  for ((round = 1; round <= ROUNDS; round++)); do
    start=$(date +%s.%N)
    "$CHROMIUM" --headless --disable-gpu --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --hide-scrollbars "${sandbox[@]}" \
      --user-data-dir="$WORK/profile" --window-size="$size" \
      --screenshot="$WORK/shot.png" "file://$WORK/page.html" >/dev/null 2>&1
    end=$(date +%s.%N)
    [ -s "$WORK/shot.png" ] || { echo "Chromium made no screenshot" >&2; exit 1; }
    rm -f "$WORK/shot.png"
    awk -v s="$start" -v e="$end" -v w="$size" -v r="$round" 'BEGIN { printf "window %s, load %d: %.2f s\n", w, r, e - s }'
  done
done

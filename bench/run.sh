#!/usr/bin/env bash
# The door's benchmarks. Each bench_NAME function makes its own boards under
# $WORK, runs the door and prints its figures; a new benchmark is one more
# function and one more name in ALL_BENCHES.
#
# Usage: bench/run.sh [BUILD_DIR [NAME...]]   (default: build-bench, every bench)
# BENCH_RUNS sets the timed runs per command (default 7).
set -euo pipefail

BUILD=${1:-build-bench}
shift || true
RUNS=${BENCH_RUNS:-7}
ALL_BENCHES=(top_ten callout_parse network_screen)

DOOR=$(realpath "$BUILD/vethrask")
MAKE_BOARD=$(realpath "$BUILD/make_board")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vethrask-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
NOW=1720990000  # fixed, so every run ranks the same board

# ---- helpers ----

# make_board_at DIR ARGS...: a sample board, quietly.
make_board_at() {
  local dir=$1
  shift
  "$MAKE_BOARD" "$dir" --now "$NOW" "$@" >/dev/null
}

# u16 FILE OFFSET: a little-endian 16-bit number from a file.
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }

# Wall times are taken from EPOCHREALTIME, in microseconds: reading it needs
# no fork, so each side of a comparison pays only its own process start.

# time_door BOARD KEYS: one door run on BOARD with its keys from the file KEYS.
time_door() {
  cd "$1"
  local start=${EPOCHREALTIME/[.,]/}
  "$DOOR" CHAIN.TXT <"$2" >/dev/null
  local end=${EPOCHREALTIME/[.,]/}
  echo $((end - start))
}

# time_cat FILE: one plain read of FILE.
time_cat() {
  local start=${EPOCHREALTIME/[.,]/}
  cat "$1" >/dev/null
  local end=${EPOCHREALTIME/[.,]/}
  echo $((end - start))
}

# time_command COMMAND ARGS...: one run of any command, its output discarded.
time_command() {
  local start=${EPOCHREALTIME/[.,]/}
  "$@" >/dev/null
  local end=${EPOCHREALTIME/[.,]/}
  echo $((end - start))
}

# median N...: the middle value (the lower middle for an even count).
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# ms MICROSECONDS: as milliseconds with two decimals.
ms() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1000 }'; }

# peak_rss_kib BOARD KEYS: the door's maximum resident set size on BOARD, KiB.
peak_rss_kib() {
  if [[ -x /usr/bin/time ]]; then
    (cd "$1" && /usr/bin/time -f %M -o "$WORK/rss" "$DOOR" CHAIN.TXT <"$2" >/dev/null)
    tail -n1 "$WORK/rss"
  else
    (cd "$1" && python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdin=sys.stdin, stdout=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$DOOR" CHAIN.TXT <"$2")
  fi
}

# ---- benchmarks ----

# The whole top-ten screen (invitation, choice 3, the four pages, Q) on a
# 64 MiB USER.LST, against cat of the same file; then the door's peak memory
# on a small and on the large board.
bench_top_ten() {
  local big=$WORK/top_ten_big small=$WORK/top_ten_small keys=$WORK/top_ten_keys
  printf 'y3    q' >"$keys"
  # 65535 users after record 0: 65536 records, 64 MiB.
  make_board_at "$big" --users 65535 --networks 0
  make_board_at "$small" --users 1000 --networks 0
  local users=$big/data/USER.LST
  local size active
  size=$(stat -c %s "$users")
  active=$(u16 "$big/data/STATUS.DAT" 71)

  # Warm the page cache and the binaries.
  cat "$users" >/dev/null
  cat "$users" >/dev/null
  (time_door "$big" "$keys") >/dev/null

  local door_times=() cat_times=() i
  for ((i = 0; i < RUNS; i++)); do
    door_times+=("$(time_door "$big" "$keys")")
    cat_times+=("$(time_cat "$users")")
  done
  local door_med cat_med
  door_med=$(median "${door_times[@]}")
  cat_med=$(median "${cat_times[@]}")

  local rss_small rss_big
  rss_small=$(peak_rss_kib "$small" "$keys")
  rss_big=$(peak_rss_kib "$big" "$keys")

  echo "top ten: USER.LST of $((size / 1048576)) MiB ($((size / 1024)) records, total_users $active), $RUNS runs each, alternating"
  echo "  door (whole screen, keys '$(cat "$keys")'): median $(ms "$door_med") ms  [$(printf '%s ' "${door_times[@]}")us]"
  echo "  cat USER.LST > /dev/null:              median $(ms "$cat_med") ms  [$(printf '%s ' "${cat_times[@]}")us]"
  awk -v d="$door_med" -v c="$cat_med" \
    'BEGIN { printf "  ratio door/cat: %.2f (goal: at most 1.25)\n", d / c }'
  echo "  peak memory (max RSS): 1000 users $rss_small KiB, 65535 users $rss_big KiB," \
    "difference $((rss_big - rss_small)) KiB (goal: within 256 KiB)"
}

# Parsing a 50 MB CALLOUT.NET: the door's own loader in a small program
# (bench/callout_parse.cc, built here against the door's library), as a whole
# process against cat of the same file, and in-process as MB/s.
bench_callout_parse() {
  local root board=$WORK/callout_seed dir=$WORK/callout_big prog=$WORK/callout_parse
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  "${CXX:-g++}" -std=c++20 -O2 -I"$root" "$root/bench/callout_parse.cc" \
    "$BUILD/libvethrask_core.a" -o "$prog"
  # make_board's call-out lines, repeated and cut to 50,000,000 bytes.
  make_board_at "$board" --networks 1 --callouts 32767 --contacts 0 --users 0 --days 0
  local seed=$board/net/wwivnet/CALLOUT.NET
  mkdir -p "$dir"
  local seed_size reps i
  seed_size=$(stat -c %s "$seed")
  reps=$((50000000 / seed_size + 1))
  local file=$dir/CALLOUT.NET size
  for ((i = 0; i < reps; i++)); do cat "$seed"; done >"$file"
  truncate -s 50000000 "$file"
  size=$(stat -c %s "$file")

  cat "$file" >/dev/null
  "$prog" "$dir"
  local load_times=() cat_times=()
  for ((i = 0; i < RUNS; i++)); do
    load_times+=("$(time_command "$prog" "$dir")")
    cat_times+=("$(time_cat "$file")")
  done
  local load_med cat_med inproc
  load_med=$(median "${load_times[@]}")
  cat_med=$(median "${cat_times[@]}")
  inproc=$("$prog" "$dir" "$RUNS")

  echo "call-out parse: CALLOUT.NET of $size bytes ($(echo "$inproc" | awk '{ print $2 }') entries), $RUNS runs each, alternating"
  echo "  load (process: open, read, count, parse, index): median $(ms "$load_med") ms  [$(printf '%s ' "${load_times[@]}")us]"
  echo "  cat CALLOUT.NET > /dev/null:                     median $(ms "$cat_med") ms  [$(printf '%s ' "${cat_times[@]}")us]"
  awk -v d="$load_med" -v c="$cat_med" -v s="$size" \
    'BEGIN { printf "  %.0f MB/s against cat %.0f MB/s; ratio load/cat: %.2f (goal: at most 3)\n", s / d, s / c, d / c }'
  echo "$inproc" | awk -v s="$size" -v c="$cat_med" '{
    printf "  in process: load %.2f ms (%.0f MB/s), count and parse passes alone %.2f ms (%.0f MB/s)\n",
      $4 / 1000, s / $4, $6 / 1000, s / $6
    printf "  the single read into a fresh buffer alone: %.2f ms, %.2f x cat\n", $8 / 1000, $8 / c }'
}

# The network screen for 127 networks, each with N contact records and N
# call-out entries, at N = 1,000 and N = 10,000: the time must grow about
# tenfold, not a hundredfold. A board of 127 empty networks gives the fixed
# cost (start, greeting, the files opened), taken off for the second ratio.
bench_network_screen() {
  local keys=$WORK/network_keys n
  printf 'y4q' >"$keys"
  local -A med
  for n in 0 1000 10000; do
    local board=$WORK/network_$n
    make_board_at "$board" --networks 127 --contacts "$n" --callouts "$n" --users 10 --days 1
    (time_door "$board" "$keys") >/dev/null
    local times=() i
    for ((i = 0; i < RUNS; i++)); do times+=("$(time_door "$board" "$keys")"); done
    med[$n]=$(median "${times[@]}")
    local rows
    rows=$(cd "$board" && "$DOOR" CHAIN.TXT <"$keys" | grep -c -E 'days|NEVER|corrupted' || true)
    echo "network screen: 127 networks x $n contacts and $n call-out entries ($rows rows): median $(ms "${med[$n]}") ms  [$(printf '%s ' "${times[@]}")us]"
  done
  awk -v z="${med[0]}" -v a="${med[1000]}" -v b="${med[10000]}" 'BEGIN {
    printf "  ratio 10,000/1,000: %.1f; less the fixed cost: %.1f (linear: about 10; quadratic: about 100)\n",
      b / a, (b - z) / (a - z) }'
}

# ---- main ----

names=("$@")
((${#names[@]} > 0)) || names=("${ALL_BENCHES[@]}")
for name in "${names[@]}"; do
  if ! declare -F "bench_$name" >/dev/null; then
    echo "run.sh: no benchmark named '$name' (have: ${ALL_BENCHES[*]})" >&2
    exit 2
  fi
  "bench_$name"
done

#!/usr/bin/env bash
# The door's benchmarks. Every figure is a ratio to an anchor measured in
# the same run: rounds alternate the door and its anchor (A B, then B A),
# each round gives one ratio, and the median of those ratios is printed, so
# that a machine whose speed drifts moves both sides alike. Each bench_NAME
# function makes its own boards under $WORK; a new benchmark is one more
# function and one more name in ALL_BENCHES.
#
# Usage: bench/run.sh [BUILD_DIR [NAME...]]   (default: build-bench, every bench)
# BENCH_ROUNDS sets the rounds per comparison (default 9).
set -euo pipefail

BUILD=${1:-build-bench}
shift || true
ROUNDS=${BENCH_ROUNDS:-9}
ALL_BENCHES=(top_ten largest_board over_bound declined network_rows page)

DOOR=$(realpath "$BUILD/vethrask")
MAKE_BOARD=$(realpath "$BUILD/make_board")
MEASURE=$(realpath "$BUILD/bench_measure")
HELLO=$(realpath "$BUILD/bench_hello")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vethrask-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
NOW=1720990000  # fixed, so every run ranks the same board
NO_KEYS=$WORK/no_keys
: >"$NO_KEYS"

# ---- helpers ----

# make_board_at DIR ARGS...: a sample board, quietly.
make_board_at() {
  local dir=$1
  shift
  "$MAKE_BOARD" "$dir" --now "$NOW" "$@" >/dev/null
}

# keys NAME TEXT: a file of keys for the door; prints its path.
keys() {
  printf '%s' "$2" >"$WORK/keys_$1"
  echo "$WORK/keys_$1"
}

# median N...: the middle value (the lower middle for an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# compare LABEL: ROUNDS rounds of side_a and side_b, two commands given as
# arrays A=(DIR INPUT COMMAND...) and B=(...). Sets RATIO (median of the
# per-round wall-time ratios A/B), A_US and B_US (median walls), A_KIB and
# B_KIB (median peak RSS), and prints one line.
compare() {
  local label=$1 i a b ratios=() a_us=() b_us=() a_kib=() b_kib=()
  "$MEASURE" "${A[@]}" >/dev/null  # warm the page cache and the binaries
  "$MEASURE" "${B[@]}" >/dev/null
  for ((i = 0; i < ROUNDS; i++)); do
    if ((i % 2 == 0)); then
      a=$("$MEASURE" "${A[@]}")
      b=$("$MEASURE" "${B[@]}")
    else
      b=$("$MEASURE" "${B[@]}")
      a=$("$MEASURE" "${A[@]}")
    fi
    a_us+=("${a% *}") a_kib+=("${a#* }") b_us+=("${b% *}") b_kib+=("${b#* }")
    ratios+=("$(awk -v x="${a% *}" -v y="${b% *}" 'BEGIN { printf "%.4f", x / (y > 0 ? y : 1) }')")
  done
  RATIO=$(median "${ratios[@]}")
  A_US=$(median "${a_us[@]}") B_US=$(median "${b_us[@]}")
  A_KIB=$(median "${a_kib[@]}") B_KIB=$(median "${b_kib[@]}")
  local lo hi
  lo=$(printf '%s\n' "${ratios[@]}" | sort -g | head -n1)
  hi=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n1)
  printf '  %-44s %6.2fx  (rounds %d, ratios %.2f..%.2f; %.1f ms vs %.1f ms; peak RSS %d KiB vs %d KiB)\n' \
    "$label" "$RATIO" "$ROUNDS" "$lo" "$hi" "$(awk -v u="$A_US" 'BEGIN { print u / 1000 }')" \
    "$(awk -v u="$B_US" 'BEGIN { print u / 1000 }')" "$A_KIB" "$B_KIB"
}

# ---- benchmarks ----

# The whole top-ten screen (invitation, choice 3, the four pages, Q) on a
# 64 MiB USER.LST against cat of the same file; the door's peak memory on a
# board of 1,000 users against the big one.
bench_top_ten() {
  local big=$WORK/top_ten_big small=$WORK/top_ten_small k
  k=$(keys top_ten 'y3    q')
  make_board_at "$big" --users 65535 --networks 0
  make_board_at "$small" --users 1000 --networks 0
  echo "top ten: all eight lists, 65,536 users (USER.LST $(($(stat -c %s "$big/data/USER.LST") / 1048576)) MiB)"
  A=("$big" "$k" "$DOOR" CHAIN.TXT) B=("$big" "$NO_KEYS" cat data/USER.LST)
  compare "door / cat USER.LST (goal: at most 1.1)"
  local big_kib=$A_KIB
  A=("$big" "$k" "$DOOR" CHAIN.TXT) B=("$small" "$k" "$DOOR" CHAIN.TXT)
  compare "65,536 users / 1,000 users"
  echo "  peak RSS: 65,536 users $big_kib KiB, 1,000 users $B_KIB KiB (goal: flat)"
}

# write_largest_files DIR: CALLOUT.NET and CONTACT.NET of the largest size a
# WWIV 5 board writes into DIR: 65,535 nodes, each line with every option,
# hours, numbers and a 20-character password (one node in 16 hidden by '=',
# one in 8 never called), CR LF line ends; a record per node, each with
# bytes pending.
write_largest_files() {
  perl -e '
    for my $n (1 .. 65535) {
      my $l = $n % 16 == 0 ? "=" : $n % 8 == 0 ? "+" : "&";
      printf "\@%-5u %s-~!;^\$*_ %%65535 /65535 !65535 (22 )20 \"ABCDEFGHIJKLMNOPQRST\"\r\n", $n, $l;
    }' >"$1/callout.net"
  perl -e '
    my $now = '"$NOW"';
    for my $n (1 .. 65535) {
      print pack("vvvVVVVVVV", $n, 9, 1, $now - 864000, $now - 600 - $n, $now - 3600 - $n,
                 $now - 60 - $n, 1000 + $n, 2000 + $n, 1 + $n * 7);
    }' >"$1/contact.net"
}

# The network screen of the largest legal board: 127 networks, each with a
# CALLOUT.NET and a CONTACT.NET of the largest size WWIV writes, against cat
# of those files. Each network's files are read, shown and let go before
# the next network's: the peak memory is one network's, not the board's.
bench_largest_board() {
  local board=$WORK/largest k dir one_net
  k=$(keys largest 'y4q')
  make_board_at "$board" --wwiv5 --networks 127 --contacts 0 --callouts 0 --users 10 --days 1
  # STATUS.DAT's version 520, as every WWIV 5 board has: CALLOUT.NET read as WWIV 5 reads it.
  printf '\x08\x02' | dd of="$board/data/status.dat" bs=1 seek=100 conv=notrunc 2>/dev/null
  write_largest_files "$WORK"
  for dir in "$board"/net/*/; do
    cp "$WORK/callout.net" "$WORK/contact.net" "$dir"
  done
  one_net=$(($(stat -c %s "$WORK/callout.net") + $(stat -c %s "$WORK/contact.net")))
  echo "largest legal board: the network screen, 127 networks of 65,535 nodes" \
    "($((one_net / 1024)) KiB of files each)"
  local rows
  rows=$(cd "$board" && "$DOOR" chain.txt <"$k" | grep -c -E 'days|NEVER' || true)
  echo "  the screen shows $rows rows"
  A=("$board" "$k" "$DOOR" chain.txt) B=("$board" "$NO_KEYS" sh -c 'cat net/*/callout.net net/*/contact.net')
  compare "door / cat of the network files (goal: at most 20)"
  awk -v r="$RATIO" -v kib="$A_KIB" -v one="$one_net" 'BEGIN {
    limit = 2 * one / 1024 + 4096
    printf "  goal: %.2fx cat, peak RSS %d KiB (at most 20x, %d KiB): %s\n", r, kib, limit,
      (r <= 20 && kib <= limit) ? "kept" : "BROKEN" }'
}

# A CALLOUT.NET of 50 MB, far over its bound: the network's part of the
# screen is one line, read from no byte of the file. The door's network
# screen with it against the same board with its own small file.
bench_over_bound() {
  local small=$WORK/over_small big=$WORK/over_big k
  k=$(keys over 'y4q')
  make_board_at "$small" --networks 1 --callouts 32767 --contacts 1000 --users 10 --days 1
  cp -r "$small" "$big"
  truncate -s 50000000 "$big/net/wwivnet/CALLOUT.NET"
  echo "over the bound: the network screen, one network, CALLOUT.NET of 50 MB"
  (cd "$big" && "$DOOR" CHAIN.TXT <"$k" | grep -q "CALLOUT.NET is larger than") ||
    echo "  BROKEN: no line names the file"
  A=("$big" "$k" "$DOOR" CHAIN.TXT) B=("$small" "$k" "$DOOR" CHAIN.TXT)
  compare "50 MB / the board's own CALLOUT.NET"
  awk -v a="$A_US" 'BEGIN {
    printf "  goal: the screen with its line in %.1f ms (under 50): %s\n", a / 1000,
      a < 50000 ? "kept" : "BROKEN" }'
}

# A caller who declines the invitation: the door's start and end, against
# a C++ hello linked to the shared C++ runtime.
bench_declined() {
  local board=$WORK/declined k
  k=$(keys declined 'n')
  make_board_at "$board"
  echo "declined run: N at the invitation"
  A=("$board" "$k" "$DOOR" CHAIN.TXT) B=("$board" "$NO_KEYS" "$HELLO")
  compare "door / C++ hello (goal: at most 0.7)"
}

# The network report's cost per row: the screen on boards of 1 x 1,000 and
# 127 x 8,000 contact records and call-out entries, each against the same
# networks with no contacts (the fixed cost); per round, the time beyond the
# fixed cost divided by the rows shown.
bench_network_rows() {
  local k shape
  k=$(keys network 'y4q')
  echo "network report rows"
  for shape in 1x1000 127x8000; do
    local nets=${shape%x*} n=${shape#*x} board=$WORK/rows_$shape empty=$WORK/rows_${shape}_empty
    make_board_at "$board" --networks "$nets" --contacts "$n" --callouts "$n" --users 10 --days 1
    make_board_at "$empty" --networks "$nets" --contacts 0 --callouts "$n" --users 10 --days 1
    local rows
    rows=$(cd "$board" && "$DOOR" CHAIN.TXT <"$k" | grep -c -E 'days|NEVER|corrupted' || true)
    A=("$board" "$k" "$DOOR" CHAIN.TXT) B=("$empty" "$k" "$DOOR" CHAIN.TXT)
    compare "$nets x $n ($rows rows) / no contacts"
    awk -v a="$A_US" -v b="$B_US" -v r="$rows" \
      'BEGIN { printf "    about %.0f ns per row beyond the fixed cost (from the medians)\n", (a - b) * 1000 / r }'
  done
}

# The statistics page (--html, written beside its target and renamed) on the
# largest sample board, 65,536 users and 127 networks of 8,000 contacts,
# against each screen it contains whose cost is more than a few
# milliseconds: the top ten and the network screen.
bench_page() {
  local board=$WORK/page k3 k4
  k3=$(keys page_top_ten 'y3    q')
  k4=$(keys page_network 'y4q')
  make_board_at "$board" --users 65535 --networks 127 --contacts 8000 --callouts 8000
  echo "statistics page: 65,536 users, 127 networks x 8,000 contacts"
  A=("$board" "$NO_KEYS" "$DOOR" --html "$WORK/page.html") B=("$board" "$k4" "$DOOR" CHAIN.TXT)
  compare "page / network screen"
  local page_us=$A_US slowest=$B_US
  A=("$board" "$NO_KEYS" "$DOOR" --html "$WORK/page.html") B=("$board" "$k3" "$DOOR" CHAIN.TXT)
  compare "page / top ten screen"
  ((B_US > slowest)) && slowest=$B_US
  awk -v a="$page_us" -v b="$slowest" -v s="$(stat -c %s "$WORK/page.html")" \
    'BEGIN { printf "  page / slowest screen: %.2fx (goal: under 2; from the medians), page %.1f MB\n", a / b, s / 1e6 }'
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

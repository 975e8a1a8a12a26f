#!/usr/bin/env bash
# Runs every fuzz harness built in BUILD for SECONDS each, all at the same
# time, on seeds made from sample boards, and prints the executions and the
# findings of each. Exit status 1 when anything was found. WORKERS above 1
# gives each harness that many processes (libFuzzer's fork mode).
#   bash fuzz/run.sh [BUILD] [SECONDS] [WORKERS]
set -uo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-60}
workers=${3:-1}
fork=()
[ "$workers" -gt 1 ] && fork=(-fork="$workers")
harnesses=(drop_file system_data config_json chains networks history archive top_ten call_out contacts ftn)
now=1800000000  # boards are made for a fixed present, so their seeds are too

boards=$build/fuzz-boards
seeds=$build/fuzz-seeds
rm -rf "$boards" "$seeds"
mkdir -p "$boards" "$seeds" "$build/fuzz-logs"
# Small boards of every shape the generator makes: the fuzzer works best
# from small seeds, and grows them itself.
board_options=(
  "--users 20 --days 35 --networks 2 --contacts 12 --callouts 10"
  "--users 3 --days 4 --networks 1 --contacts 4 --callouts 4 --lf --ansi 0 --width 0 --seed 2"
  "--users 12 --days 8 --networks 0 --contacts 6 --callouts 6 --seed 3"
  "--users 30 --days 31 --networks 3 --contacts 30 --callouts 30 --dead-all --seed 4 --width 132"
  "--users 0 --days 0 --networks 1 --contacts 0 --callouts 0 --dead-bytes 0 --net-version 0 --seed 5"
  "--users 5 --days 3 --networks 1 --contacts 3 --callouts 3 --seed 6 --wwiv5"
)
for i in "${!board_options[@]}"; do
  # shellcheck disable=SC2086
  "$build/make_board" "$boards/$i" ${board_options[$i]} --now "$now" >/dev/null ||
    { echo "make_board failed: ${board_options[$i]}"; exit 2; }
  "$build/make_seeds" "$boards/$i" "$seeds" "board$i" "$now" || exit 2
done

start_marker=$build/fuzz-logs/.started
touch "$start_marker"
here=$(cd "$(dirname "$0")" && pwd)
for h in "${harnesses[@]}"; do
  mkdir -p "$build/fuzz-corpus/$h" "$build/fuzz-findings/$h" "$seeds/$h"
  # A harness whose text has markers of its own gets them as a dictionary.
  dict=()
  [ -f "$here/$h.dict" ] && dict=(-dict="$here/$h.dict")
  "$build/fuzz_$h" "${fork[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-findings/$h/" \
    "$build/fuzz-corpus/$h" "$seeds/$h" >"$build/fuzz-logs/$h.log" 2>&1 &
done
wait

status=0
printf '%-12s %14s %9s  %s\n' harness executions findings "new inputs kept"
for h in "${harnesses[@]}"; do
  log=$build/fuzz-logs/$h.log
  execs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log" | tail -1)
  # Fork mode prints no final stats; its last status line has the total.
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  found=$(find "$build/fuzz-findings/$h" -type f -newer "$start_marker" | wc -l)
  kept=$(find "$build/fuzz-corpus/$h" -type f | wc -l)
  printf '%-12s %14s %9s  %s\n' "$h" "${execs:-?}" "$found" "$kept"
  if [ "$found" -gt 0 ]; then
    status=1
    find "$build/fuzz-findings/$h" -type f -newer "$start_marker" -printf '    %p\n'
    grep -m1 -E 'ERROR|fuzz check failed|runtime error' "$log" | sed 's/^/    /'
  fi
done
exit $status

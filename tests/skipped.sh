#!/usr/bin/env bash
# Names each test of ctest's last run that skipped itself, with the reason it
# gave, so that a skip is not mistaken for a pass. Usage: skipped.sh BUILD-DIR
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "skipped.sh: no $log" >&2; exit 1; }
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; next }
  /: Skipped$/ { reason = ""; grabbing = 1; next }
  grabbing && /^\[  SKIPPED \]/ {
    sub(/^ +/, "", reason)
    lines[++n] = name ": " (reason == "" ? "no reason given" : reason)
    grabbing = 0
    next
  }
  grabbing { reason = reason " " $0 }
  END {
    if (n == 0) { print "No test skipped."; exit }
    print n " test(s) skipped:"
    for (i = 1; i <= n; i++) print "  " lines[i]
  }
' "$log"

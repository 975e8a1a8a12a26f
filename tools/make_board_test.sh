#!/usr/bin/env bash
# Smoke test of make_board: sizes, the fields the door depends on, determinism
# and option checking.  Usage: make_board_test.sh PATH/TO/make_board
set -u
MB=${1:?usage: make_board_test.sh PATH/TO/make_board}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
NOW=1720990000   # a Sunday evening, UTC
passed=0 failed=0

check() {  # check DESCRIPTION ACTUAL EXPECTED
  if [[ "$2" == "$3" ]]; then passed=$((passed + 1))
  else failed=$((failed + 1)); echo "FAIL: $1: got '$2', expected '$3'"; fi
}
size() { stat -c %s "$1" 2>/dev/null || echo missing; }
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
s32() { od -An -td4 -j"$2" -N4 "$1" | tr -d ' '; }
text() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr -d '\0'; }
line() { sed -n "$(($2 + 1))p" "$1" | tr -d '\r'; }
active_users() {  # records after record 0 whose inactive bit is clear
  od -An -v -tu1 -w1024 "$1" | awk 'NR > 1 && $577 % 2 == 0 { n++ } END { print n + 0 }'
}

# Sizes and layout: defaults, then custom sizes.
while read -r users days nets contacts callouts dead args; do
  [[ "$args" == - ]] && args=""
  B="$TMP/board-$users-$nets"
  "$MB" "$B" --now $NOW --users "$users" --days "$days" --networks "$nets" \
    --contacts "$contacts" --callouts "$callouts" --dead-bytes "$dead" $args
  check "exit status ($users users)" $? 0
  what="$users/$days/$nets"
  check "$what CONFIG.DAT" "$(size "$B/CONFIG.DAT")" 5660
  check "$what STATUS.DAT" "$(size "$B/data/STATUS.DAT")" 151
  check "$what USER.LST" "$(size "$B/data/USER.LST")" $(((users + 1) * 1024))
  check "$what ZLOG.DAT" "$(size "$B/data/ZLOG.DAT")" $((days * 21))
  check "$what total_users" "$(u16 "$B/data/STATUS.DAT" 71)" "$(active_users "$B/data/USER.LST")"
  check "$what sysop log starts a line" "$(head -c2 "$B/gfiles/SYSOP.LOG" | od -An -c | tr -d ' ')" '\r\n'
  check "$what CONFIG node = first network's" "$(u16 "$B/CONFIG.DAT" 954)" \
    "$( ((nets > 0)) && u16 "$B/data/NETWORKS.DAT" 86 || u16 "$B/CONFIG.DAT" 954)"
  if ((nets == 0)); then
    check "$what no NETWORKS.DAT" "$(size "$B/data/NETWORKS.DAT")" missing
    dirs=("data/")
  else
    check "$what NETWORKS.DAT" "$(size "$B/data/NETWORKS.DAT")" $((nets * 100))
    dirs=()
    for ((i = 0; i < nets; i++)); do dirs+=("$(text "$B/data/NETWORKS.DAT" $((i * 100 + 17)) 69)"); done
  fi
  for i in "${!dirs[@]}"; do
    d="$B/${dirs[$i]}"
    check "$what CONTACT.NET $i" "$(size "$d/CONTACT.NET")" $((contacts * 34))
    check "$what CALLOUT.NET $i entries" "$(tr -cd @ < "$d/CALLOUT.NET" | wc -c)" "$callouts"
    want=missing
    ((dead > 0)) && { ((i == 0)) || [[ "$args" == *--dead-all* ]]; } && want=$dead
    check "$what DEAD.NET $i" "$(size "$d/DEAD.NET")" "$want"
  done
done <<'EOF'
300 40 2 12 8 2048 -
0 1 1 0 0 0 -
17 3 5 40 33 10 --dead-all
5 0 0 6 4 100 -
EOF

# The default board has pending traffic for an always-callable node (entry 0,
# no options) and a never-callable one (entry 1, '+') in every network.
B="$TMP/board-300-2"
for n in 0 1; do
  d="$B/$(text "$B/data/NETWORKS.DAT" $((n * 100 + 17)) 69)"
  check "net $n entry 0 has no options" "$(line "$d/CALLOUT.NET" 0 | sed 's/"[^"]*"//' | tr -cd '&=+~!;^()%/-')" ""
  check "net $n entry 1 is '+'" "$(line "$d/CALLOUT.NET" 1 | tr -cd '+')" "+"
  for j in 0 1; do
    check "net $n contact $j node" "@$(u16 "$d/CONTACT.NET" $((j * 34)))" "$(line "$d/CALLOUT.NET" $j | cut -d' ' -f1)"
    check "net $n contact $j pending" "$(( $(s32 "$d/CONTACT.NET" $((j * 34 + 30))) > 0 ))" 1
  done
done
check "STATUS today_date" "$(text "$B/data/STATUS.DAT" 0 9)" "07/14/24"
check "STATUS net_version" "$(u16 "$B/data/STATUS.DAT" 102)" 38

# Drop file lines the door reads, with and without --lf.
check "CR LF line ends" "$(grep -c $'\r$' "$B/CHAIN.TXT")" "$(wc -l < "$B/CHAIN.TXT")"
got=""; for n in 1 8 11 13 14 16 17 18; do got+="$(line "$B/CHAIN.TXT" $n)|"; done
check "drop file fields" "$got" "Wanderer|80|0|1|1|gfiles/|data/|SYSOP.LOG|"
"$MB" "$TMP/lf" --now $NOW --lf --ansi 0 --width 132 --users 3
check "--lf has no CR" "$(tr -cd '\r' < "$TMP/lf/CHAIN.TXT" | wc -c)" 0
check "--width, --ansi" "$(line "$TMP/lf/CHAIN.TXT" 8),$(line "$TMP/lf/CHAIN.TXT" 13)" "132,0"

# --wwiv5: networks.json lists the networks of networks.dat and the FTN
# network after them; a normal and a crash flow file name bundles that exist.
"$MB" "$TMP/w5" --now $NOW --wwiv5 --users 3
check "--wwiv5 networks.json types" "$(grep -o '"type": "[a-z]*"' "$TMP/w5/data/networks.json" | tr '\n' ' ')" \
  '"type": "wwivnet" "type": "wwivnet" "type": "fido" '
check "--wwiv5 networks.dat FTN record" "$(size "$TMP/w5/data/networks.dat"),$(od -An -tu1 -j200 -N1 "$TMP/w5/data/networks.dat" | tr -d ' ')" "300,1"
for flow in 00040064.flo 00020005.clo 00010064.hlo; do
  f="$TMP/w5/net/fsxnet/out/$flow"
  named=$(cut -c2- "$f" | while read -r p; do [[ -f "$p" ]] && echo ok; done | wc -l)
  check "--wwiv5 $flow names existing bundles" "$named" "$(wc -l < "$f")"
done
check "--wwiv5 fido_callout.json keys" "$(grep -o '"key": "[^"]*"' "$TMP/w5/net/fsxnet/fido_callout.json" | wc -l)" 3
"$MB" "$TMP/w5n" --now $NOW --wwiv5 --users 3 --networks 0
check "--wwiv5 --networks 0: no networks.json" "$(size "$TMP/w5n/data/networks.json")" missing

# A board without networking.
"$MB" "$TMP/nonet" --now $NOW --net-version 0 --users 3
check "net_version 0" "$(od -An -tu1 -j102 -N2 "$TMP/nonet/data/STATUS.DAT" | tr -s ' ')" " 0 0"

# Same seed and time give the same board; another seed gives another one.
"$MB" "$TMP/again" --now $NOW --seed 7 --users 50 --networks 3
"$MB" "$TMP/again2" --now $NOW --seed 7 --users 50 --networks 3
check "deterministic" "$(diff -r "$TMP/again" "$TMP/again2" >/dev/null && echo same)" same
"$MB" "$TMP/other" --now $NOW --seed 8 --users 50 --networks 3
check "seed matters" "$(cmp -s "$TMP/again/data/USER.LST" "$TMP/other/data/USER.LST" || echo differ)" differ

# Bad command lines exit with status 2 and one line on stderr.
while read -r args; do
  "$MB" $args >/dev/null 2>"$TMP/err"
  check "exit status of '$args'" $? 2
  check "one error line for '$args'" "$(wc -l < "$TMP/err")" 1
done <<EOF
$TMP/x --users -1
$TMP/x --users 12x
$TMP/x --users 99999999999999999999
$TMP/x --users
$TMP/x --networks 128
$TMP/x --ansi 2
$TMP/x --now soon
$TMP/x --seed -3
$TMP/x --seed 99999999999999999999
$TMP/x --bogus 1
--users 3
$TMP/x $TMP/y
EOF

echo "$passed passed, $failed failed"
((failed == 0))

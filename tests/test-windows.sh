#!/usr/bin/env bash
# The end-to-end tests against the Windows build, under Wine: the native test
# binary drives `wine vethrask.exe` on the same fixture boards, with keys piped.
# Usage: tests/test-windows.sh HOST_BUILD PATH/TO/vethrask.exe [JOBS]
set -euo pipefail
host_build=$(cd "${1:?host build folder}" && pwd)
exe=${2:?path of vethrask.exe}
jobs=${3:-2}

[ -f "$exe" ] || { echo "test-windows: $exe is missing (make windows-dist)" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
command -v wine >/dev/null || { echo "test-windows: wine is not installed" >&2; exit 1; }

# A prefix of our own, so the tests neither use nor change anyone's ~/.wine.
# VETHRASK_WINEPREFIX keeps it across runs when the exe's folder is new each time.
export WINEPREFIX=${VETHRASK_WINEPREFIX:-$(dirname "$exe")/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "test-windows: creating the Wine prefix (once)"
  wineboot -i >/dev/null 2>&1
fi
# Let the boot's own server finish, then keep one server up for every run:
# started here, it does not inherit the faked clock of the tests.
wineserver -w
wineserver -p30
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The first program of a session starts Wine's own services, which live on
# holding that program's standard handles: start them here, on /dev/null, or
# the first test's output pipe would stay open until its time-out.
wine "$exe" </dev/null >/dev/null 2>&1 || true

export VETHRASK_DOOR="wine $exe"
status=0
ctest --test-dir "$host_build" -L e2e --output-on-failure -j "$jobs" || status=$?
# Those a Windows door cannot run (ptys, signals) are named with their reason.
bash "$(dirname "$0")/skipped.sh" "$host_build"
exit "$status"

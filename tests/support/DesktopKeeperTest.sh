#!/usr/bin/env bash
# The tests' services keep the display's default desktop (DesktopKeeper.cpp), so that the
# desktop's window process never takes a test's standard error: a program that draws first
# after the desktop stood unused past Wine's closing delay, with its standard error on a pipe,
# closes that pipe as it ends, while another program goes on drawing.
#   DesktopKeeperTest.sh KEEPER_EXE DRAWING_TEST_EXE
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/ProcessWatch.sh
. "$root/tests/support/ProcessWatch.sh"
keeper=$1 drawer=$2
work=$(mktemp -d)
other=
trap '[ -z "$other" ] || kill "$other" 2>/dev/null; rm -rf "$work"' EXIT

# Past the delay after which Wine closes a desktop that no program uses (a second).
sleep 1.5
mkfifo "$work/stderr"
cat "$work/stderr" >"$work/stderr.log" &
reader=$! reader_start=$(process_start "$!")
"$root/scripts/wine-run" "$drawer" --gtest_filter='TestHarness.*' </dev/null >/dev/null 2>"$work/stderr" &
drawing=$!
# Once the program has shown its message box, another takes the desktop up and keeps it.
for ((i = 0; i < 600; i++)); do
  grep -q "stray dialog dismissed" "$work/stderr.log" && break
  sleep 0.1
done
grep -q "stray dialog dismissed" "$work/stderr.log" || { echo "FAILED: the drawing program showed no message box"; exit 1; }
"$root/scripts/wine-run" "$keeper" </dev/null >/dev/null 2>&1 &
other=$!
wait "$drawing" || { echo "FAILED: the drawing program failed: $(cat "$work/stderr.log")"; exit 1; }
# The pipe closes with the program: within seconds, not when the other program lets the desktop go.
if ! process_ends_within "$reader" "$reader_start" 10; then
  echo "FAILED: the standard error of a program that drew stayed open 10 s after it ended"
  kill "$reader"
  exit 1
fi
echo "1 passed, 0 failed"

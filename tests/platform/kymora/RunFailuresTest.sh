#!/usr/bin/env bash
# Steps of scripts/run's own that fail, as a user meets them: each ends the run with exit code
# 2 and says what failed, with the words of the command that failed, never a silent exit.
#   - a Wine prefix that cannot be made (VASORA_WINEPREFIX in a place no folder can be made):
#     Wine's start fails, and its own message comes with the step's;
#   - a build folder that cannot be made (VASORA_BUILD_DIR likewise): a command under set -e;
#   - a views run without a display whose virtual display cannot start (Xvfb, here asked for
#     the display the test's own server holds): a step of the script's own, with Xvfb's reason.
#   RunFailuresTest.sh
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
printf 'Time (s),ABP (mmHg)\n0,80\n0.002,81\n' >"$work/short.csv"

# expect_said NAME TEXT... : the run in $work/NAME.log ended with exit code 2 and said each text.
expect_said() {
  local name=$1 status=$2 text; shift 2
  [ "$status" -eq 2 ] || fail "$name: exit $status, not 2: $(cat "$work/$name.log")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.log" || fail "$name: no \"$text\" in: $(cat "$work/$name.log")"
  done
}

# A prefix in /proc, where no folder can be made.
VASORA_WINEPREFIX=/proc/vasora-no-prefix "$root/scripts/run" "$work/short.csv" --channel 1 --type arterial \
  --no-views --out "$work/out" </dev/null >"$work/prefix.log" 2>&1
expect_said prefix $? "scripts/run: creating the Wine prefix failed with exit code" "/proc/vasora-no-prefix"

# A build folder in /proc likewise: the first command that needs it fails.
VASORA_BUILD_DIR=/proc/vasora-no-build "$root/scripts/run" "$work/short.csv" --channel 1 --type arterial \
  --no-views --out "$work/out" </dev/null >"$work/build.log" 2>&1
expect_said build $? "scripts/run: \"mkdir -p \"\$build\"\" failed with exit code 1 (common.sh, line"

# Xvfb given the display of the test's own server, which it cannot take.
if [ -n "${DISPLAY:-}" ]; then
  mkdir "$work/bin"
  printf '#!/bin/sh\nexec %q %q "$@"\n' "$(command -v Xvfb)" "${DISPLAY%.*}" >"$work/bin/Xvfb"
  chmod +x "$work/bin/Xvfb"
  env -u DISPLAY PATH="$work/bin:$PATH" "$root/scripts/run" "$work/short.csv" --channel 1 --type arterial \
    --out "$work/out" </dev/null >"$work/display.log" 2>&1
  expect_said display $? "scripts/run: Xvfb did not start (a virtual display for the views' windows)" \
    "Cannot establish any listening sockets"
else
  echo "no display of the test's own (DISPLAY): the case of a virtual display that cannot start is left out"
fi

[ ! -e "$work/out" ] || fail "a failed run wrote $work/out"
echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# scripts/run stopped before its program starts and between the sample run's two analyses, as
# users stop it: each run ends with 130 for SIGINT and 143 for SIGTERM, with a line that says
# where it stopped and what holds, and leaves no process of its own (the build's stops are
# BuildingRunsTest.sh's):
#   - SIGINT as soon as its traps are set (as it checks the install; the script held meanwhile,
#     so that the signal comes at that moment, on a busy machine a step or the program later,
#     which waits before its switch), and SIGTERM to a views run without a display while its
#     virtual display starts (held until the signal was sent): its output folder untouched, no
#     display left;
#   - the sample run stopped by SIGTERM while it makes the sample recording (that step held
#     until the signal has reached it), and stopped between its two analyses (the script held
#     until the first program has ended of itself): the ventricular outputs whole, no arterial.
# The sample runs use a build folder of the test's own that holds the tree's binaries and the
# record of a build newer than every file (nothing to build), so that the sample goes there.
#   RunStoppedEarlyTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER GOLDEN_DIR
. "$(dirname "$0")/BatchRunSupport.sh"
. "$(dirname "$0")/StoppedRunSupport.sh"
golden=$4
tree=$(cd "$(dirname "$kymora")/../.." && pwd)   # the build's x86_64 folder
tests_prefix=${WINEPREFIX:-$(dirname "$tree")/wineprefix}
printf 'Time (s),ABP (mmHg)\n0,80\n0.002,81\n' >"$work/short.csv"

# stopped_early NAME SIGNAL STEPS: the run, held (SIGSTOP) at its moment, gets the signal and is
# let go; it ends as the signal stops it, saying it was interrupted while at one of STEPS (an
# extended regular expression) and that its output folder is untouched, or, where a busy machine
# let it go on to its program before it was held, with the program's line that it stopped before
# it wrote anything of its own, its output folder empty where it made it; none of its processes
# is left.
stopped_early() {
  local status code=130 left out=$work/$1-out
  kill -STOP "$pid"
  signal_run "$1" "$2" process
  kill -CONT "$pid"
  wait "$pid"
  status=$?
  [ "$2" = INT ] || code=143
  [ "$status" -eq "$code" ] || fail "$1: exit $status, not $code: $(cat "$work/$1.log")"
  if grep -q '^Kymora analyze: interrupted' "$work/$1.log"; then
    echo "$1: the signal came once the program ran"
    grep -qxF -e "Kymora analyze: interrupted: $out holds the earlier outputs as they were, none of this run's" \
      -e "Kymora analyze: interrupted before it wrote anything" "$work/$1.log" ||
      fail "$1: not the program's line that it stopped before it wrote anything: $(cat "$work/$1.log")"
    [ -z "$(ls -A "$out" 2>/dev/null)" ] || fail "$1: its output folder holds: $(ls -A "$out")"
  elif ! grep -qxE -- "scripts/run: interrupted while ($3): nothing was analysed, $out untouched" "$work/$1.log"; then
    fail "$1: no line that it was interrupted and its folder is untouched: $(cat "$work/$1.log")"
  elif [ -e "$out" ]; then
    fail "$1: its output folder was made"
  fi
  left=$(marked "$1")
  [ -z "$left" ] || fail "$1: left running: $left"
}

# A run that a busy machine lets go on to its program before it is held waits there before its
# switch: a Ctrl-C that Wine drops as it loads the program, which scripts/run sends again a
# second later, still finds it there.
pause=$work/pause
touch "$pause"
held_program=(KYMORA_BATCH_PAUSE_AT_STEP=1 "KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause")")

# As soon as its traps are set: as it checks the install or whether to build (nothing to build),
# or, on a busy machine, as Wine starts.
start_run first "${held_program[@]}" -- "$work/short.csv" --channel 1 --type arterial --no-views --out "$work/first-out"
if traps_set "$pid"; then
  stopped_early first INT 'checking the install|building|starting Wine'
else
  abandon first "its traps were never set"
fi

# A views run without a display, while it starts its virtual display: the display's start is
# held (the run's PATH finds an Xvfb first that waits while a file is there, then becomes the
# real one) until the signal is sent; the display ends with the run.
held_display=$work/held-display
mkdir -p "$held_display/bin"
touch "$held_display/held"
printf '%s\n' '#!/bin/sh' "echo started >'$held_display/log'" \
  "while [ -e '$held_display/held' ]; do sleep 0.02; done" 'exec /usr/bin/Xvfb "$@"' >"$held_display/bin/Xvfb"
chmod +x "$held_display/bin/Xvfb"
start_run display -u DISPLAY PATH="$held_display/bin:$PATH" -- \
  "$work/short.csv" --channel 1 --type arterial --out "$work/display-out"
if await "$held_display/log" started; then
  signal_run display TERM process
  rm -f "$held_display/held"
  ended_stopped display TERM \
    "scripts/run: interrupted while starting the virtual display: nothing was analysed, $work/display-out untouched"
  [ ! -e "$work/display-out" ] || fail "display: its output folder was made"
else
  rm -f "$held_display/held"
  abandon display "its virtual display never started"
fi

# The tree's binaries in a build folder of the test's own, with the record of a build that
# scripts/run leaves, newer than every file: the sample run builds nothing and writes its
# sample and outputs there.
linked=$work/linked
mkdir -p "$linked/x86_64"
for part in platform analysis tests; do ln -s "$tree/$part" "$linked/x86_64/$part"; done
touch "$linked/x86_64/build.ninja"
touch -d '+1 day' "$linked/x86_64/.run-built"
sample_run=(VASORA_BUILD_DIR="$linked" VASORA_WINEPREFIX="$tests_prefix" --)
samples=$linked/sample-run

# While it makes the sample recording: the step's session (the shell that starts that program
# under Wine, or the program), the script's child, is held (SIGSTOP) as soon as it runs, until
# the script's stop has reached it, then let go, to end by that signal. It takes a tenth of a
# second or so: a run that gets past it before it is held is ended and started again, up to 5
# times.
# hold_step NAME: holds the run's step that makes the sample recording; its id in held.
hold_step() {
  local child stat children looks=0 end=$((SECONDS + 120))
  held=
  while [ -z "$held" ] && [ "$SECONDS" -lt "$end" ] && process_running "$pid" "$pid_start"; do
    # Now and then: past the step already.
    ((++looks % 500)) || ! grep -qF "== the sample recording" "$work/$1.log" || break
    # The list of ids ends with no line end.
    children=()
    read -r -a children 2>/dev/null <"/proc/$pid/task/$pid/children"
    for child in "${children[@]}"; do
      read -r stat 2>/dev/null <"/proc/$child/stat" || continue
      stat=(${stat##*) })
      # A session of its own (the state, the parent, the group, the session come first).
      [ "${stat[3]}" = "$child" ] && grep -qF vasora_make_sample "/proc/$child/cmdline" 2>/dev/null &&
        kill -STOP "$child" 2>/dev/null && held=$child
    done
  done
  [ -n "$held" ]
}
for attempt in 1 2 3 4 5; do
  making=making-$attempt
  start_run "$making" "${sample_run[@]}"
  hold_step "$making" && break
  for ((i = 0; i < 100; i++)); do
    left=$(marked "$making" | cut -d' ' -f1)
    [ -n "$left" ] || break
    kill -KILL $left 2>/dev/null
    sleep 0.1
  done
  wait "$pid"
done
if [ -n "$held" ]; then
  echo "the step that makes the sample recording held in run $attempt"
  signal_run "$making" TERM process
  reached=
  for ((i = 0; i < 1200; i++)); do
    pending=$(awk '/^(SigPnd|ShdPnd):/ { printf "%s ", $2 }' "/proc/$held/status" 2>/dev/null) || { reached=gone; break; }
    for mask in $pending; do (((16#$mask) & (1 << 14))) && reached=pending; done
    [ -z "$reached" ] || break
    sleep 0.1
  done
  kill -CONT "$held" 2>/dev/null
  [ -n "$reached" ] || fail "$making: the stop never reached the step that makes the sample recording"
  ended_stopped "$making" TERM "scripts/run: interrupted while making the sample recording: nothing was analysed"
  [ ! -e "$samples/ventricular" ] || fail "$making: the ventricular channel was analysed"
else
  fail "making: the step that makes the sample recording was never held, in 5 runs: $(cat "$work/$making.log")"
fi

# Between the two analyses: the script is held (SIGSTOP) while the first program runs, until it
# has ended of itself (its zombie waits for the script), then gets SIGTERM and is let go.
# The first program is found by its own command under Wine (the launcher's file, then the
# batch's arguments), which neither the script nor a shell it forks has.
start_run between "${sample_run[@]}"
first=$(await_marked between "[^ ]+ [^ ]*/KymoraDesktopLauncher\.exe analyze .* --out [^ ]*/sample-run/ventricular ")
if [ -n "$first" ]; then
  kill -STOP "$pid"
  for ((i = 0; i < 1200; i++)); do
    [[ "$(ps -o stat= -p "$first")" == Z* ]] && break
    sleep 0.1
  done
  signal_run between TERM process
  kill -CONT "$pid"
  ended_stopped between TERM \
    "scripts/run: interrupted after the ventricular analysis: $samples/ventricular holds its outputs, channel 2 was not analysed"
  cmp -s "$golden/sample-ventricular.csv" "$samples/ventricular/cycles.csv" ||
    fail "between: the ventricular table is not the golden one"
  [ "$(ls -A "$samples/ventricular" | wc -l)" -eq 9 ] || fail "between: not one whole set: $(ls -A "$samples/ventricular")"
  [ ! -e "$samples/arterial" ] || fail "between: the arterial channel was analysed: $(ls -A "$samples/arterial")"
else
  abandon between "the ventricular analysis never started"
fi

passed

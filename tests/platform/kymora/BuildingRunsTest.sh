#!/usr/bin/env bash
# scripts/run and the build, in a build folder of the test's own (never the tree's), as users
# meet them: a run stopped while it builds, by SIGTERM as it configures (the configure cut
# short), by Ctrl-C (SIGINT to its process group) as it compiles, and, in a next run, by SIGTERM
# as it compiles (the build stopped, not finished); each ends with 143 or 130 and "interrupted
# while building: nothing was analysed" (and its output folder untouched), no cmake, ninja or
# compiler of it left.
#   BuildingRunsTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/BatchRunSupport.sh"
. "$(dirname "$0")/StoppedRunSupport.sh"
build=$work/build
# Seconds a configure of the whole project may take on a busy machine (about 40 on one).
configure_limit=600
printf 'Time (s),ABP (mmHg)\n0,80\n0.002,81\n' >"$work/short.csv"
in_build=(VASORA_BUILD_DIR="$build" VASORA_JOBS=2 --)

# A run with arguments, SIGTERM as it configures.
out=$work/out
start_run configuring "${in_build[@]}" "$work/short.csv" --channel 1 --type arterial --out "$out"
if await_marked configuring '[^ ]*/cmake [^ ]* -S ' >/dev/null; then
  signal_run configuring TERM process
  ended_stopped configuring TERM "scripts/run: interrupted while building: nothing was analysed, $out untouched"
  [ ! -e "$out" ] || fail "configuring: $out was made"
  [ ! -e "$build/x86_64/build.ninja" ] || fail "configuring: the configure went on to its end"
else
  abandon configuring "it never configured"
fi

# The sample run, a Ctrl-C as it compiles (it configures first, whole).
start_run compiling "${in_build[@]}"
if await_marked compiling '[^ ]*/cc1plus ' "$configure_limit" >/dev/null; then
  signal_run compiling INT group
  ended_stopped compiling INT "scripts/run: interrupted while building: nothing was analysed"
  [ ! -e "$build/sample-run" ] || fail "compiling: the sample run went on: $(ls -A "$build/sample-run")"
else
  abandon compiling "it never compiled"
fi
# The next run builds at once (the configure is through): SIGTERM as it compiles.
start_run recompiling "${in_build[@]}" "$work/short.csv" --channel 1 --type arterial --out "$out"
if await_marked recompiling '[^ ]*/cc1plus ' >/dev/null; then
  signal_run recompiling TERM process
  ended_stopped recompiling TERM "scripts/run: interrupted while building: nothing was analysed, $out untouched"
  [ ! -e "$out" ] || fail "recompiling: $out was made"
else
  abandon recompiling "it never compiled"
fi

passed

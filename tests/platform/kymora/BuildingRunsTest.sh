#!/usr/bin/env bash
# scripts/run and the build, in a build folder of the test's own (never the tree's), as users
# meet them:
#   - a run stopped while it builds: by SIGTERM as it configures (the configure cut short), by
#     Ctrl-C (SIGINT to its process group) as it compiles, and, in a next run, by SIGTERM as it
#     compiles (the build stopped, not finished); each ends with 143 or 130 and "interrupted
#     while building: nothing was analysed" (and its output folder untouched), no cmake, ninja or
#     compiler of it left;
#   - a build that fails (its compiler refuses every file, through the build's compiler launcher,
#     set as the build is configured): the run ends with 2 and "the build failed", its output
#     folder untouched, and so does the next run, which builds again;
#   - a build that relinks a program (KymoraDesktopLauncher.exe, which a views run starts)
#     while that program is run: the program's name only ever gets a whole binary, moved there
#     in one rename, never written where it runs from (every change of the folder is watched),
#     and a run started as the link writes, and one after, each runs the program whole.
#   BuildingRunsTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/BatchRunSupport.sh"
. "$(dirname "$0")/StoppedRunSupport.sh"
build=$work/build
# Seconds a configure of the whole project may take on a busy machine (about 40 on one).
configure_limit=600
printf 'Time (s),ABP (mmHg)\n0,80\n0.002,81\n' >"$work/short.csv"
# Every compile goes through this launcher, which refuses it while $work/refuse is there.
refuse=$work/refuse refusals=$work/refusals
printf '#!/bin/sh\nif [ -e %q ]; then echo refused >>%q; echo "compiler refused by the test" >&2; exit 1; fi\nexec "$@"\n' \
  "$refuse" "$refusals" >"$work/compile"
chmod +x "$work/compile"
refused() { if [ -f "$refusals" ]; then wc -l <"$refusals"; else echo 0; fi; }  # the compiles refused so far
build_variables=(VASORA_BUILD_DIR="$build" VASORA_JOBS=2 CMAKE_CXX_COMPILER_LAUNCHER="$work/compile")
in_build=("${build_variables[@]}" --)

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

# A build that fails: the run says so and ends with 2 before anything is analysed, and the next
# run builds again (the record of a build is left as it was), failing so too.
touch "$refuse"
for attempt in failed-build failed-again; do
  before=$(refused)
  status=0
  env "${build_variables[@]}" "$root/scripts/run" "$work/short.csv" --channel 1 --type arterial --out "$out" \
    </dev/null >"$work/$attempt.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "$attempt: exit $status, not 2: $(cat "$work/$attempt.log")"
  grep -qxF "scripts/run: the build failed: see cmake --build $build/x86_64" "$work/$attempt.log" ||
    fail "$attempt: no line that the build failed: $(cat "$work/$attempt.log")"
  [ "$(refused)" -gt "$before" ] || fail "$attempt: the run did not build"
  [ ! -e "$out" ] || fail "$attempt: $out was made"
done
rm -f "$refuse"

# A relink of the launcher while it runs. Every change in its folder, as the system reports it:
# a line for each (the change and the name; repeats of one change once); the watch ends with the
# first change in a second folder.
watch_changes() {  # watch_changes FOLDER END_FOLDER: "watching" once the watch is set, then the changes
  "$python" -I -S -c '
import ctypes, os, struct, sys
CHANGES = ((0x2, "MODIFY"), (0x8, "CLOSE_WRITE"), (0x40, "MOVED_FROM"), (0x80, "MOVED_TO"),
           (0x100, "CREATE"), (0x200, "DELETE"), (0x4000, "OVERFLOW"))
libc = ctypes.CDLL(None, use_errno=True)
queue = libc.inotify_init()
folder, end = (libc.inotify_add_watch(queue, name.encode(), 0x3ca) for name in sys.argv[1:3])
if queue < 0 or folder < 0 or end < 0:
    sys.exit("no watch: " + os.strerror(ctypes.get_errno()))
print("watching", flush=True)
last = None
while True:
    data, at = os.read(queue, 65536), 0
    while at < len(data):
        watch, mask, _, size = struct.unpack_from("iIII", data, at)
        name = data[at + 16:at + 16 + size].split(b"\0")[0].decode(errors="replace")
        at += 16 + size
        if watch == end:
            sys.exit(0)
        for bit, change in CHANGES:
            if mask & bit and (change, name) != last:
                print(change, name, flush=True)
                last = (change, name)
' "$@"
}
python=/usr/bin/python3
folder=$build/x86_64/platform/kymora
launcher=$folder/KymoraDesktopLauncher.exe
# launcher_runs NAME: the launcher, run as a views run starts it, comes to its own end: with no
# Kymora.exe beside it (not built here), it says it cannot start it and ends with 2.
launcher_runs() {
  local status=0
  "$root/scripts/wine-run" "$launcher" analyze </dev/null >"$work/$1.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] && grep -qF "KymoraDesktopLauncher: " "$work/$1.log" && grep -qF "Kymora.exe cannot be started" "$work/$1.log" ||
    fail "$1: the launcher did not run whole (exit $status): $(cat "$work/$1.log")"
}
if [ -f "$build/x86_64/build.ninja" ] &&
   cmake --build "$build/x86_64" -j 2 --target KymoraDesktopLauncher >"$work/launcher-build.log" 2>&1; then
  launcher_runs built
  # Older than its objects: the build relinks it, and only that.
  touch -d '-1 hour' "$launcher"
  mkdir "$work/watch-end"
  watch_changes "$folder" "$work/watch-end" >"$work/changes" 2>&1 &
  watcher=$!
  await "$work/changes" watching || fail "the watch of $folder never began: $(cat "$work/changes")"
  cmake --build "$build/x86_64" -j 2 --target KymoraDesktopLauncher >"$work/relink.log" 2>&1 &
  relink=$!
  if await "$work/changes" KymoraDesktopLauncher.exe; then
    launcher_runs during-relink
  else
    fail "the relink wrote no KymoraDesktopLauncher.exe: $(cat "$work/relink.log")"
  fi
  wait "$relink" || fail "the relink failed: $(cat "$work/relink.log")"
  launcher_runs relinked
  touch "$work/watch-end/now"
  wait "$watcher"
  echo "the relink's changes in its folder: $(paste -sd ';' "$work/changes")"
  grep -qxF "MOVED_TO KymoraDesktopLauncher.exe" "$work/changes" ||
    fail "the relink did not move a binary to KymoraDesktopLauncher.exe: $(cat "$work/changes")"
  written=$(grep -vxF "MOVED_TO KymoraDesktopLauncher.exe" "$work/changes" | grep -E ' KymoraDesktopLauncher\.exe$|^OVERFLOW')
  [ -z "$written" ] || fail "the relink wrote KymoraDesktopLauncher.exe where it runs from: $written"
else
  fail "the launcher was not built: $(cat "$work/launcher-build.log" 2>/dev/null)"
fi

passed

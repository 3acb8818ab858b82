#!/usr/bin/env bash
# scripts/run's program ended from outside by a signal, and scripts/run killed with its whole
# process group, as users end them, through scripts/run over the built programs:
#   - SIGTERM, which Wine does not catch, to Kymora.exe in a run without the views and to
#     KymoraDesktopLauncher.exe in one with them, held with every new file written and in the
#     middle of the switch: the run ends 143 with scripts/run's line that the program was ended
#     from outside by SIGTERM and that the next run into the folder finishes what it left
#     there, which that run does (0, one whole set of its own);
#   - SIGINT to either program, and a Ctrl-C to the run's process group, which stop the run in
#     order: 130 and the program's own line that the folder holds the earlier set, alone;
#   - SIGKILL to a views run's process group once its run's folder is in the output folder, as
#     the launcher starts the run on its desktop, and held in the launcher's starts of the
#     desktop's shell and of Kymora.exe, once each process is made; and to scripts/run alone
#     while its virtual display and its program run: no process of the run is left, the
#     desktop's shell, Kymora.exe on the desktop and the display among them.
#   RunsEndedFromOutsideTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/BatchRunSupport.sh"
. "$(dirname "$0")/StoppedRunSupport.sh"
views_set=(cycles.csv document.kymodoc analysis-view.emf analysis-view.png classifier-view.emf classifier-view.png
           table-view.txt table-view.csv summary.txt)
no_views_set=(cycles.csv document.kymodoc summary.txt)

mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "$(windows "$work/sample")" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }
sample=$work/sample/vasora-sample.hea
# lone_run FOLDER [OPTIONS...]: the sample's arterial channel analysed into FOLDER by Kymora.exe.
lone_run() {
  local out=$1
  shift
  "$root/scripts/wine-run" "$kymora" analyze "$sample" --channel 2 --type arterial "$@" --out "$out" </dev/null \
    >/dev/null 2>&1 || { echo "$out was not made"; exit 1; }
}
# The earlier sets, with the views and without, and the new ones (cyclesToAverage=4).
lone_run "$work/earlier-views"
lone_run "$work/earlier-no-views" --no-views
lone_run "$work/new-views" --set cyclesToAverage=4
lone_run "$work/new-no-views" --no-views --set cyclesToAverage=4

# Seconds the processes of a run have to end after it did (those on its desktop end as the
# system ends the launcher's job, just after the launcher).
end_limit=60
# none_left NAME: no process of the run NAME is left once it ended, within end_limit seconds;
# those left then are named and killed.
none_left() {
  local left end=$((SECONDS + end_limit))
  while left=$(marked "$1") && [ -n "$left" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  [ -z "$left" ] || { fail "$1: left running: $left"; kill -KILL $(echo "$left" | cut -d' ' -f1) 2>/dev/null; }
}
# ended_as NAME CODE: the run ended within 2 minutes with exit code CODE; false (said, the run
# killed) when it did not end.
ended_as() {
  local end=$((SECONDS + 120)) status
  while [ "$SECONDS" -lt "$end" ] && [[ "$(ps -o stat= -p "$pid")" == [^Z]* ]]; do sleep 0.05; done
  if [[ "$(ps -o stat= -p "$pid")" == [^Z]* ]]; then
    abandon "$1" "it did not end within 2 minutes"
    return 1
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq "$2" ] || fail "$1: exit $status, not $2: $(cat "$work/$1.log")"
}
# one_new_set OUT MODE: OUT holds the new set of MODE, whole, and nothing else.
one_new_set() {
  local files=("${no_views_set[@]}")
  [ "$2" = no-views ] || files=("${views_set[@]}")
  [ "$(ls -A "$1" | sort | tr '\n' ' ')" = "$(printf '%s\n' "${files[@]}" | sort | tr '\n' ' ')" ] ||
    fail "$1: not one whole set: $(ls -A "$1")"
  cmp -s "$work/new-$2/cycles.csv" "$1/cycles.csv" || fail "$1: not the new table"
}

# A case: the signal (TERM or INT), to whom (program: the program scripts/run started, Kymora.exe
# without the views and the launcher with them; group: the run's process group, a Ctrl-C), views
# or no-views, and the step of the switch the run is held before (1: every new file written,
# nothing moved; later: in the middle of the switch).
pause=$work/pause
case_count=0
signal_case() {
  local signal=$1 whom=$2 mode=$3 step=$4
  local name=case-$((++case_count)) options=() program=KymoraDesktopLauncher.exe files=${#views_set[@]}
  [ "$mode" = views ] || { options=(--no-views) program=Kymora.exe files=${#no_views_set[@]}; }
  local out=$work/$name before target
  [ "$step" = middle ] && step=$((files + 2))
  echo "$name: SIG$signal to the $whom, $mode, before step $step of the switch"
  cp -r "$work/earlier-$mode" "$out"
  before=$(state "$out")
  touch "$pause"
  start_run "$name" KYMORA_BATCH_PAUSE_AT_STEP="$step" KYMORA_BATCH_PAUSE_WHILE="$(windows "$pause")" -- \
    "$sample" --channel 2 --type arterial "${options[@]}" --set cyclesToAverage=4 --out "$out"
  if ! await "$work/$name.log" "paused before step $step of the switch" ||
     ! target=$(await_marked "$name" "[^ ]+ [^ ]*/$program analyze "); then
    abandon "$name" "the run did not come to its moment"
    return
  fi
  if [ "$whom" = group ]; then kill "-$signal" -- "-$pid"; else kill "-$signal" "$target"; fi
  local code=130
  [ "$signal" = INT ] || code=143
  ended_as "$name" "$code" || { rm -f "$pause"; return; }
  rm -f "$pause"
  none_left "$name"
  # What scripts/run and the program said of the run's end (not of its pause).
  local said
  said=$(grep -E '^(scripts/run|Kymora analyze): ' "$work/$name.log" | grep -vF ': paused before step')
  if [ "$signal" = TERM ]; then
    [ "$said" = "scripts/run: $program was ended from outside by SIGTERM before the run ended; $out is as a killed run leaves it, and the next run into $out finishes what it left there" ] ||
      fail "$name: not scripts/run's line alone that the program was ended from outside: $(cat "$work/$name.log")"
    start_run "$name-next" -- "$sample" --channel 2 --type arterial "${options[@]}" --set cyclesToAverage=4 --out "$out"
    ended_as "$name-next" 0 && one_new_set "$out" "$mode"
  else
    [ "$said" = "Kymora analyze: interrupted: $out holds the earlier outputs as they were, none of this run's" ] ||
      fail "$name: not the program's own line alone: $(cat "$work/$name.log")"
    [ "$before" = "$(state "$out")" ] || fail "$name: the earlier set changed: $(ls -A "$out")"
  fi
}
signal_case TERM program no-views 1
signal_case TERM program no-views middle
signal_case TERM program views 1
signal_case TERM program views middle
signal_case INT program no-views 1
signal_case INT program views middle
signal_case INT group views 1

# SIGKILL to a views run's process group, or to scripts/run alone, at a moment of the run
# (every process of the run ends with it, and the next run into the folder finishes what the
# killed one left there):
#   folder: its run's folder is in its output folder (the run held there until the kill);
#   desktop: the run on its desktop is seen, which the launcher may still be starting;
#   start-N: the launcher's N-th start (1: the desktop's shell, 2: Kymora.exe) has made its
#     process and not yet returned (held there; Kymora.exe then held before its switch), where a
#     process started suspended and assigned to the launcher's job after would be in no job;
# with "own display", the run without a display of the user's, so that it starts its virtual
# display, which goes too.
killed_case() {
  local name=$1 whom=$2 moment=$3 out=$work/$1 variables=() target="a views run's process group"
  [ "$whom" = group ] || target="scripts/run alone"
  [ "${4:-}" != "own display" ] || variables=(-u DISPLAY)
  echo "$name: SIGKILL to $target at the moment \"$moment\"${4:+, with its $4}"
  cp -r "$work/earlier-views" "$out"
  touch "$pause"
  case $moment in
    folder) variables+=(KYMORA_BATCH_PAUSE_AT_STEP=1) ;;
    start-*) variables+=(KYMORA_BATCH_PAUSE_IN_START="${moment#start-}" KYMORA_BATCH_PAUSE_AT_STEP=1) ;;
  esac
  start_run "$name" "${variables[@]}" KYMORA_BATCH_PAUSE_WHILE="$(windows "$pause")" -- \
    "$sample" --channel 2 --type arterial --set cyclesToAverage=4 --out "$out"
  local reached=
  case $moment in
    folder)
      local end=$((SECONDS + 120))
      while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null && ! compgen -G "$out/.kymora-run.*" >/dev/null; do
        sleep 0.01
      done
      compgen -G "$out/.kymora-run.*" >/dev/null && reached=yes ;;
    desktop) await_marked "$name" '[^ ]+ .*\\Kymora\.exe analyze ' >/dev/null && reached=yes ;;
    start-*) await "$work/$name.log" "Kymora analyze: paused in start ${moment#start-}, its process" && reached=yes ;;
  esac
  [ -n "$reached" ] || { rm -f "$pause"; abandon "$name" "the run never came to its moment"; return; }
  if [ "$whom" = group ]; then kill -KILL -- "-$pid"; else kill -KILL "$pid"; fi
  { wait "$pid"; } 2>/dev/null
  rm -f "$pause"
  none_left "$name"
  start_run "$name-next" -- "$sample" --channel 2 --type arterial --set cyclesToAverage=4 --out "$out"
  ended_as "$name-next" 0 && one_new_set "$out" views
}
killed_case killed-with-its-folder group folder
killed_case killed-as-it-starts group desktop
killed_case killed-starting-the-shell group start-1
killed_case killed-starting-the-program group start-2
killed_case killed-alone-with-its-display script folder "own display"

passed

# Shared by the shell tests of the output folder (sourced, not run), from their arguments
# KYMORA_EXE VASORA_DLL SAMPLE_MAKER: BatchRunSupport.sh, the sample recording, the user's files
# in a folder beside the output folders ($work/elsewhere), runs of Kymora.exe into a folder (held
# at a step of their switch too) and the outputs' names in the order a run writes and switches
# them.
. "$(dirname "${BASH_SOURCE[0]}")/BatchRunSupport.sh"
analyze() {  # analyze <out folder> <options...>: sets status and output
  output=$("$root/scripts/wine-run" "$kymora" analyze "$work/sample/vasora-sample.hea" --channel 2 --type arterial \
           --out "$1" "${@:2}" </dev/null 2>&1)
  status=$?
}
# start <log> <out folder> <options...>: the same in the background, its output in the log as it
# comes and its exit code in <log>.status once it ends (what an earlier run left there gone first,
# so that nothing waits for a line of that one).
start() {
  local log=$1 out=$2; shift 2
  rm -f "$log" "$log.status"
  ( "$root/scripts/wine-run" "$kymora" analyze "$work/sample/vasora-sample.hea" --channel 2 --type arterial \
      --out "$out" "$@" </dev/null >"$log" 2>&1
    echo $? >"$log.status" ) &
}
# The file while which a held run waits (KYMORA_BATCH_PAUSE_WHILE).
pause=$work/pause
# hold <log> <out> <hook> <step> <options...>: starts a run into the folder that pauses at the
# step (hook AT: before it; IN: inside its move aside) and waits for it to say so.
hold() {
  local log=$1 out=$2 hook=$3 step=$4 where=before; shift 4
  [ "$hook" = IN ] && where=in
  touch "$pause"
  export "KYMORA_BATCH_PAUSE_${hook}_STEP=$step" KYMORA_BATCH_PAUSE_WHILE
  KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause")
  start "$log" "$out" "$@"
  unset KYMORA_BATCH_PAUSE_AT_STEP KYMORA_BATCH_PAUSE_IN_STEP KYMORA_BATCH_PAUSE_WHILE
  await "$log" "paused $where step $step of the switch"
}
go_on() {  # go_on <log>: lets the held run go on and waits for its end; sets status and output
  rm -f "$pause"
  wait
  status=$(cat "$1.status") output=$(cat "$1")
}
names=(cycles.csv document.kymodoc summary.txt)
views_names=(analysis-view.emf analysis-view.png classifier-view.emf classifier-view.png table-view.txt table-view.csv)
# The sets in the order of the switch.
set_no_views=(cycles.csv document.kymodoc summary.txt)
set_views=(cycles.csv document.kymodoc "${views_names[@]}" summary.txt)

mkdir -p "$work/sample" "$work/elsewhere/folder"
"$root/scripts/wine-run" "$maker" "$(windows "$work/sample")" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }
echo "the user's own file, outside the output folder" >"$work/elsewhere/mine.txt"
echo "the user's own file in a folder outside" >"$work/elsewhere/folder/inside.txt"
# run_folders <folder>: the runs' folders in it, one a line.
run_folders() { find "$1" -mindepth 1 -maxdepth 1 -name '.kymora-run.*' | sort; }

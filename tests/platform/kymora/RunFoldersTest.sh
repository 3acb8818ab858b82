#!/usr/bin/env bash
# The folders of runs in the output folder, run as a user runs Kymora.exe:
#   - where a file, a symbolic link, a named pipe or a folder that is no run's (one without a
#     run's record) holds ".kymora-run.<id>" for every process id Wine gives (small multiples of
#     4), a run takes another name, leaves each of those entries as it is and ends 0 with its set;
#     a run killed in its switch under such a name is finished by the next; with every name but
#     the last held, the run takes that one and ends 0; with every name a run's folder could take
#     held, the run ends 1 naming the first, and writes nothing;
#   - of the entries of names like a run's folder's, only an empty folder of that name, or one
#     with nothing but a record cut short in its title, is removed;
#   - a run that waits for its turn at the folder while the one before it dies in its switch takes
#     the turn, finishes what the dead run left, and ends 0 with a whole set of its own.
#   RunFoldersTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/OutputFolderSupport.sh"

analyze "$work/earlier" --no-views
[ "$status" -eq 0 ] || { echo "the earlier set was not made: $output"; exit 1; }
analyze "$work/new" --no-views --set cyclesToAverage=4
[ "$status" -eq 0 ] || { echo "the new set was not made: $output"; exit 1; }
# The user's files the links lead to, one for each.
mkdir "$work/elsewhere/named"
ids() { seq 4 4 20000 | sed "s|^|$1/.kymora-run.|; s|\$|$2|"; }  # ids <folder> <suffix>: the names
ids "$work/elsewhere/named" "" | xargs touch
elsewhere=$(state "$work/elsewhere")
fill() {  # fill <kind> <folder> <suffix>: that under .kymora-run.<id><suffix> for every id
  case $1 in
    file) ids "$2" "$3" | xargs touch ;;
    link) cp -s "$work/elsewhere/named/".kymora-run.* "$2/" ;;
    named-pipe) ids "$2" "$3" | xargs mkfifo ;;
    folder) ids "$2" "$3" | xargs mkdir && ids "$2" "$3/data.txt" | xargs touch ;;
  esac
}
for kind in file link named-pipe folder; do
  out=$work/taken-$kind
  cp -a "$work/earlier" "$out"
  fill "$kind" "$out" ""
  before=$(state "$out" | grep -F ./.kymora-run.)
  analyze "$out" --no-views --set cyclesToAverage=4
  [ "$status" -eq 0 ] && cmp -s "$work/new/cycles.csv" "$out/cycles.csv" || fail "taken names ($kind): $status: $output"
  [ "$before" = "$(state "$out" | grep -F ./.kymora-run.)" ] || fail "taken names ($kind): the entries changed"
  [ "$elsewhere" = "$(state "$work/elsewhere")" ] || fail "taken names ($kind): what the links lead to changed"
done

# A run killed in its switch under another name is finished by the next one.
out=$work/taken-file
KYMORA_BATCH_STOP_AT_STEP=2 analyze "$out" --no-views
[ "$status" -eq 9 ] || fail "a run killed under a taken name: exit $status: $output"
[ "$(run_folders "$out" | wc -l)" -eq 5001 ] || fail "a run killed under a taken name left no folder"
analyze "$out" --no-views --set cyclesToAverage=4
[ "$status" -eq 0 ] && cmp -s "$work/new/cycles.csv" "$out/cycles.csv" || fail "after a run killed under a taken name: $output"
[ "$(run_folders "$out" | wc -l)" -eq 5000 ] || fail "the killed run's folder under a taken name was not finished"

# Every name but the last taken: the run's folder takes that one, .kymora-run.<id>9, and the run
# ends 0 with its set. Every name taken: the run names the first, and writes nothing.
for digit in 1 2 3 4 5 6 7 8; do fill file "$out" "$digit"; done
before=$(state "$out" | grep -F ./.kymora-run.)
analyze "$out" --no-views
[ "$status" -eq 0 ] && cmp -s "$work/earlier/cycles.csv" "$out/cycles.csv" || fail "the last name free: $status: $output"
[ "$before" = "$(state "$out" | grep -F ./.kymora-run.)" ] || fail "the last name free: the entries changed"
fill file "$out" 9
before=$(state "$out")
analyze "$out" --no-views
[ "$status" -eq 1 ] && grep -qE "this run's folder cannot be made in $out: $out/\.kymora-run\.([0-9]+) is a file, not a run's folder, and each other name it could take, up to \.kymora-run\.\19, is held as well: move them away" <<<"$output" ||
  fail "every name taken: $status: $output"
[ "$before" = "$(state "$out")" ] || fail "every name taken: something changed"

# Of the entries of names like a run's folder's, a run removes only a folder of its own named
# ".kymora-run." and digits that is empty, or holds nothing but a record cut short in its title
# (runs killed before they wrote their records leave them); it leaves every other as it is.
out=$work/like-runs
cp -a "$work/earlier" "$out"
title="The outputs of a Kymora run on their way"
mkdir "$out/.kymora-run.78" "$out/.kymora-run.79" "$out/.kymora-run.80"
: >"$out/.kymora-run.79/record.txt"
printf %s "$title" >"$out/.kymora-run.80/record.txt"
removed=(.kymora-run.78 .kymora-run.79 .kymora-run.80)
mkdir "$out/.kymora-run." "$out/.kymora-run.78x" "$out/.kymora-run.81" "$out/.kymora-run.82" "$out/.kymora-run.83"
echo "another program's notes" >"$out/.kymora-run.81/record.txt"
printf %s "$title" >"$out/.kymora-run.82/record.txt" && echo "the user's data" >"$out/.kymora-run.82/data.txt"
echo "the user's data" >"$out/.kymora-run.83/data.txt"
mkdir "$work/elsewhere/empty" && ln -s ../elsewhere/empty "$out/.kymora-run.84"
before=$(state "$out" | grep -F ./.kymora-run. | grep -vE '\./\.kymora-run\.(78|79|80)( |/)')
analyze "$out" --no-views --set cyclesToAverage=4
[ "$status" -eq 0 ] && cmp -s "$work/new/cycles.csv" "$out/cycles.csv" || fail "names like a run's: $status: $output"
for name in "${removed[@]}"; do [ ! -e "$out/$name" ] || fail "names like a run's: $name was not removed"; done
[ "$before" = "$(state "$out" | grep -F ./.kymora-run.)" ] || fail "names like a run's: the others changed"

# The run before ends itself at a step of its switch, as if killed (the lock of its turn is left
# abandoned), while the next waits for its turn: that one takes it, finishes what the first left
# and ends 0 with a whole set of its own, no run's folder left. The first dies among the moves
# aside, then among the moves in.
pause=$work/pause
for stop in 2 5; do
  case_name="a run waiting while the one before it dies before step $stop of its switch"
  out=$work/turn-$stop
  cp -a "$work/earlier" "$out"
  touch "$pause"
  KYMORA_BATCH_PAUSE_AT_STEP=$((stop - 1)) KYMORA_BATCH_STOP_AT_STEP=$stop KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") \
    start "$work/dying.log" "$out" --no-views --set cyclesToAverage=4
  await "$work/dying.log" "paused before step $((stop - 1)) of the switch" ||
    fail "$case_name: the first run did not pause: $(cat "$work/dying.log")"
  start "$work/waiting.log" "$out" --no-views --set cyclesToAverage=4
  await "$work/waiting.log" "another run is writing into $out; this one waits for its turn" ||
    fail "$case_name: the second did not wait: $(cat "$work/waiting.log")"
  rm "$pause"
  wait
  [ "$(cat "$work/dying.log.status")" -eq 9 ] || fail "$case_name: the first ended $(cat "$work/dying.log.status")"
  [ "$(cat "$work/waiting.log.status")" -eq 0 ] || fail "$case_name: the second: $(cat "$work/waiting.log")"
  cmp -s "$work/new/cycles.csv" "$out/cycles.csv" && cmp -s "$work/new/document.kymodoc" "$out/document.kymodoc" &&
    grep -qF "Outputs: $out/cycles.csv" "$out/summary.txt" || fail "$case_name: not the second run's set"
  [ "$(ls -A "$out" | tr '\n' ' ')" = "cycles.csv document.kymodoc summary.txt " ] || fail "$case_name: left $(ls -A "$out")"
done

passed

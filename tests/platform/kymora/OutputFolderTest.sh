#!/usr/bin/env bash
# What stands in the output folder under the outputs' names, and runs into one folder at once,
# run as a user runs Kymora.exe:
#   - a symbolic link (to a file outside the folder or inside it, to a folder, or one that leads
#     nowhere), a folder, a named pipe, a device or a read-only file under an output's name is
#     refused with exit code 1 before anything is written, the message naming each; nothing in
#     the folder changes and no link's target is touched, byte for byte; the views' names count
#     only when the views are drawn (a run without them leaves a read-only picture as it is);
#   - a link put under a name while the run switches its set stops the switch: exit 1, the folder
#     as the user left it, the target untouched;
#   - a hard link is a file of its own: replaced, its other name keeping its data;
#   - runs into one folder at once take turns: each ends 0 and the folder holds one whole set,
#     the last one's; a run refused for what stands under an output's name refuses at once,
#     beside a run held in its turn, without waiting for it.
# The device needs root (mknod), else that case is left out.
#   OutputFolderTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/OutputFolderSupport.sh"

# plant <kind> <folder> <name>: puts that under the name.
plant() {
  local at=$2/$3
  case $1 in
    link-outside) ln -s ../elsewhere/mine.txt "$at" ;;
    link-inside) ln -s notes.txt "$at" ;;
    link-to-folder) ln -s ../elsewhere/folder "$at" ;;
    dangling-link) ln -s nowhere.txt "$at" ;;
    folder) mkdir "$at" && echo "the user's own data" >"$at/mydata.txt" ;;
    named-pipe) mkfifo "$at" ;;
    device) mknod "$at" c 1 3 ;;
    read-only) echo "the user's own file, read-only" >"$at" && chmod 444 "$at" ;;
  esac
}
described() {  # described <kind>: the message's words for it
  case $1 in
    link-outside | link-inside | dangling-link) echo "a symbolic link" ;;
    link-to-folder) echo "a symbolic link to a folder" ;;
    folder) echo "a folder" ;;
    named-pipe | device) echo "a named pipe, a socket or a device" ;;
    read-only) echo "a read-only file" ;;
  esac
}
kinds=(link-outside link-inside link-to-folder dangling-link folder named-pipe read-only)
[ "$(id -u)" -eq 0 ] && kinds+=(device)

# Each kind under every name of the views, with the views and without them: the run is refused
# naming each output's name (without the views, only the table's, the document's and the
# summary's), and nothing changes. Without the views, those of the views alone are no outputs.
i=0
for kind in "${kinds[@]}"; do
  for mode in views no-views; do
    i=$((i + 1))
    out=$work/o-$i
    mkdir -p "$out"
    echo "the user's notes" >"$out/notes.txt"
    for name in "${names[@]}" "${views_names[@]}"; do plant "$kind" "$out" "$name"; done
    before=$(state "$out"; state "$work/elsewhere")
    options=() refused=("${names[@]}" "${views_names[@]}")
    [ "$mode" = views ] || { options=(--no-views); refused=("${names[@]}"); }
    analyze "$out" "${options[@]}"
    case_name="$kind under every name, $mode"
    [ "$status" -eq 1 ] || fail "$case_name: exit $status, not 1: $output"
    grep -qF "the output folder $out holds what a run never replaces under the outputs' names: " <<<"$output" ||
      fail "$case_name: $output"
    for name in "${refused[@]}"; do
      grep -qF "$name ($(described "$kind"))" <<<"$output" || fail "$case_name: $name not named: $output"
    done
    if [ "$mode" = no-views ]; then
      for name in "${views_names[@]}"; do grep -qF "$name (" <<<"$output" && fail "$case_name: $name named: $output"; done
    fi
    [ "$before" = "$(state "$out"; state "$work/elsewhere")" ] || fail "$case_name: something changed"
    # Without those of the table, the document and the summary, a run without the views goes on
    # and leaves the others as they are.
    if [ "$mode" = no-views ]; then
      for name in "${names[@]}"; do rm -rf "${out:?}/$name"; done
      before=$(state "$out"; state "$work/elsewhere")
      analyze "$out" --no-views
      [ "$status" -eq 0 ] || fail "$kind under the views' names, no-views: exit $status: $output"
      after=$(state "$out"; state "$work/elsewhere")
      for name in "${names[@]}"; do after=$(grep -vF "./$name" <<<"$after"); done
      [ "$before" = "$after" ] || fail "$kind under the views' names, no-views: something else changed"
    fi
  done
done

# One link among an earlier set, as a run leaves it: refused, the set and the link's target as
# they were.
out=$work/earlier
analyze "$out"
[ "$status" -eq 0 ] || fail "the earlier set: exit $status: $output"
for name in table-view.csv summary.txt; do
  rm "$out/$name"
  plant link-outside "$out" "$name"
  before=$(state "$out"; state "$work/elsewhere")
  analyze "$out"
  [ "$status" -eq 1 ] && grep -qF "$name (a symbolic link)" <<<"$output" || fail "a link $name in a set: $status: $output"
  [ "$before" = "$(state "$out"; state "$work/elsewhere")" ] || fail "a link $name in a set: something changed"
  rm "$out/$name"
done
# A file of a set read-only, as a user's chmod leaves it: refused as a link is, the set as it
# was and no run's folder left; a run without the views leaves the read-only pictures and
# exports as they are and goes on.
analyze "$out"
[ "$status" -eq 0 ] || fail "the earlier set again: exit $status: $output"
chmod 444 "$out/summary.txt"
for options in "" --no-views; do
  before=$(state "$out")
  analyze "$out" $options
  [ "$status" -eq 1 ] && grep -qF "holds what a run never replaces under the outputs' names: summary.txt (a read-only file)" \
    <<<"$output" || fail "a read-only summary.txt in a set ($options): $status: $output"
  [ "$before" = "$(state "$out")" ] && [ -z "$(run_folders "$out")" ] ||
    fail "a read-only summary.txt in a set ($options): something changed"
done
chmod 644 "$out/summary.txt"
chmod 444 "${views_names[@]/#/$out/}"
before=$(state "$out" | grep -vE '/(cycles.csv|document.kymodoc|summary.txt)')
analyze "$out" --no-views
[ "$status" -eq 0 ] || fail "read-only pictures and exports, no-views: exit $status: $output"
[ "$before" = "$(state "$out" | grep -vE '/(cycles.csv|document.kymodoc|summary.txt)')" ] && [ -z "$(run_folders "$out")" ] &&
  [ "$(stat -c %a "${views_names[@]/#/$out/}" | sort -u)" = 444 ] || fail "read-only pictures and exports, no-views: changed"

# A link put under a name while the run waits before the first step of its switch (every new
# file written, nothing moved yet): the switch stops at that name with the folder as it was.
out=$work/switching
analyze "$out" --no-views
[ "$status" -eq 0 ] || fail "the set before the switch: exit $status: $output"
touch "$pause"
KYMORA_BATCH_PAUSE_AT_STEP=1 KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") \
  start "$work/switching.log" "$out" --no-views --set cyclesToAverage=4
await "$work/switching.log" "paused before step 1 of the switch" || fail "the run did not pause: $(cat "$work/switching.log")"
rm "$out/summary.txt"
plant link-outside "$out" summary.txt
# As the user left it, without the run's own folder.
before=$(state "$out" | grep -vF ./.kymora-run.; state "$work/elsewhere")
rm "$pause"
wait
output=$(cat "$work/switching.log")
[ "$(cat "$work/switching.log.status")" -eq 1 ] || fail "a link put in during the switch: exit not 1: $output"
grep -qF "cannot replace $out/summary.txt: it is a symbolic link now" <<<"$output" ||
  fail "a link put in during the switch: $output"
[ "$before" = "$(state "$out"; state "$work/elsewhere")" ] || fail "a link put in during the switch: something changed"

# A hard link under an output's name is a file of its own: replaced, its other name as it was.
out=$work/hard
mkdir -p "$out"
echo "the user's own file, linked twice" >"$work/elsewhere/twice.txt"
ln "$work/elsewhere/twice.txt" "$out/cycles.csv"
analyze "$out" --no-views
[ "$status" -eq 0 ] || fail "a hard link: exit $status: $output"
[ "$(cat "$work/elsewhere/twice.txt")" = "the user's own file, linked twice" ] || fail "a hard link: its other name changed"
grep -q '^Record,Group' "$out/cycles.csv" || fail "a hard link: no table in its place"

# Runs into one folder at once. The sets of two settings, each from a run alone.
out=$work/shared
for set in 1 4; do
  analyze "$out" --no-views --set "cyclesToAverage=$set"
  [ "$status" -eq 0 ] || fail "the lone run of set $set: exit $status: $output"
  mkdir -p "$work/set-$set"
  cp "$out"/* "$work/set-$set/"
done
same_set() {  # same_set <folder> <set>: the folder holds that set, and nothing else
  local name
  for name in "${names[@]}"; do cmp -s "$work/set-$2/$name" "$1/$name" || return 1; done
  [ "$(ls -A "$1" | sort | tr '\n' ' ')" = "cycles.csv document.kymodoc summary.txt " ]
}
# One run held in the middle of its switch, another run into the folder meanwhile: the second
# waits for its turn, saying so, and its set follows the first's.
touch "$pause"
KYMORA_BATCH_PAUSE_AT_STEP=3 KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") \
  start "$work/first.log" "$out" --no-views --set cyclesToAverage=1
await "$work/first.log" "paused before step 3 of the switch" || fail "the first run did not pause: $(cat "$work/first.log")"
start "$work/second.log" "$out" --no-views --set cyclesToAverage=4
await "$work/second.log" "another run is writing into $out; this one waits for its turn" ||
  fail "the second run did not say it waits: $(cat "$work/second.log" 2>/dev/null)"
rm "$pause"
wait
for run in first second; do
  [ "$(cat "$work/$run.log.status")" -eq 0 ] || fail "the $run of two runs into one folder: $(cat "$work/$run.log")"
done
same_set "$out" 4 || fail "two runs into one folder: not the second's set: $(ls -A "$out")"
# One run held before its switch, and a run refused for a link under an output's name into the
# folder meanwhile: that one refuses at once, without waiting for the other's turn, so it ends
# while the other is still held, the folder as it was.
hold "$work/held.log" "$out" AT 1 --no-views --set cyclesToAverage=1 ||
  fail "the held run did not pause: $(cat "$work/held.log")"
rm "$out/summary.txt"
plant link-outside "$out" summary.txt
before=$(state "$out")
start "$work/refused.log" "$out" --no-views
until [ -e "$work/refused.log.status" ] || [ -e "$work/held.log.status" ]; do sleep 0.1; done
[ -e "$work/refused.log.status" ] && [ ! -e "$work/held.log.status" ] && [ "$before" = "$(state "$out")" ] ||
  fail "a run refused beside a held one did not end while that was held: $(cat "$work/refused.log")"
output=$(cat "$work/refused.log")
[ "$(cat "$work/refused.log.status")" -eq 1 ] && grep -qF "summary.txt (a symbolic link)" <<<"$output" ||
  fail "a run refused beside a held one: $output"
grep -qF "waits for its turn" <<<"$output" && fail "a run refused beside a held one waited for its turn: $output"
rm "$out/summary.txt"
go_on "$work/held.log"
[ "$status" -eq 0 ] && same_set "$out" 1 || fail "the run held beside a refused one: $output"
# Four runs at once, of both settings, twice: every one ends 0, the folder holds a whole set.
for round in 1 2; do
  for n in 1 2 3 4; do start "$work/round-$round-$n.log" "$out" --no-views --set "cyclesToAverage=$((n % 2 ? 1 : 4))"; done
  wait
  for n in 1 2 3 4; do
    [ "$(cat "$work/round-$round-$n.log.status")" -eq 0 ] ||
      fail "run $n of round $round into one folder: $(cat "$work/round-$round-$n.log")"
  done
  same_set "$out" 1 || same_set "$out" 4 || fail "round $round into one folder: no whole set: $(ls -A "$out")"
done

passed

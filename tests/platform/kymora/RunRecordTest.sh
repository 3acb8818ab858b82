#!/usr/bin/env bash
# A run killed as it writes each line of its record, from the title to "done", run as a user runs
# Kymora.exe, with the views or without them: once the line is written whole
# (KYMORA_BATCH_STOP_AT_LINE) and with half of it written (KYMORA_BATCH_STOP_IN_LINE). The next
# run into the folder reads the record as whole or as cut short and finishes the killed run's
# folder: the output folder then holds the earlier set whole or the killed run's, no file of
# either hidden in a run's folder, and the run after ends 0 with its own set and no run's folder
# left, the user's other file as it was. A record written before the identities were closed by
# their line, cut short among them, is finished so too.
# The cases of runs with the views or without, one of the two a test (they take a while).
#   RunRecordTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER views|no-views
. "$(dirname "$0")/OutputFolderSupport.sh"
mode=$4
options=()
[ "$mode" = views ] || options=(--no-views)
declare -n set=set_${mode//-/_}
analyze "$work/earlier" "${options[@]}"
[ "$status" -eq 0 ] || { echo "the earlier $mode set was not made: $output"; exit 1; }
echo "the user's notes" >"$work/earlier/notes.txt"
out=$work/out

# killed: the run ended as killed (a views run, on its desktop, as its launcher tells it).
killed() {
  if [ "$mode" = views ]; then
    [ "$status" -eq 2 ] && grep -qF "the run was killed before it ended (exit code 9)" <<<"$output"
  else
    [ "$status" -eq 9 ]
  fi
}
sum() { md5sum <"$1" | cut -d' ' -f1; }
# new_sums <run's folder>: sets new_sum[NAME] to the killed run's new file of each name, wherever
# it is (in its folder, or placed), where that differs from the earlier one.
declare -A new_sum
new_sums() {
  local name file
  new_sum=()
  for name in "${set[@]}"; do
    for file in "$1/$name" "$out/$name"; do
      [ -f "$file" ] && [ "$(sum "$file")" != "$(sum "$work/earlier/$name")" ] && new_sum[$name]=$(sum "$file")
    done
  done
}
# one_set: the output folder holds, under every name, the earlier file, or under every name the
# killed run's (or the earlier where that is the same).
one_set() {
  local name earlier=yes new=yes
  for name in "${set[@]}"; do
    [ -f "$out/$name" ] && [ ! -L "$out/$name" ] || return 1
    local got
    got=$(sum "$out/$name")
    [ "$got" = "$(sum "$work/earlier/$name")" ] || earlier=no
    [ "$got" = "${new_sum[$name]:-$(sum "$work/earlier/$name")}" ] || new=no
  done
  [ $earlier = yes ] || [ $new = yes ]
}
# finished <case>: the next run, killed once it wrote its first new file, finds one set whole
# and leaves no folder but its own; the run after ends 0, leaving the set and the user's file.
finished() {
  KYMORA_BATCH_STOP_AFTER=cycles.csv analyze "$out" --no-views
  [ "$status" -eq 9 ] || fail "$1, the next run: exit $status: $output"
  one_set || fail "$1, the next run: no whole set: $(state "$out")"
  local runs
  runs=$(run_folders "$out")
  [ "$(wc -l <<<"$runs")" -eq 1 ] && [ "$(ls -A "$runs" | tr '\n' ' ')" = "cycles.csv record.txt " ] ||
    fail "$1, the next run: left $(state "$out" | grep -F ./.kymora-run.)"
  analyze "$out" "${options[@]}"
  [ "$status" -eq 0 ] || fail "$1, the run after: exit $status: $output"
  [ "$(ls -A "$out" | tr '\n' ' ')" = "$(printf '%s\n' "${set[@]}" notes.txt | sort | tr '\n' ' ')" ] &&
    cmp -s "$work/earlier/notes.txt" "$out/notes.txt" || fail "$1, the run after: left $(ls -A "$out")"
}

# Each line of the record: the title, the new files' identities and their closing line, one line
# before each move in, and "done".
for hook in AT IN; do
  for ((line = 1; line <= 2 * ${#set[@]} + 3; line++)); do
    case_name="a $mode run killed $([ $hook = IN ] && echo in || echo after) line $line of its record"
    rm -rf "$out" && cp -a "$work/earlier" "$out"
    export "KYMORA_BATCH_STOP_${hook}_LINE=$line"
    analyze "$out" "${options[@]}" --set cyclesToAverage=4
    unset "KYMORA_BATCH_STOP_${hook}_LINE"
    killed || { fail "$case_name: exit $status: $output"; continue; }
    new_sums "$(run_folders "$out")"
    finished "$case_name"
  done
done

# A record of a run before the identities' closing line, cut short among them: the files it
# does not name go with the folder too.
rm -rf "$out" && cp -a "$work/earlier" "$out"
KYMORA_BATCH_STOP_AT_STEP=1 analyze "$out" "${options[@]}" --set cyclesToAverage=4
killed || fail "the run killed before its switch: exit $status: $output"
dead=$(run_folders "$out")
sed -i '/^every new file named$/d; /^new .* summary.txt$/d' "$dead/record.txt"
new_sums "$dead"
finished "a record of an earlier run cut short among its identities"

passed

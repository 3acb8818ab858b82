#!/usr/bin/env bash
# What another program does under the outputs' names while a run switches its set, and an
# earlier file that turns read-only meanwhile, run as a user runs Kymora.exe, with the views or
# without them:
#   - a symbolic link, another file or a folder put under a name at a step of the switch (the run
#     held before the step by KYMORA_BATCH_PAUSE_AT_STEP, or inside its move aside, between the
#     check and the rename, by KYMORA_BATCH_PAUSE_IN_STEP) is never removed, replaced or hidden:
#     the run ends 1 naming it ("it is a symbolic link now", "it changed while this run replaced
#     it", "it is a folder now"), the earlier files go back around it, and the earlier file of its
#     name, which cannot, waits in the run's folder with the record, for the next run, which puts
#     it back once the name is free; a link that landed in the run's folder, which no call of
#     Wine's moves, stays there as it was, named; put in once every new file is in place, it stays
#     and the run ends 0; what a link leads to is never touched;
#   - a dead run's folder is finished the same way, also where another program's file is renamed
#     over a name while the next run takes the dead run's own file off it (held there by
#     KYMORA_BATCH_PAUSE_IN_PUT_BACK); one whose record holds no identities (written by runs
#     before them) is finished as before; a run refused for a link or a read-only file under an
#     output's name finishes a dead run's half switched set first, and says what it left;
#   - an earlier file made read-only during the switch is refused as it is checked, or, already
#     moved aside, waits with the record: exit 1 naming it, and later runs refuse until it is
#     writable, then finish it.
# The cases of runs with the views or without, one of the two a test (they take a while).
#   OutputSwitchTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER views|no-views
. "$(dirname "$0")/OutputFolderSupport.sh"
mode=$4

# The earlier set each case starts from, and the table of the new runs' settings.
options=()
[ "$mode" = views ] || options=(--no-views)
analyze "$work/earlier-$mode" "${options[@]}"
[ "$status" -eq 0 ] || { echo "the earlier $mode set was not made: $output"; exit 1; }
analyze "$work/new" --no-views --set cyclesToAverage=4
[ "$status" -eq 0 ] || { echo "the new set was not made: $output"; exit 1; }

# put <kind> <folder> <name>: another program puts that under the name, by a rename over what is
# there (a folder: after removing it).
put() {
  local at=$2/$3 aside=$2/.put-by-another-program
  case $1 in
    link) ln -s ../elsewhere/mine.txt "$aside" && mv -T "$aside" "$at" ;;
    dangling-link) ln -s nowhere.txt "$aside" && mv -T "$aside" "$at" ;;
    file) echo "another program's file" >"$aside" && mv -T "$aside" "$at" ;;
    folder) rm -f "$at" && mkdir "$at" && echo "another program's data" >"$at/data.txt" ;;
  esac
}
is_put() {  # is_put <kind> <path>: the path holds what was put, as it was
  case $1 in
    link) [ "$(readlink "$2")" = ../elsewhere/mine.txt ] ;;
    dangling-link) [ "$(readlink "$2")" = nowhere.txt ] ;;
    file) [ ! -L "$2" ] && [ "$(cat "$2")" = "another program's file" ] ;;
    folder) [ ! -L "$2" ] && [ "$(cat "$2/data.txt")" = "another program's data" ] ;;
  esac
}
said() {  # said <kind>: what the message says of it
  case $1 in
    link | dangling-link) echo "it is a symbolic link now" ;;
    file) echo "it changed while this run replaced it" ;;
    folder) echo "it is a folder now" ;;
  esac
}
elsewhere=$(state "$work/elsewhere")
# earlier_but <mode> <folder> <names...>: the folder holds the earlier set but for those names.
earlier_but() {
  local mode=$1 folder=$2 name; shift 2
  local -n set=set_${mode//-/_}
  for name in "${set[@]}"; do
    [[ " $* " == *" $name "* ]] && continue
    cmp -s "$work/earlier-$mode/$name" "$folder/$name" || { echo "$name is not the earlier one"; return 1; }
  done
}
step_of() {  # step_of <mode> <name>: the step of the switch that moves the name aside
  local -n set=set_${1//-/_}
  local i
  for i in "${!set[@]}"; do [ "${set[$i]}" = "$2" ] && echo $((i + 1)); done
}
# finished_later <case> <mode> <out>: the next runs make the folder whole again: one killed once it
# wrote its first new file leaves the earlier set whole beside its own folder, one more ends 0
# with no run's folder left.
finished_later() {
  local name=$1 mode=$2 out=$3
  KYMORA_BATCH_STOP_AFTER=cycles.csv analyze "$out" --no-views
  [ "$status" -eq 9 ] || fail "$name, the next run: exit $status: $output"
  earlier_but "$mode" "$out" || fail "$name, the next run: not the earlier set"
  [ "$(run_folders "$out" | wc -l)" -eq 1 ] || fail "$name, the next run: $(run_folders "$out")"
  analyze "$out" --no-views
  [ "$status" -eq 0 ] || fail "$name, the run after: exit $status: $output"
  [ -z "$(run_folders "$out")" ] || fail "$name, the run after: left $(run_folders "$out")"
}

# Each kind put under a name at each moment of the switch. The steps of a set of n files: the
# moves aside 1 to n, the moves in n+1 to 2n, the removals of the earlier files 2n+1 to 3n.
cases=0
switch_case() {  # switch_case <mode> <kind> <moment>
  local mode=$1 kind=$2 moment=$3 out=$work/case-$((++cases)) hook=AT step name
  local -n set=set_${mode//-/_}
  local n=${#set[@]} first=${set[0]} last=${set[-1]}
  local case_name="$kind put in $moment, $mode" options=(--set cyclesToAverage=4)
  [ "$mode" = views ] || options+=(--no-views)
  case $moment in
    "before the check of the last name") step=1 name=$last ;;
    "the first move aside, between its check and its rename") hook=IN step=1 name=$first ;;
    "before the first move in") step=$((n + 1)) name=$first ;;
    "before the last move in") step=$((2 * n)) name=$last ;;
    "before the removals") step=$((2 * n + 1)) name=$first ;;
  esac
  cp -a "$work/earlier-$mode" "$out"
  hold "$work/case.log" "$out" "$hook" "$step" "${options[@]}" || fail "$case_name: no pause: $(cat "$work/case.log")"
  put "$kind" "$out" "$name"
  left=$(state "$out" | grep -vF ./.kymora-run.)
  go_on "$work/case.log"
  [ "$elsewhere" = "$(state "$work/elsewhere")" ] || fail "$case_name: the link's target changed"
  local runs
  runs=$(run_folders "$out")
  case $moment in
    "before the check of the last name")
      if [ "$kind" = file ]; then
        # A file there when the run looks is an earlier output like any.
        [ "$status" -eq 0 ] && cmp -s "$work/new/cycles.csv" "$out/cycles.csv" || fail "$case_name: $status: $output"
      else
        [ "$status" -eq 1 ] && grep -qF "cannot replace $out/$name: $(said "$kind"), and a run replaces files only" <<<"$output" ||
          fail "$case_name: $status: $output"
        [ "$left" = "$(state "$out")" ] || fail "$case_name: the folder is not as the user left it"
      fi
      [ -z "$runs" ] || fail "$case_name: left $runs" ;;
    "the first move aside, between its check and its rename")
      [ "$status" -eq 1 ] && grep -qF "cannot replace $out/$name: $(said "$kind")" <<<"$output" ||
        fail "$case_name: $status: $output"
      earlier_but "$mode" "$out" "$name" || fail "$case_name: the others are not the earlier ones"
      if [ "$kind" = link ]; then
        # The link moved by the rename stays in the run's folder, as it was, named.
        grep -qF "the symbolic link put under $name meanwhile waits in $runs as earlier.$name" <<<"$output" ||
          fail "$case_name: $output"
        [ "$(ls -A "$runs" 2>/dev/null | tr '\n' ' ')" = "earlier.$name record.txt " ] &&
          [ "$(readlink "$runs/earlier.$name")" = ../elsewhere/mine.txt ] && [ ! -e "$out/$name" ] ||
          fail "$case_name: the run's folder holds $(ls -A "$runs" 2>/dev/null)"
        # Later runs name it until the user moves it back, then finish the folder.
        before=$(state "$out")
        analyze "$out" --no-views
        [ "$status" -eq 1 ] && grep -qF "what waits in $runs as earlier.$name is a symbolic link" <<<"$output" ||
          fail "$case_name, the next run: $status: $output"
        [ "$before" = "$(state "$out")" ] || fail "$case_name, the next run: something changed"
        mv -T "$runs/earlier.$name" "$out/$name" && rm "$out/$name"
        analyze "$out" --no-views
        [ "$status" -eq 0 ] && [ -z "$(run_folders "$out")" ] || fail "$case_name, once moved back: $status: $output"
      else
        is_put "$kind" "$out/$name" || fail "$case_name: what was put is not under its name"
        [ -z "$runs" ] || fail "$case_name: left $runs"
      fi ;;
    "before the first move in" | "before the last move in")
      [ "$status" -eq 1 ] && grep -qF "cannot replace $out/$name: $(said "$kind")" <<<"$output" &&
        grep -qF "the earlier $name could not be put back: it waits in $runs for the next run into $out" <<<"$output" ||
        fail "$case_name: $status: $output"
      is_put "$kind" "$out/$name" || fail "$case_name: what was put is not under its name"
      earlier_but "$mode" "$out" "$name" || fail "$case_name: the others are not the earlier ones"
      [ "$(ls -A "$runs" 2>/dev/null | tr '\n' ' ')" = "earlier.$name record.txt " ] &&
        cmp -s "$work/earlier-$mode/$name" "$runs/earlier.$name" || fail "$case_name: the run's folder holds $(ls -A "$runs")"
      # What was put stays until the user moves it: then the earlier file goes back.
      rm -r "${out:?}/$name"
      finished_later "$case_name" "$mode" "$out" ;;
    "before the removals")
      [ "$status" -eq 0 ] || fail "$case_name: exit $status: $output"
      is_put "$kind" "$out/$name" || fail "$case_name: what was put is not under its name"
      ! cmp -s "$work/earlier-$mode/document.kymodoc" "$out/document.kymodoc" || fail "$case_name: not the new set"
      [ -z "$runs" ] || fail "$case_name: left $runs" ;;
  esac
  rm -rf "$out"
}
moments=("before the check of the last name" "the first move aside, between its check and its rename"
         "before the first move in" "before the last move in" "before the removals")
if [ "$mode" = no-views ]; then
  for kind in link file folder; do
    for moment in "${moments[@]}"; do switch_case no-views "$kind" "$moment"; done
  done
  # A link that leads nowhere, which a move over it would replace.
  switch_case no-views dangling-link "before the first move in"
else
  # With the views, whose switch is longer: where it moves what landed back, keeps a link aside,
  # and puts the earlier files back around what was put in.
  switch_case views link "the first move aside, between its check and its rename"
  switch_case views file "the first move aside, between its check and its rename"
  switch_case views link "before the first move in"
  switch_case views folder "before the last move in"
fi

# dead_run <out> <options...>: a run into the folder of the earlier set killed before its second
# move in (step 5: the table in place, the document and the summary aside); sets dead to its folder.
dead_run() {
  local out=$1; shift
  rm -rf "$out" && cp -a "$work/earlier-$mode" "$out"
  KYMORA_BATCH_STOP_AT_STEP=5 analyze "$out" "$@" --set cyclesToAverage=4
  [ "$status" -eq 9 ] || fail "the run killed at step 5: exit $status: $output"
  dead=$(run_folders "$out")
}

if [ "$mode" = no-views ]; then
  # A dead run's folder: another program's file renamed over the table, before the next run or
  # while that run takes the dead run's table off the name to put the earlier one back (between
  # its check and its rename), stays, and so does the earlier table, named, until the user moves
  # the file away; so it does before the next run where the record is an earlier run's, whose
  # identities lack their closing line, also with another program's file in the dead run's folder,
  # which is no new file the identities fail to name.
  out=$work/dead
  for moment in "before the next run" "inside the next run's move of the table off its name" \
                "before the next run, the record without the identities' closing line" \
                "before the next run, the record without the identities' closing line, another file beside it"; do
    case_name="another file over a dead run's table, $moment"
    dead_run "$out" --no-views
    [[ "$moment" == *"closing line"* ]] && sed -i '/^every new file named$/d' "$dead/record.txt"
    beside=
    [[ "$moment" == *"beside it" ]] && beside=notes.txt && put file "$dead" "$beside"
    if [[ "$moment" == "before the next run"* ]]; then
      put file "$out" cycles.csv
      analyze "$out" --no-views
    else
      touch "$pause"
      KYMORA_BATCH_PAUSE_IN_PUT_BACK=1 KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") start "$work/dead.log" "$out" --no-views
      await "$work/dead.log" "paused in step 1 of the put-back" || fail "$case_name: no pause: $(cat "$work/dead.log")"
      put file "$out" cycles.csv
      go_on "$work/dead.log"
    fi
    [ "$status" -eq 1 ] && grep -qF "a run into $out did not finish moving its outputs into place, and its earlier cycles.csv cannot be put back: $out/cycles.csv holds another file now" <<<"$output" ||
      fail "$case_name: $status: $output"
    is_put file "$out/cycles.csv" || fail "$case_name: it is gone"
    earlier_but no-views "$out" cycles.csv || fail "$case_name: the others were not put back"
    [ "$(ls -A "$dead" 2>/dev/null | tr '\n' ' ')" = "earlier.cycles.csv ${beside:+$beside }record.txt " ] &&
      cmp -s "$work/earlier-no-views/cycles.csv" "$dead/earlier.cycles.csv" || fail "$case_name: $dead holds $(ls -A "$dead")"
    rm "$out/cycles.csv"
    [ -z "$beside" ] || rm "$dead/$beside"
    finished_later "$case_name" no-views "$out"
  done
  # The same dead run's folder with a record of runs before the identities: finished as they were.
  dead_run "$out" --no-views
  grep -q '^new ' "$dead/record.txt" || fail "the record holds no identities: $(cat "$dead/record.txt")"
  sed -i '/^new /d; /^every new file named$/d' "$dead/record.txt"
  finished_later "a dead run's record without identities" no-views "$out"
else
  # A run refused for what stands under an output's name over a dead run's half switched set
  # (one without the views): it first finishes that set, and then refuses, saying what is left.
  # A link under a name the dead run moved aside keeps the earlier file of that name in the dead
  # run's folder, named, the others back; a read-only file under a name it did not touch leaves
  # the earlier set whole.
  out=$work/refused
  for kind in link read-only; do
    case_name="a run refused for a $kind over a dead run's half switched set"
    dead_run "$out" --no-views
    case $kind in
      link) put link "$out" summary.txt ;;
      read-only) chmod 444 "$out/analysis-view.png" ;;
    esac
    analyze "$out"
    case $kind in
      link)
        [ "$status" -eq 1 ] && grep -qF "a run into $out did not finish moving its outputs into place, and its earlier summary.txt cannot be put back: $out/summary.txt holds a symbolic link now" <<<"$output" ||
          fail "$case_name: $status: $output"
        is_put link "$out/summary.txt" && earlier_but views "$out" summary.txt || fail "$case_name: not the earlier set"
        [ "$(ls -A "$dead" 2>/dev/null | tr '\n' ' ')" = "earlier.summary.txt record.txt " ] || fail "$case_name: $dead holds $(ls -A "$dead")"
        rm "$out/summary.txt"
        finished_later "$case_name" views "$out" ;;
      read-only)
        [ "$status" -eq 1 ] && grep -qF "holds what a run never replaces under the outputs' names: analysis-view.png (a read-only file)" <<<"$output" ||
          fail "$case_name: $status: $output"
        earlier_but views "$out" && [ -z "$(run_folders "$out")" ] || fail "$case_name: not the earlier set: $(state "$out")" ;;
    esac
  done
fi

# An earlier file made read-only while the run is held before its first step: refused as it is
# checked, the earlier set whole; made read-only inside its move aside, after the check: moved,
# then left in the run's folder with the record, the run ending 1 with the new set in place;
# every later run refuses, naming it, until it is writable.
out=$work/read-only-$mode
name=summary.txt options=(--set cyclesToAverage=4)
[ "$mode" = views ] && name=table-view.csv
[ "$mode" = views ] || options+=(--no-views)
step=$(step_of "$mode" "$name")
cp -a "$work/earlier-$mode" "$out"
hold "$work/read-only.log" "$out" AT 1 "${options[@]}" || fail "read-only at the check: no pause"
chmod 444 "$out/$name"
go_on "$work/read-only.log"
[ "$status" -eq 1 ] && grep -qF "cannot replace $out/$name: it is a read-only file now, which Wine does not remove" <<<"$output" ||
  fail "read-only at the check: $status: $output"
earlier_but "$mode" "$out" && [ -z "$(run_folders "$out")" ] || fail "read-only at the check: not the earlier set"
chmod 644 "$out/$name"
hold "$work/read-only.log" "$out" IN "$step" "${options[@]}" || fail "read-only in the move: no pause"
chmod 444 "$out/$name"
go_on "$work/read-only.log"
runs=$(run_folders "$out")
[ "$status" -eq 1 ] &&
  grep -qF "$out holds this run's outputs, every one in its place, but the earlier $name cannot be removed: it is a read-only file, which Wine does not remove: make it writable; it waits in $runs/earlier.$name, with this run's record" <<<"$output" ||
  fail "read-only in the move: $status: $output"
[ "$(ls -A "$runs" 2>/dev/null | tr '\n' ' ')" = "earlier.$name record.txt " ] &&
  cmp -s "$work/earlier-$mode/$name" "$runs/earlier.$name" || fail "read-only in the move: $runs holds $(ls -A "$runs")"
cmp -s "$work/new/cycles.csv" "$out/cycles.csv" || fail "read-only in the move: not the new set"
before=$(state "$out")
analyze "$out" --no-views
[ "$status" -eq 1 ] && grep -qF "a run into $out left $runs/earlier.$name, which cannot be removed: it is a read-only file" <<<"$output" ||
  fail "read-only in the move, the next run: $status: $output"
[ "$before" = "$(state "$out")" ] || fail "read-only in the move, the next run: something changed"
chmod 644 "$runs/earlier.$name"
analyze "$out" --no-views
[ "$status" -eq 0 ] && [ -z "$(run_folders "$out")" ] || fail "read-only in the move, once writable: $status: $output"

passed

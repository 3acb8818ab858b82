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
#     the turn, finishes what the dead run left, and ends 0 with a whole set of its own;
#   - what another program put in a run's folder (a dead run's, whatever its record says, or the
#     live run's own) is never removed: the run that finishes the folder leaves it there with the
#     record alone, says so naming both, and ends 0 with its set, and so do later runs until it
#     is moved away, when the next run removes the folder.
#   RunFoldersTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/OutputFolderSupport.sh"

analyze "$work/earlier" --no-views
[ "$status" -eq 0 ] || { echo "the earlier set was not made: $output"; exit 1; }
analyze "$work/new" --no-views --set cyclesToAverage=4
[ "$status" -eq 0 ] || { echo "the new set was not made: $output"; exit 1; }
# new_set <folder>: the folder holds the set of the new run's settings, written into it.
new_set() {
  cmp -s "$work/new/cycles.csv" "$1/cycles.csv" && cmp -s "$work/new/document.kymodoc" "$1/document.kymodoc" &&
    grep -qF "Outputs: $1/cycles.csv" "$1/summary.txt"
}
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
  new_set "$out" || fail "$case_name: not the second run's set"
  [ "$(ls -A "$out" | tr '\n' ' ')" = "cycles.csv document.kymodoc summary.txt " ] || fail "$case_name: left $(ls -A "$out")"
done

# A run's folder that holds an entry another program put there (a file, as a network share's
# .nfsXXXX for a file it held open, or a folder), a dead run's of every kind of record or the
# live run's own while it is held: the run that finishes it ends 0 with its set whole and leaves
# the folder with that entry, as it was, and the record alone, saying so; every later run ends 0
# and says it again, until the entry is moved away, when the next run removes the folder.
put_entry() {  # put_entry <kind> <folder> <name>: another program's entry of that kind there
  case $1 in
    folder) mkdir "$2/$3" && echo "another program's draft" >"$2/$3/draft.txt" ;;
    *) echo "another program's file" >"$2/$3" ;;
  esac
}
kept_case() {  # kept_case <record> <kind>
  local record=$1 kind=$2 name run entry said moment case_name="$2 in $1"
  case $kind in
    file) name=.nfs000000000c3e1a2b00000004 ;;
    "file named like an earlier copy") name=earlier.notes.txt ;;
    folder) name=drafts ;;
  esac
  out=$work/kept
  rm -rf "$out" && cp -a "$work/earlier" "$out"
  if [ "$record" = "the live run's own folder, held before its switch" ]; then
    hold "$work/kept.log" "$out" AT 1 --no-views --set cyclesToAverage=4 ||
      fail "$case_name: no pause: $(cat "$work/kept.log")"
    run=$(run_folders "$out")
    put_entry "$kind" "$run" "$name"
    go_on "$work/kept.log"
  else
    # Killed before its second move in (the table in place, the document and the summary aside),
    # before its first removal (past "done"), or once it wrote its first identity.
    case $record in
      *"with done") KYMORA_BATCH_STOP_AT_STEP=7 analyze "$out" --no-views ;;
      *"among its identities") KYMORA_BATCH_STOP_AT_LINE=2 analyze "$out" --no-views ;;
      *) KYMORA_BATCH_STOP_AT_STEP=5 analyze "$out" --no-views ;;
    esac
    [ "$status" -eq 9 ] || fail "$case_name: the dead run: exit $status: $output"
    run=$(run_folders "$out")
    case $record in
      *"without identities"*) sed -i '/^new /d; /^every new file named$/d' "$run/record.txt" ;;
      *"only their closing line") sed -i '/^every new file named$/d' "$run/record.txt" ;;
    esac
    # Refused for it, the next run finishes the dead run's folder (which puts the earlier document
    # back over the link, as runs before the identities did), looks again and goes on.
    [[ $record == *"a link under"* ]] && ln -s ../elsewhere/mine.txt "$out/document.kymodoc"
    put_entry "$kind" "$run" "$name"
    analyze "$out" --no-views --set cyclesToAverage=4
  fi
  entry=$(state "$run/$name")
  said="Kymora analyze: $run holds $name, which no run wrote there: the folder stays for it, with nothing of the run's but its record; move it away, and the next run into $out removes the folder"
  for moment in "" ", a later run"; do
    [ -z "$moment" ] || analyze "$out" --no-views --set cyclesToAverage=4
    [ "$status" -eq 0 ] && new_set "$out" || fail "$case_name$moment: $status: $output"
    [ "$(grep -cxF -- "$said" <<<"$output")" -eq 1 ] || fail "$case_name$moment: not said once: $output"
    [ "$(run_folders "$out")" = "$run" ] && [ "$(state "$run/$name")" = "$entry" ] &&
      [ "$(ls -A "$run" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$name" record.txt | sort | tr '\n' ' ')" ] ||
      fail "$case_name$moment: $(run_folders "$out") holds $(ls -A "$run" 2>/dev/null)"
  done
  rm -r "${run:?}/$name"
  analyze "$out" --no-views --set cyclesToAverage=4
  [ "$status" -eq 0 ] && new_set "$out" && [ -z "$(run_folders "$out")" ] && ! grep -qF "no run wrote" <<<"$output" ||
    fail "$case_name, the entry moved away: $status: $output"
}
for record in "a dead run's folder without done" "a dead run's folder with done" \
              "a dead run's folder, its record without identities" \
              "a dead run's folder, its record cut short among its identities" \
              "a dead run's folder, its record of an earlier run lacking only their closing line" \
              "the live run's own folder, held before its switch"; do
  for kind in file folder; do kept_case "$record" "$kind"; done
done
# An entry's name alone does not make it the run's: one named as an earlier copy of no output.
kept_case "a dead run's folder, its record without identities" "file named like an earlier copy"
# A run that finishes the folder twice, refused before it analyses and again as it writes, says
# it once.
kept_case "a dead run's folder, its record without identities, a link under a name it moved aside" file

passed

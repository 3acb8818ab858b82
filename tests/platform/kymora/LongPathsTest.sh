#!/usr/bin/env bash
# Paths longer than Windows' MAX_PATH (260 characters), run as a user runs Kymora.exe and
# scripts/run:
#   - output folders of about 230, 330 and 1000 characters, with the views and without: a run
#     writes its set there and a second replaces it, each ending 0 with the tables and pictures a
#     run into a short folder makes, and no run's folder left; scripts/run's views run (through
#     its launcher) too;
#   - a recording in such a folder, the outputs beside it: read, and the document names it
#     relative to itself;
#   - a run into such a folder whose write fails, and one killed in its switch: the next run
#     finishes what they left and ends 0 with its own set;
#   - the programs and the module installed in such a folder, Kymora.exe's path of 260 characters
#     or more: Kymora.exe's views run draws with the module beside it, on the shared desktop; the
#     launcher refuses, saying why;
#   - VASORA_MODULE of more than MAX_PATH characters: the module it names is loaded, and one
#     that is not there ends the run with 2, naming it, never the module beside the program.
#   LongPathsTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/OutputFolderSupport.sh"

# long_folder <base> <length>: a path below base of that many characters, in names of up to 60.
long_folder() {
  local path=$1 left size
  for ((left = $2 - ${#1}; left > 0; left = $2 - ${#path})); do
    size=$((left > 61 ? 61 : left))
    # The last name takes at least two characters: "/" and one more.
    [ $((left - size)) -eq 1 ] && size=$((size - 1))
    path+=/$(printf '%*s' $((size - 1)) '' | tr ' ' n)
  done
  echo "$path"
}
# same_outputs <folder> <names...>: the folder holds those outputs as the run into a short folder
# made them, and no run's folder.
same_outputs() {
  local folder=$1 name; shift
  for name in "$@"; do
    case $name in *.emf | summary.txt | document.kymodoc) [ -s "$folder/$name" ] || return 1 ;;
                  *) cmp -s "$work/short/$name" "$folder/$name" || return 1 ;; esac
  done
  [ -z "$(run_folders "$folder")" ]
}

analyze "$work/short"
[ "$status" -eq 0 ] || { echo "the run into a short folder ended $status: $output"; exit 1; }

# Into each folder twice: a new set, then one that replaces it.
for length in 230 330 1000; do
  for mode in views no-views; do
    out=$(long_folder "$work/o-$mode" "$length")
    options=() outputs=("${set_views[@]}")
    [ "$mode" = views ] || { options=(--no-views); outputs=("${set_no_views[@]}"); }
    for run in new replacing; do
      analyze "$out" "${options[@]}"
      [ "$status" -eq 0 ] || { fail "$length characters, $mode, $run: exit $status: $output"; continue; }
      same_outputs "$out" "${outputs[@]}" || fail "$length characters, $mode, $run: the outputs differ: $(ls -A "$out")"
    done
  done
done

# scripts/run's views run, started on its desktop through the launcher.
out=$(long_folder "$work/o-script" 330)
"$root/scripts/run" "$work/sample/vasora-sample.hea" --channel 2 --type arterial --out "$out" </dev/null \
  >"$work/script.log" 2>&1
status=$?
[ "$status" -eq 0 ] && same_outputs "$out" "${set_views[@]}" ||
  fail "scripts/run into 330 characters: $status: $(cat "$work/script.log")"

# A recording in such a folder, the outputs beside it: the document names the recording relative
# to itself.
for length in 330 1000; do
  folder=$(long_folder "$work/r" "$length")
  mkdir -p "$folder"
  cp "$work/sample"/vasora-sample.* "$folder/"
  output=$("$root/scripts/wine-run" "$kymora" analyze "$folder/vasora-sample.hea" --channel 2 --type arterial --no-views \
           --out "$folder" </dev/null 2>&1)
  status=$?
  [ "$status" -eq 0 ] && same_outputs "$folder" "${set_no_views[@]}" ||
    fail "a recording in $length characters: $status: $output"
  strings -el "$folder/document.kymodoc" | grep -qxF vasora-sample.hea ||
    fail "a recording in $length characters: the document names it otherwise: $(strings -el "$folder/document.kymodoc")"
done

# A run whose write fails, and one killed in its switch, over an earlier set: what they leave
# the next run finishes, which ends 0 with its own set. (A views run killed on its desktop ends 2.)
for failing in "no-views KYMORA_BATCH_FAIL_FLUSH=summary.txt 1" "views KYMORA_BATCH_STOP_AT_STEP=5 2"; do
  set -- $failing
  mode=$1 hook=$2 code=$3
  out=$(long_folder "$work/f-$mode" 330)
  options=() outputs=("${set_views[@]}")
  [ "$mode" = views ] || { options=(--no-views); outputs=("${set_no_views[@]}"); }
  analyze "$out" "${options[@]}"
  [ "$status" -eq 0 ] || { fail "$hook: the earlier set: exit $status: $output"; continue; }
  export "${hook?}"
  analyze "$out" "${options[@]}" --set cyclesToAverage=4
  unset "${hook%%=*}"
  [ "$status" -eq "$code" ] || fail "$hook: exit $status, not $code: $output"
  # A write that fails leaves the earlier set whole and no run's folder; a killed run, its folder.
  if [ "${hook%%=*}" = KYMORA_BATCH_STOP_AT_STEP ]; then
    [ -n "$(run_folders "$out")" ] || fail "$hook: the killed run left no folder"
  else
    same_outputs "$out" "${outputs[@]}" || fail "$hook: the earlier set changed: $(ls -A "$out")"
  fi
  analyze "$out" "${options[@]}"
  [ "$status" -eq 0 ] && same_outputs "$out" "${outputs[@]}" || fail "$hook: the next run: $status: $output"
done

# The programs and the module installed where Kymora.exe's Windows path ("Z:", the folder and
# "\Kymora.exe") has MAX_PATH characters, the shortest path no program is started from, and
# where it has 343 (a folder of 330): Kymora.exe finds the module beside it and, unable to start
# itself again on a desktop of its own, draws its views on the shared one; the launcher says that
# it cannot start Kymora.exe and why, and ends 2 with nothing written.
# The longest such a run may take on a busy machine, in seconds: one that started whatever this
# Wine makes of such a path may never end.
run_limit=120
for path_length in 260 343; do
  install=$(long_folder "$work/install-$path_length" $((path_length - 13)))
  mkdir -p "$install"
  cp "$kymora" "$(dirname "$kymora")/KymoraDesktopLauncher.exe" "$module" "$install/"
  for started in "Kymora.exe 0" "KymoraDesktopLauncher.exe 2"; do
    set -- $started
    installed="$1 installed where Kymora.exe's path has $path_length characters"
    out=$work/installed-$path_length-$1
    output=$(env -u VASORA_MODULE timeout "$run_limit" "$root/scripts/wine-run" "$install/$1" analyze \
             "$work/sample/vasora-sample.hea" --channel 2 --type arterial --out "$out" </dev/null 2>&1)
    status=$?
    if [ "$status" -eq 124 ]; then
      fail "$installed: it did not end within $run_limit s: $output"
    elif [ "$status" -ne "$2" ]; then
      fail "$installed: exit $status, not $2: $output"
    elif [ "$2" -eq 0 ]; then
      same_outputs "$out" "${set_views[@]}" || fail "$installed: the outputs differ: $(ls -A "$out")"
    else
      refusal="Kymora.exe cannot be started: its path has $path_length characters, and no program is started"
      grep -qF "$refusal from a path of 260 or more" <<<"$output" && [ ! -e "$out" ] || fail "$installed: $output"
    fi
  done
done

# VASORA_MODULE longer than MAX_PATH: the module it names, there or not.
folder=$(long_folder "$work/module" 330)
mkdir -p "$folder"
cp "$module" "$folder/Vasora.dll"
for named in "Vasora.dll 0" "Missing.dll 2"; do
  set -- $named
  VASORA_MODULE=$(windows "$folder/$1") analyze "$work/m-$1" --no-views
  [ "$status" -eq "$2" ] || fail "VASORA_MODULE $1 in 330 characters: exit $status, not $2: $output"
  [ "$2" -eq 0 ] || grep -qF "the module $(windows "$folder/$1") did not load: " <<<"$output" ||
    fail "VASORA_MODULE $1 in 330 characters: $output"
done

passed

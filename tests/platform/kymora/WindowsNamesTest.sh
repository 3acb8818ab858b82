#!/usr/bin/env bash
# Linux names that Windows reads otherwise (device names, also with spaces before the dot or at
# the end, a trailing dot or space, characters Windows forbids), for the recording and for the
# output folder, run as a user runs Kymora.exe with Linux paths: each run reads the file named
# and writes into the folder named, and prints that folder; the sibling Windows would read
# ("res" for "res.") stays as it was. A backslash inside a name, which no Windows path reaches,
# is refused with exit code 1 and its reason. Printed on Linux, the lines end with LF alone.
#   WindowsNamesTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
kymora=$1 module=$2 maker=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windows() { echo "Z:${1//\//\\}"; }
export VASORA_MODULE
VASORA_MODULE=$(windows "$module")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
analyze() {  # analyze <recording> <out folder> <options...>: sets status and output
  output=$("$root/scripts/wine-run" "$kymora" analyze "$1" --channel 1 --type arterial --out "$2" "${@:3}" </dev/null 2>&1)
  status=$?
}

# A text recording of 30 s at 500 Hz: a beat every 0.8 s, 40 mmHg above a diastolic 80.
mkdir -p "$work/rec"
awk 'BEGIN { print "Time (s),ABP (mmHg)"; for (i = 0; i < 15000; i++) { t = i / 500; p = t - 0.8 * int(t / 0.8);
             printf "%.3f,%.3f\n", t, 80 + 40 * exp(-((p - 0.2) / 0.08) ^ 2) } }' >"$work/rec/plain.csv"
analyze "$work/rec/plain.csv" "$work/plain" --no-views
[ "$status" -eq 0 ] || { echo "the plain run ended $status: $output"; exit 1; }
grep -q '^Cycles found: [1-9]' "$work/plain/summary.txt" || { echo "the plain run found no cycles"; exit 1; }
# Printed on Linux, its lines end with LF alone.
[[ "$output" != *$'\r'* ]] || fail "the printed lines end with CR LF"

# The recording under each name, in a plain folder and in folders of such names.
i=0
for name in aux.csv con.txt nul.csv COM1.csv lpt9.tsv 'con .csv' 'q?.csv' 'st*.csv' 'qu"o.csv' 'lt<.csv' 'gt>.csv' \
            'pi|pe.csv' 'res./plain.csv' 'res /plain.csv' 'aux/plain.csv' 'aux /plain.csv' 'x/../con.txt'; do
  i=$((i + 1))
  mkdir -p "$(dirname "$work/rec/$name")"
  cp "$work/rec/plain.csv" "$work/rec/$name"
  analyze "$work/rec/$name" "$work/from-$i" --no-views
  [ "$status" -eq 0 ] || { fail "the recording $name: exit $status: $output"; continue; }
  cmp -s "$work/plain/cycles.csv" "$work/from-$i/cycles.csv" || fail "the recording $name: its table differs"
  grep -qxF "Recording: $(basename "$name"), records 1 to 1 of 1" <<<"$output" || fail "the recording $name: $output"
done
# A WFDB record whose signal file lies in a folder of such a name.
mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "$(windows "$work/sample")" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }
cp -r "$work/sample" "$work/con."
analyze "$work/con./vasora-sample.hea" "$work/from-wfdb" --no-views
[ "$status" -eq 0 ] || fail "a WFDB record in con.: exit $status: $output"
# Names the reader or Windows cannot take, refused with the reason.
cp "$work/rec/plain.csv" "$work/rec/back\\slash.csv"
cp "$work/rec/plain.csv" "$work/rec/dot.csv."
for refused in "back\\slash.csv|the recording $work/rec/back\\slash.csv: \"back\\slash.csv\" is a name Windows cannot use: the character \\" \
               "dot.csv.|\".\" is not a recording file this reader knows"; do
  name=${refused%%|*} reason=${refused#*|}
  analyze "$work/rec/$name" "$work/never" --no-views
  [ "$status" -eq 1 ] || fail "the recording $name: exit $status, not 1: $output"
  grep -qF -- "$reason" <<<"$output" || fail "the recording $name: no \"$reason\" in: $output"
  [ ! -e "$work/never" ] || fail "the recording $name: $work/never was made"
done

# The output folder under each name, beside a folder "res" of another run that must stay.
mkdir -p "$work/o/res"
echo "another run's" >"$work/o/res/cycles.csv"
i=0
for name in aux con NUL com1 'nul ' 'lpt1 .d' 'res.' 'res ' 'res..' 'q?' 'st*' 'lt<' 'pi|pe' 'aux/inner' 'res./inner.'; do
  i=$((i + 1))
  analyze "$work/rec/plain.csv" "$work/o/$name" --no-views
  [ "$status" -eq 0 ] || { fail "--out $name: exit $status: $output"; continue; }
  cmp -s "$work/plain/cycles.csv" "$work/o/$name/cycles.csv" || fail "--out $name: no table in $work/o/$name"
  grep -qF "Outputs: $work/o/$name/cycles.csv, $work/o/$name/document.kymodoc, $work/o/$name/summary.txt" <<<"$output" ||
    fail "--out $name: $output"
done
[ "$(ls -A "$work/o/res")" = cycles.csv ] && [ "$(cat "$work/o/res/cycles.csv")" = "another run's" ] ||
  fail "the folder res was written into: $(ls -A "$work/o/res")"
# Relative, from the folder above.
(cd "$work/o" && "$root/scripts/wine-run" "$kymora" analyze ../rec/aux.csv --channel 1 --type arterial --no-views \
   --out rel. </dev/null >/dev/null 2>&1) || fail "a relative --out rel.: exit $?"
cmp -s "$work/plain/cycles.csv" "$work/o/rel./cycles.csv" || fail "a relative --out rel.: no table in rel."
[ ! -e "$work/o/rel" ] || fail "a relative --out rel. made rel"
# The views' outputs too, into a folder of a trailing dot.
analyze "$work/rec/plain.csv" "$work/o/views."
[ "$status" -eq 0 ] || fail "a views run into views.: exit $status: $output"
for f in cycles.csv document.kymodoc summary.txt analysis-view.emf analysis-view.png classifier-view.emf \
         classifier-view.png table-view.txt table-view.csv; do
  [ -s "$work/o/views./$f" ] || fail "a views run into views.: no $f"
done
[ ! -e "$work/o/views" ] || fail "a views run into views. made views"
# A backslash inside a name: refused, nothing made.
analyze "$work/rec/plain.csv" "$work/o/a\\b" --no-views
[ "$status" -eq 1 ] || fail "--out a\\b: exit $status, not 1: $output"
grep -qF -- "--out $work/o/a\\b: \"a\\b\" is a name Windows cannot use: the character \\" <<<"$output" ||
  fail "--out a\\b: $output"
[ ! -e "$work/o/a" ] && [ ! -e "$work/o/a\\b" ] || fail "--out a\\b made a folder: $(ls -A "$work/o")"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

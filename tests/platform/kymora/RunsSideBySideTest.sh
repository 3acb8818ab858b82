#!/usr/bin/env bash
# Two runs of scripts/run at once, as two users start them, into two folders: both end with
# exit code 0 and write the tables a lone run writes (the golden files) and the views' pictures
# a lone run draws, though both copy them through the one clipboard. Neither may stop the
# wineserver the other uses.
#   RunsSideBySideTest.sh SAMPLE_MAKER GOLDEN_DIR
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
maker=$1 golden=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "Z:${work//\//\\}\\sample" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }
"$root/scripts/run" "$work/sample/vasora-sample.hea" --channel 2 --type arterial --out "$work/arterial" >"$work/a.log" 2>&1 &
first=$!
"$root/scripts/run" "$work/sample/vasora-sample.hea" --channel 1 --type ventricular --out "$work/ventricular" >"$work/v.log" 2>&1 &
second=$!
failures=0
wait "$first" || { echo "FAILED: the arterial run ended $?:"; cat "$work/a.log"; failures=$((failures + 1)); }
wait "$second" || { echo "FAILED: the ventricular run ended $?:"; cat "$work/v.log"; failures=$((failures + 1)); }
for run in "2 arterial" "1 ventricular"; do
  set -- $run
  cmp -s "$golden/sample-$2.csv" "$work/$2/cycles.csv" || { echo "FAILED: the $2 table differs"; failures=$((failures + 1)); }
  "$root/scripts/run" "$work/sample/vasora-sample.hea" --channel "$1" --type "$2" --out "$work/lone-$2" >"$work/lone.log" 2>&1 ||
    { echo "FAILED: the lone $2 run ended $?:"; cat "$work/lone.log"; failures=$((failures + 1)); }
  for picture in analysis-view.png classifier-view.png; do
    cmp -s "$work/lone-$2/$picture" "$work/$2/$picture" ||
      { echo "FAILED: the $2 run's $picture differs from a lone run's"; failures=$((failures + 1)); }
  done
done
echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

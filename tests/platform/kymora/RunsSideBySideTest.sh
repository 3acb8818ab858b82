#!/usr/bin/env bash
# Two runs of scripts/run at once, as two users start them, into two folders: both end with
# exit code 0 and write the tables a lone run writes (the golden files). Neither may stop the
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
for type in arterial ventricular; do
  cmp -s "$golden/sample-$type.csv" "$work/$type/cycles.csv" || { echo "FAILED: the $type table differs"; failures=$((failures + 1)); }
done
echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

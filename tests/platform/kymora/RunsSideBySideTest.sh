#!/usr/bin/env bash
# Runs of scripts/run as users start them, into folders of their own: each ends with exit code
# 0 and writes the tables a lone run writes (the golden files) and the views' pictures a lone
# run draws, though they copy them through the one clipboard and share the prefix's wineserver,
# which none of them may stop.
#   - two views runs at once on the test's display and server;
#   - then, as on a machine without a display, in a new prefix of the test's own whose server
#     the first run starts: a run without the views, then at once one with them; and six
#     views runs beside two without, all started together, twice.
#   RunsSideBySideTest.sh SAMPLE_MAKER GOLDEN_DIR
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
maker=$1 golden=$2
work=$(mktemp -d)
own=$work/prefix
stop_own_server() { [ -d "$own" ] && WINEPREFIX=$own /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"; }
trap stop_own_server EXIT
mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "Z:${work//\//\\}\\sample" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }
sample=$work/sample/vasora-sample.hea
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run NAME CHANNEL TYPE [OPTIONS...]: scripts/run into $work/NAME, its output in $work/NAME.log.
run() {
  local name=$1 channel=$2 type=$3; shift 3
  "$root/scripts/run" "$sample" --channel "$channel" --type "$type" "$@" --out "$work/$name" >"$work/$name.log" 2>&1
}
# ended NAME CODE: the run ended with exit code 0.
ended() { [ "$2" -eq 0 ] || { fail "the run $1 ended $2:"; cat "$work/$1.log"; }; }
# same_table NAME TYPE: its table is the golden one.
same_table() { cmp -s "$golden/sample-$2.csv" "$work/$1/cycles.csv" || fail "the $2 table of $1 differs"; }
# same_pictures NAME LONE: its pictures are those of the lone run LONE.
same_pictures() {
  local picture
  for picture in analysis-view.png classifier-view.png; do
    cmp -s "$work/$2/$picture" "$work/$1/$picture" || fail "the run $1's $picture differs from a lone run's"
  done
}

# Two views runs at once, on the test's display.
run arterial 2 arterial &
first=$!
run ventricular 1 ventricular &
second=$!
wait "$first"; ended arterial $?
wait "$second"; ended ventricular $?
for kind in "2 arterial" "1 ventricular"; do
  set -- $kind
  same_table "$2" "$2"
  run "lone-$2" "$1" "$2"; ended "lone-$2" $?
  same_pictures "$2" "lone-$2"
done

# Without a display, in a new prefix of the test's own, which the first run makes and whose
# server it starts; each views run draws on a virtual display of its own. A run without the
# views, then at once one with them.
export VASORA_WINEPREFIX=$own
unset DISPLAY
run before 2 arterial --no-views; ended before $?
run after 2 arterial; ended after $?
for picture in analysis-view.emf analysis-view.png classifier-view.emf classifier-view.png table-view.txt table-view.csv; do
  [ -s "$work/after/$picture" ] || fail "the views run after a run without them wrote no $picture"
done
run headless-lone 2 arterial; ended headless-lone $?
same_pictures after headless-lone

# Six views runs and two without, started together, twice.
for round in 1 2; do
  names=() pids=()
  for n in 1 2 3 4 5 6; do
    run "views-$round-$n" 2 arterial &
    names+=("views-$round-$n") pids+=($!)
  done
  for n in 1 2; do
    run "plain-$round-$n" 2 arterial --no-views &
    names+=("plain-$round-$n") pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}"; ended "${names[$i]}" $?
    same_table "${names[$i]}" arterial
  done
  for n in 1 2 3 4 5 6; do same_pictures "views-$round-$n" headless-lone; done
done

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

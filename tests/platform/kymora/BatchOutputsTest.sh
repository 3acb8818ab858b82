#!/usr/bin/env bash
# The batch mode's outputs where they cannot be written, run as a user runs Kymora.exe: a
# full disk (a small tmpfs), a read-only folder (a read-only bind mount) and an earlier output
# that cannot be replaced (immutable). Each run must end with exit code 1, name the file and
# the system's reason, and leave either the complete earlier outputs or none, never a file
# cut short or a mix of two runs. Needs root, mount and chattr; skipped elsewhere.
#   BatchOutputsTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
kymora=$1 module=$2 maker=$3
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "mounting a small or read-only file system needs root"
work=$(mktemp -d)
mounts=() immutable=()
cleanup() {
  for f in "${immutable[@]}"; do chattr -i "$f" 2>/dev/null; done
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
windows() { echo "Z:${1//\//\\}"; }
export VASORA_MODULE
VASORA_MODULE=$(windows "$module")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
analyze() {  # analyze <out folder> <settings...>: sets status and output
  output=$("$root/scripts/wine-run" "$kymora" analyze "$work/sample/vasora-sample.hea" --channel 2 --type arterial \
           --out "$1" "${@:2}" </dev/null 2>&1)
  status=$?
}
expect_refused() {  # expect_refused <case> <text...>: exit 1 and each text in the output
  local name=$1; shift
  [ "$status" -eq 1 ] || fail "$name: exit $status, not 1: $output"
  for text in "$@"; do grep -qF -- "$text" <<<"$output" || fail "$name: no \"$text\" in: $output"; done
}
no_temporaries() {  # no_temporaries <case> <folder>: no run's folder of new files left
  [ -z "$(find "$2" -mindepth 1 -name '.kymora-run.*' 2>/dev/null)" ] || fail "$1: temporary files left: $(ls -A "$2")"
}

mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "$(windows "$work/sample")" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }

# A disk too small for the table, then one too small for what follows it. (The views' outputs,
# which need a display and time, join the set only where an earlier set is kept.)
for size in 12k 28k; do
  mkdir -p "$work/full-$size"
  mount -t tmpfs -o "size=$size" tmpfs "$work/full-$size" || skip "mount -t tmpfs is not permitted here"
  mounts+=("$work/full-$size")
  analyze "$work/full-$size/o" --no-views
  expect_refused "full disk of $size" "cannot write $work/full-$size/o/" "Disk full" "no earlier outputs are left"
  [ -z "$(ls -A "$work/full-$size/o" 2>/dev/null)" ] || fail "full disk of $size: left $(ls -A "$work/full-$size/o")"
done

# A disk that held a good run, then filled: the earlier set stays whole.
mkdir -p "$work/filled"
mount -t tmpfs -o size=400k tmpfs "$work/filled" && mounts+=("$work/filled")
analyze "$work/filled/o"
[ "$status" -eq 0 ] || fail "the first run on the filled disk: exit $status: $output"
cp -r "$work/filled/o" "$work/earlier"
dd if=/dev/zero of="$work/filled/filler" bs=4k 2>/dev/null
analyze "$work/filled/o" --set cyclesToAverage=4
earlier="cycles.csv, document.kymodoc, analysis-view.emf, analysis-view.png, classifier-view.emf, classifier-view.png, table-view.txt, table-view.csv, summary.txt"
expect_refused "a filled disk" "cannot write" "Disk full" "the earlier $earlier in $work/filled/o are left as they were"
for f in ${earlier//,/}; do
  cmp -s "$work/earlier/$f" "$work/filled/o/$f" || fail "a filled disk: $f changed"
done
no_temporaries "a filled disk" "$work/filled/o"

# An earlier set one of whose files cannot be replaced: the run stops before any new file takes
# its name.
mkdir -p "$work/fixed"
analyze "$work/fixed/o"
[ "$status" -eq 0 ] || fail "the first run into the fixed folder: exit $status: $output"
cp -r "$work/fixed/o" "$work/fixed-earlier"
chattr +i "$work/fixed/o/table-view.txt" || skip "chattr +i is not permitted here"
immutable+=("$work/fixed/o/table-view.txt")
analyze "$work/fixed/o" --set cyclesToAverage=4
expect_refused "an immutable table-view.txt" "cannot replace $work/fixed/o/table-view.txt: " \
  "the earlier $earlier in $work/fixed/o are left as they were"
for f in ${earlier//,/}; do
  cmp -s "$work/fixed-earlier/$f" "$work/fixed/o/$f" || fail "an immutable table-view.txt: $f changed"
done
no_temporaries "an immutable table-view.txt" "$work/fixed/o"

# A read-only folder, existing and to be made.
mkdir -p "$work/ro"
mount --bind "$work/ro" "$work/ro" && mounts+=("$work/ro") && mount -o remount,bind,ro "$work/ro" ||
  skip "a read-only bind mount is not permitted here"
analyze "$work/ro" --no-views
expect_refused "a read-only folder" "cannot write $work/ro/cycles.csv: " "no earlier outputs are left"
grep -qF "internal failure" <<<"$output" && fail "a read-only folder: $output"
analyze "$work/ro/new" --no-views
expect_refused "a folder to make in a read-only one" "the output folder $work/ro/new cannot be made: "
[ -z "$(ls -A "$work/ro")" ] || fail "the read-only folder holds $(ls -A "$work/ro")"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

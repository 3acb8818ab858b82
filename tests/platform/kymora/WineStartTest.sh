#!/usr/bin/env bash
# The batch's programs start under Wine with their heap right after Wine's loader, not at a
# random place above it, where it can take the page of Windows' shared user data and Wine ends
# the program at once with exit code 1, saying nothing under WINEDEBUG=-all (scripts/wine-run
# says why): a views run through the built Kymora.exe (which starts itself again on its
# desktop) and one through scripts/run (its launcher and the run it starts), each looked at
# while it waits before its switch.
#   WineStartTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/BatchRunSupport.sh"

mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "$(windows "$work/sample")" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }

# Linux 6.9 and later place the heap anywhere in the gigabyte above the program's binary: a gap
# under a megabyte has about one chance in a thousand there.
most_gap=$((1 << 20))
# heap_gap <pid>: the bytes between the end of the loader's last mapping and the heap's start.
heap_gap() {
  awk '$6 == "/usr/lib/wine/wine64" { split($1, r, "-"); loader = r[2] }
       $6 == "[heap]" && heap == "" { split($1, r, "-"); heap = r[1] }
       END { if (loader != "" && heap != "") print loader, heap }' "/proc/$1/maps" 2>/dev/null |
    { read -r loader heap && echo $((16#$heap - 16#$loader)); }
}

pause=$work/pause
for through in kymora script; do
  out=$work/$through
  program=("$root/scripts/wine-run" "$kymora" analyze)
  [ "$through" = kymora ] || program=("$root/scripts/run")
  touch "$pause"
  KYMORA_BATCH_PAUSE_AT_STEP=1 KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") "${program[@]}" "$work/sample/vasora-sample.hea" \
    --channel 2 --type arterial --out "$out" </dev/null >"$out.log" 2>&1 &
  run=$!
  if await "$out.log" "paused before step 1 of the switch"; then
    # Wine's programs of the run: the one started and the one on the run's desktop.
    programs=$(for pid in $(pgrep -f -- "--out $out"); do
                 [ "$(readlink "/proc/$pid/exe")" = /usr/lib/wine/wine64 ] && echo "$pid"; done)
    [ "$(wc -w <<<"$programs")" -eq 2 ] || fail "$through: not two programs of the run: $(pgrep -af -- "--out $out")"
    for pid in $programs; do
      gap=$(heap_gap "$pid")
      [ -n "$gap" ] && [ "$gap" -lt "$most_gap" ] ||
        fail "$through: the heap of $(tr '\0' ' ' <"/proc/$pid/cmdline") starts ${gap:-?} bytes above the loader"
    done
  else
    fail "$through: the run did not come to its switch: $(cat "$out.log")"
  fi
  rm -f "$pause"
  wait "$run" || fail "$through: the run ended $?: $(cat "$out.log")"
done

passed

#!/usr/bin/env bash
# Runs stopped by a signal, as users stop them: Ctrl-C (SIGINT to the process group) and kill
# (SIGINT or SIGTERM to the one process), through the built Kymora.exe under Wine and through
# scripts/run, with and without the views, at four moments: while the run is busy reading and
# analysing a long recording, with every new file written and nothing moved, in the middle of
# the switch, and after the last new file took its place. Each run ends with 130 for SIGINT and
# 143 for SIGTERM, its line saying it was interrupted and which set the folder holds: the
# earlier one, whole, unless every new file was in place, then the new one; no run's folder is
# left in it, nor a process of the run. One Ctrl-C stops a run: of the cases' runs, one at most
# takes a second (Wine rarely drops one). A run that ends itself does so only once each thread
# Wine started for a Ctrl-C has ended, also the thread of one that lands as the run ends, or
# after many. Kymora.exe itself, killed by SIGTERM (which Wine does not catch), ends at once as
# killed: 143, or, for the run on its desktop, 2 from the one that started it, never 0; the next
# run into the folder makes one whole set of what it left.
#   InterruptedRunsTest.sh KYMORA_EXE VASORA_DLL SAMPLE_MAKER
. "$(dirname "$0")/BatchRunSupport.sh"
views_set=(cycles.csv document.kymodoc analysis-view.emf analysis-view.png classifier-view.emf classifier-view.png
           table-view.txt table-view.csv summary.txt)

mkdir -p "$work/sample"
for length in "" 6000; do
  "$root/scripts/wine-run" "$maker" "$(windows "$work/sample")" $length </dev/null >/dev/null ||
    { echo "the recordings were not made"; exit 1; }
done
sample=$work/sample/vasora-sample.hea long=$work/sample/vasora-long.hea
# The earlier sets, with the views and without, and the tables of the new ones (cyclesToAverage=4).
for mode in views no-views; do
  options=()
  [ "$mode" = views ] || options=(--no-views)
  for set in earlier new; do
    settings=()
    [ "$set" = earlier ] || settings=(--set cyclesToAverage=4)
    "$root/scripts/wine-run" "$kymora" analyze "$sample" --channel 2 --type arterial "${options[@]}" "${settings[@]}" \
      --out "$work/$set-$mode" </dev/null >/dev/null 2>&1 || { echo "the $set $mode set was not made"; exit 1; }
  done
done

# holds_ctrl_c <log> <pid> <start>: waits up to 2 minutes for the run's line that the program
# holds Ctrl-C (KYMORA_BATCH_SHOW_CTRL_C_HELD), looking every few milliseconds while the run is there.
holds_ctrl_c() {
  local line end=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$end" ] && process_running "$2" "$3"; do
    while IFS= read -r line; do [ "$line" = "Kymora: Ctrl-C held" ] && return 0; done 2>/dev/null <"$1"
    sleep 0.002
  done
  return 1
}
# ends_within <pid> <start> <seconds> [COMMAND...]: waits for the run (a child of this shell,
# the leader of its session, started then) to end, its exit code in status, running the command
# after each look at it that finds it going on (twenty looks a second at the most), with the
# look's number; false when it has not ended by then, its session killed (status "none").
ends_within() {
  local pid=$1 start=$2 looks end=$((SECONDS + $3))
  for ((looks = 1; SECONDS < end; looks++)); do
    process_running "$pid" "$start" || break
    sleep 0.05
    [ $# -lt 4 ] || "${@:4}" "$looks"
  done
  if process_running "$pid" "$start"; then
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid"
    status=none
    return 1
  fi
  wait "$pid"
  status=$?
}
# A run stops within a second of its signal; on a loaded machine, within this.
stop_limit=30
# Every program of the run runs under Wine's loader (scripts/wine-run), scripts/run's subshells
# under its shell, with its command line.
wine_loader=/usr/lib/wine/wine64
# script_program <pid>: the program scripts/run (that process) started, once it runs: its child
# under Wine's loader; false while there is none.
script_program() {
  local child
  for child in $(pgrep -P "$1"); do
    [ "$(readlink "/proc/$child/exe")" = "$wine_loader" ] && { echo "$child"; return 0; }
  done
  return 1
}
# Each Ctrl-C to a run's program comes after a line in its log that says so: Kymora.exe's from
# this shell, a run of scripts/run's from scripts/run (KYMORA_BATCH_SHOW_CTRL_C_HELD); the
# program says each one it takes.
sent_line=": Ctrl-C sent to the program"
taken_line="Kymora: Ctrl-C taken"
# ctrl_cs_taken_at <log>: the Ctrl-Cs sent to the program up to the first it took ("none"
# where it took none).
ctrl_cs_taken_at() {
  awk -v sent="$sent_line" -v taken="$taken_line" '
    substr($0, length($0) - length(sent) + 1) == sent { count++ }
    $0 == taken { print count + 0; found = 1; exit }
    END { if (!found) print "none" }' "$1"
}
# count_lines <file> <line>: how many lines of the file are that line.
count_lines() { grep -cxF -- "$2" "$1"; }
# await_lines <file> <line> <count> <seconds>: waits that long for that many such lines in the file.
await_lines() {
  local end=$((SECONDS + $4))
  while [ "$SECONDS" -lt "$end" ]; do [ "$(count_lines "$1" "$2")" -ge "$3" ] && return 0; sleep 0.002; done
  return 1
}
# How long each thread Wine starts for a Ctrl-C stays once it has set the stop, as if slow to
# end (KYMORA_BATCH_HOLD_CTRL_C_THREADS), in each program of the run: under the half second a
# program's end waits for them at the most, and far longer than that end takes without the
# wait. A program ends itself as interrupted, or, a views run's starter (Kymora.exe or the
# launcher), through the C runtime's exit as its run on the desktop ends.
held_thread_ms=300
held_line="Kymora: Ctrl-C thread held"
let_go_line="Kymora: Ctrl-C thread let go"
# threads_let_go <name> <log>: each Ctrl-C thread the run held was let go before it ended.
threads_let_go() {
  local held let_go
  held=$(count_lines "$2" "$held_line") let_go=$(count_lines "$2" "$let_go_line")
  [ "$held" -ge 1 ] && [ "$held" -eq "$let_go" ] ||
    fail "$1: $held of its Ctrl-C threads held and $let_go let go before it ended: $(cat "$2")"
}

# A case: through (kymora or script), the signal (INT or TERM), to whom (process or group),
# views or no-views, and the moment: busy (reading or analysing a long recording), before,
# during or after the switch. The steps of the switch: the moves aside of the earlier files,
# the moves in, the removals.
pause=$work/pause
signal_case() {  # the case's signal to whom it goes (a SIGINT to Kymora.exe after its line)
  [ "$through" = script ] || [ "$signal" != INT ] || echo "InterruptedRunsTest$sent_line" >&"$log"
  if [ "$whom" = group ]; then kill "-$signal" -- "-$pid"; else kill "-$signal" "$pid"; fi
}
# again <look>: at each look at a run told to stop. A Ctrl-C that Wine drops (it can, as the
# program loads) is sent again, as a caller does (scripts/run among them), every three seconds:
# not sooner, so that a stop slow on a busy machine (up to a second) does not read as one that
# took a second Ctrl-C. A run gets one more as soon as a Ctrl-C's thread is held, as a resend
# may land as a program of the run ends.
resend_looks=60
again() {
  if [ -z "$resent" ] && [ "$(count_lines "$out.log" "$held_line")" -ge 1 ]; then
    resent=yes
    signal_case 2>/dev/null
  fi
  (($1 % resend_looks)) || [ "$signal" != INT ] || signal_case 2>/dev/null
}
run_case() {
  local through=$1 signal=$2 whom=$3 mode=$4 moment=$5 delay=${6:-0}
  local name="$through $signal to the $whom, $mode, $moment" out=$work/case-$((++cases))
  [ "$delay" = 0 ] || name+=" ($delay s after it held Ctrl-C)"
  local files=3 recording=$sample options=() step= text= pid run_start sessions start ended status log resent=
  [ "$mode" = views ] && files=${#views_set[@]} || options=(--no-views)
  cp -r "$work/earlier-$mode" "$out"
  local before
  before=$(state "$out")
  case $moment in
    # A views run once the module's analysis is through and its views are to come; one without
    # them, soon done, `delay` after the program held Ctrl-C, as it loads or later. Either waits
    # before its switch, should this shell, on a busy machine, be slow to send the signal.
    busy)
      recording=$long step=1
      [ "$mode" = no-views ] || text="Analysing: 100%" ;;
    before) step=1 ;;
    during) step=$((files + 2)) ;;
    after) step=$((2 * files + 1)) ;;
  esac
  [ "$moment" = busy ] || text="paused before step $step of the switch"
  touch "$pause"
  local program=("$root/scripts/wine-run" "$kymora" analyze)
  [ "$through" = kymora ] || program=("$root/scripts/run")
  # In a session of its own, whose process group a group's signal goes to, and with SIGINT
  # taken as in a terminal (a shell starts its background commands with it ignored). Its log
  # is open here too, so that this shell's lines fall in order among the run's.
  exec {log}>"$out.log"
  KYMORA_BATCH_PAUSE_AT_STEP=$step KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") KYMORA_BATCH_SHOW_CTRL_C_HELD=1 \
    KYMORA_BATCH_HOLD_CTRL_C_THREADS=$held_thread_ms setsid env --default-signal=INT "${program[@]}" "$recording" \
    --channel 2 --type arterial "${options[@]}" --set cyclesToAverage=4 --out "$out" </dev/null >&"$log" 2>&1 &
  pid=$! run_start=$(process_start "$!")
  # The run's program: this one, or the one scripts/run starts.
  local program_pid=$pid i
  for ((i = 0; i < 1200 && program_pid == pid; i++)); do
    [ "$through" = script ] || break
    program_pid=$(script_program "$pid") || { program_pid=$pid; sleep 0.1; }
  done
  if ! { [ -n "$text" ] && await "$out.log" "$text"; } && ! { [ -z "$text" ] && holds_ctrl_c "$out.log" "$pid" "$run_start"; }; then
    fail "$name: the run did not come to its moment: $(cat "$out.log")"
    kill -KILL -- "-$pid" 2>/dev/null
    ends_within "$pid" "$run_start" "$stop_limit" || fail "$name: the run did not end when killed"
    exec {log}>&-
    return
  fi
  # The session of the run's processes.
  sessions=$(ps -o sid= -p "$program_pid")
  sleep "$delay"
  start=$(date +%s.%N)
  if ! signal_case; then
    fail "$name: the run ended before its signal: $(cat "$out.log")"
    ends_within "$pid" "$run_start" "$stop_limit"
    rm -f "$pause"
    exec {log}>&-
    return
  fi
  if ! ends_within "$pid" "$run_start" "$stop_limit" again; then
    rm -f "$pause"
    exec {log}>&-
    fail "$name: the run did not stop within $stop_limit s of the signal and was killed: $(cat "$out.log")"
    return
  fi
  ended=$(date +%s.%N)
  rm -f "$pause"
  exec {log}>&-
  local taken_at
  taken_at=$(ctrl_cs_taken_at "$out.log")
  echo "$name: exit $status after $(awk -v a="$start" -v b="$ended" 'BEGIN { printf "%.2f", b - a }') s, Ctrl-C $taken_at taken"
  if [ "$taken_at" = none ]; then
    fail "$name: the program took none of the Ctrl-Cs it was sent: $(cat "$out.log")"
  elif [ "$taken_at" -gt 1 ]; then
    second_ctrl_c+=("$name (Ctrl-C $taken_at)")
  fi
  threads_let_go "$name" "$out.log"
  local code=130
  [ "$signal" = INT ] || code=143
  [ "$status" -eq "$code" ] || fail "$name: exit $status, not $code: $(cat "$out.log")"
  local holds=": $out holds the earlier outputs as they were, none of this run's"
  [ "$moment" = after ] && holds=": $out holds this run's outputs, every one in its place"
  # A stop that comes as the program loads, before it has read its options, knows no folder yet.
  [ "$moment" = busy ] && [ -z "$text" ] && grep -qxF "Kymora analyze: interrupted before it wrote anything" "$out.log" &&
    holds=" before it wrote anything"
  grep -qxF "Kymora analyze: interrupted$holds" "$out.log" || fail "$name: no line that it was interrupted: $(cat "$out.log")"
  if [ "$moment" = after ]; then
    local f
    for f in cycles.csv document.kymodoc; do cmp -s "$work/new-$mode/$f" "$out/$f" || fail "$name: $f is not the new one"; done
    [ "$(ls -A "$out" | wc -l)" -eq "$files" ] || fail "$name: not one whole set: $(ls -A "$out")"
  else
    [ "$before" = "$(state "$out")" ] || fail "$name: the earlier set changed: $(ls -A "$out")"
  fi
  # Nothing of the session is left but processes already ended, not yet reaped.
  local left
  left=$(ps -e -o sid=,stat=,pid=,args= | awk -v s="$sessions" '$1 == s && $2 !~ /^Z/')
  [ -n "$sessions" ] || fail "$name: its program (process $program_pid) had no session to look at"
  [ -z "$left" ] || fail "$name: left $left"
}
cases=0 second_ctrl_c=()
# Through the built Kymora.exe (a views run starts itself again on its desktop), and through
# scripts/run (a views run through its launcher), each signal to each, at every moment.
# A Ctrl-C as the program loads, at and after the moment it says it holds Ctrl-C: that line is
# the sign the cases wait for, since a SIGINT before it, while Wine starts and loads the program
# (seconds on a loaded machine), may end the process without a word, be dropped or leave it
# hanging, where no code of the program runs (a caller sends it again, as scripts/run does).
for delay in 0 0.005 0.01 0.015 0.02 0.025 0.03 0.035 0.04 0.045 0.05 0.06; do
  run_case kymora INT process no-views busy "$delay"
done
run_case kymora INT group views busy
run_case kymora INT process no-views before
run_case kymora INT group views during
run_case kymora INT process views after
run_case kymora INT group no-views after
run_case script INT group views busy
run_case script TERM process views busy
run_case script TERM group views before
run_case script INT process views during
run_case script TERM process no-views after
run_case script INT group no-views during
run_case script TERM group no-views before
run_case script INT process no-views after
run_case script TERM process views after
# A second Ctrl-C is the one a run took where Wine dropped the first, which it rarely does, or
# where this shell sent the second before the first was taken (three seconds on).
[ "${#second_ctrl_c[@]}" -le 1 ] ||
  fail "${#second_ctrl_c[@]} runs took a second Ctrl-C, not the first: $(printf '%s; ' "${second_ctrl_c[@]}")"

# Many Ctrl-Cs in one run, the last as it ends: a run into the folder of one that died in the
# middle of its switch, held in its finish of what that one left, which no stop cuts short
# (KYMORA_BATCH_PAUSE_IN_PUT_BACK), takes Ctrl-Cs there, each thread let go before the next
# comes, until it holds the last one's; let on, it ends as interrupted, the earlier set whole,
# once that thread was let go too.
many=$work/many-ctrl-cs many_ctrl_cs=10
# Seconds a Ctrl-C has to be taken before it is sent again (twice at the most).
take_limit=5
cp -r "$work/earlier-no-views" "$many"
before=$(state "$many")
KYMORA_BATCH_STOP_AT_STEP=5 "$root/scripts/wine-run" "$kymora" analyze "$sample" --channel 2 --type arterial --no-views \
  --set cyclesToAverage=4 --out "$many" </dev/null >"$many.died.log" 2>&1
touch "$pause"
exec {log}>"$many.log"
KYMORA_BATCH_PAUSE_IN_PUT_BACK=1 KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") KYMORA_BATCH_SHOW_CTRL_C_HELD=1 \
  KYMORA_BATCH_HOLD_CTRL_C_THREADS=$held_thread_ms setsid env --default-signal=INT "$root/scripts/wine-run" "$kymora" \
  analyze "$sample" --channel 2 --type arterial --no-views --set cyclesToAverage=4 --out "$many" </dev/null >&"$log" 2>&1 &
pid=$! run_start=$(process_start "$!")
if await "$many.log" "paused in step 1 of the put-back"; then
  for ((taken = 1; taken <= many_ctrl_cs; taken++)); do
    line=$let_go_line
    [ "$taken" -lt "$many_ctrl_cs" ] || line=$held_line
    for ((sent = 0; sent < 3; sent++)); do
      kill -INT "$pid"
      await_lines "$many.log" "$line" "$taken" "$take_limit" && break
    done
    [ "$sent" -lt 3 ] || { fail "many Ctrl-Cs: the run did not take Ctrl-C $taken: $(cat "$many.log")"; break; }
  done
else
  fail "many Ctrl-Cs: the run did not come to the finish of the dead run's set: $(cat "$many.died.log" "$many.log")"
fi
rm -f "$pause"
if ends_within "$pid" "$run_start" "$stop_limit"; then
  [ "$status" -eq 130 ] && grep -qxF "Kymora analyze: interrupted: $many holds the earlier outputs as they were, none of this run's" \
    "$many.log" || fail "many Ctrl-Cs: exit $status: $(cat "$many.log")"
  [ "$before" = "$(state "$many")" ] || fail "many Ctrl-Cs: not the earlier set: $(ls -A "$many")"
  threads_let_go "many Ctrl-Cs" "$many.log"
else
  fail "many Ctrl-Cs: the run did not end within $stop_limit s and was killed: $(cat "$many.log")"
fi
exec {log}>&-

# Kymora.exe killed by SIGTERM in the middle of its switch: 143 without the views; with them,
# the run on its desktop killed, the one that started it says so and ends 2, never 0. Either
# way the next run into the folder finds one whole set.
for mode in no-views views; do
  out=$work/killed-$mode options=() files=(cycles.csv document.kymodoc summary.txt)
  [ "$mode" = views ] && files=("${views_set[@]}") || options=(--no-views)
  cp -r "$work/earlier-$mode" "$out"
  touch "$pause"
  KYMORA_BATCH_PAUSE_AT_STEP=5 KYMORA_BATCH_PAUSE_WHILE=$(windows "$pause") setsid "$root/scripts/wine-run" "$kymora" \
    analyze "$sample" --channel 2 --type arterial "${options[@]}" --set cyclesToAverage=4 --out "$out" </dev/null \
    >"$out.log" 2>&1 &
  pid=$! run_start=$(process_start "$!")
  await "$out.log" "paused before step 5 of the switch" || fail "the $mode run to kill did not pause: $(cat "$out.log")"
  # The process that runs the batch: without the views this one, with them the one on its desktop.
  killed=$pid
  [ "$mode" = no-views ] || killed=$(ps -e -o sid=,pid=,args= | awk -v s="$pid" -v p="$pid" '$1 == s && $2 != p && /Kymora\.exe analyze/ { print $2 }')
  kill -TERM $killed
  ends_within "$pid" "$run_start" "$stop_limit" || fail "the killed $mode run did not end within $stop_limit s"
  rm -f "$pause"
  if [ "$mode" = no-views ]; then
    [ "$status" -eq 143 ] || fail "Kymora.exe killed by SIGTERM: exit $status, not 143: $(cat "$out.log")"
  else
    [ "$status" -eq 2 ] && grep -qF "Kymora analyze: the run was killed before it ended" "$out.log" ||
      fail "the run on its desktop killed by SIGTERM: exit $status: $(cat "$out.log")"
  fi
  "$root/scripts/wine-run" "$kymora" analyze "$sample" --channel 2 --type arterial "${options[@]}" --set cyclesToAverage=4 \
    --out "$out" </dev/null >"$out.next.log" 2>&1 || fail "the $mode run after the killed one: $(cat "$out.next.log")"
  [ "$(ls -A "$out" | sort | tr '\n' ' ')" = "$(printf '%s\n' "${files[@]}" | sort | tr '\n' ' ')" ] ||
    fail "after the killed $mode run: $(ls -A "$out")"
  cmp -s "$work/new-$mode/cycles.csv" "$out/cycles.csv" || fail "after the killed $mode run: not the new table"
done

passed

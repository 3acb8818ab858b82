# Shared by the shell tests that stop scripts/run before its program runs (sourced after
# BatchRunSupport.sh): a run started as from a terminal, marked in its environment so that every
# process it starts is found, wherever it went (sessions of their own among them), and the
# checks of how it ended.

# start_run NAME [VARIABLE=VALUE...] -- [ARGUMENTS...]: scripts/run with the variables, in a
# session of its own (its id, that of its process group, in pid, its start in pid_start), with
# SIGINT taken as in a terminal (a shell starts its background commands with it ignored); its
# output in $work/NAME.log, every process of it marked with $work/NAME (ProcessWatch.sh; the
# test's own folder tells its runs from those of the same name another test of the kind runs
# meanwhile).
start_run() {
  local name=$1 variables=()
  shift
  while [ "$1" != -- ]; do variables+=("$1"); shift; done
  shift
  env "${variables[@]}" PROCESS_WATCH_MARK="$work/$name" setsid env --default-signal=INT "$root/scripts/run" "$@" \
    </dev/null >"$work/$name.log" 2>&1 &
  pid=$! pid_start=$(process_start "$!")
}

# marked NAME: the processes of the run NAME that have not ended (marked_processes,
# ProcessWatch.sh), but the hold on the Wine server (scripts/hold-wineserver), which ends just
# after it.
marked() {
  local process
  while IFS= read -r process; do
    [[ $process == *hold-wineserver* ]] || echo "$process"
  done < <(marked_processes "$work/$1")
}

# await_marked NAME PATTERN [SECONDS]: waits up to SECONDS (2 minutes) for a process of the run
# whose program's file and command ("/usr/bin/cmake cmake -S ...") match the extended regular
# expression; prints its id.
await_marked() {
  local end=$((SECONDS + ${3:-120})) found
  while [ "$SECONDS" -lt "$end" ]; do
    found=$(marked "$1" | grep -E -m 1 -- "^[0-9]+ $2") && { echo "${found%% *}"; return 0; }
    sleep 0.02
  done
  return 1
}

# traps_set PID: waits up to 2 minutes for the script to catch SIGTERM, as the kernel's record of
# the signals a process catches says: its traps are set (it catches SIGINT from its start, as
# bash does, which tells nothing).
traps_set() {
  local caught end=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$end" ]; do
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    [ -n "$caught" ] && (((16#$caught) & (1 << 14))) && return 0
    sleep 0.002
  done
  return 1
}

# signal_run NAME SIGNAL process|group: the signal to the run's script or to its process group
# (a Ctrl-C in its terminal).
signal_run() {
  if [ "$3" = group ]; then kill "-$2" -- "-$pid"; else kill "-$2" "$pid"; fi
}

# ended_stopped NAME SIGNAL LINE: the run ended within 2 minutes of the signal, as the signal
# stops it (130 for SIGINT, 143 for SIGTERM), with the line, and none of its processes is left.
ended_stopped() {
  local status code=130 left
  if ! process_ends_within "$pid" "$pid_start" 120; then
    abandon "$1" "it did not end within 2 minutes of the signal"
    return
  fi
  wait "$pid"
  status=$?
  [ "$2" = INT ] || code=143
  [ "$status" -eq "$code" ] || fail "$1: exit $status, not $code: $(cat "$work/$1.log")"
  grep -qxF -- "$3" "$work/$1.log" || fail "$1: no line \"$3\" in: $(cat "$work/$1.log")"
  left=$(marked "$1")
  [ -z "$left" ] || { fail "$1: left running: $left"; kill -KILL $(echo "$left" | cut -d' ' -f1) 2>/dev/null; }
}

# abandon NAME WHY: the run did not come to its moment: says so and ends it, every process of it.
abandon() {
  fail "$1: $2: $(cat "$work/$1.log")"
  local process
  for process in $(marked "$1" | cut -d' ' -f1); do kill -KILL "$process" 2>/dev/null; done
  wait "$pid"
}

# Watching a process from a shell test (sourced, not run). A process is told by its id and the
# moment it started: once a process has ended and been reaped (the shell reaps its children as
# they end), its id goes to the next process, and this machine has few ids. The state and the
# start come from one read of /proc/PID/stat, which the kernel writes whole: two reads (the stat,
# then the status) can fall on either side of the reaping, and a process gone between them would
# read as running.

# process_start <pid>: when the process started (clock ticks since the boot); nothing when no
# process of that id is there or it has ended.
process_start() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  # After the program's name, which may hold spaces and parentheses: the state comes first, the
  # start twentieth.
  read -r -a fields <<<"${stat##*) }"
  [[ ${fields[0]} == [ZX] ]] || echo "${fields[19]}"
}

# process_running <pid> <start>: the process of that id that started then is there and has not
# ended (a zombie has ended).
process_running() {
  [ -n "$2" ] && [ "$(process_start "$1")" = "$2" ]
}

# process_ends_within <pid> <start> <seconds>: waits up to that many seconds for the process to
# end; false when a look after them still finds it running.
process_ends_within() {
  local end=$((SECONDS + $3))
  while process_running "$1" "$2"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# Every process a command starts inherits its environment, wherever it goes (a session of its
# own, or the parent 1 once its own has ended, as Wine's programs have): a command started with
# PROCESS_WATCH_MARK set marks every process of it, which its process group does not.
# marked_processes <mark>: the processes of that mark that have not ended, a line each (its id,
# its program's file, its command). A process whose command is gone as it is read is ending.
marked_processes() {
  local environ process command
  for environ in $(grep -lzxF -- "PROCESS_WATCH_MARK=$1" /proc/[0-9]*/environ 2>/dev/null); do
    process=${environ#/proc/}
    process=${process%/environ}
    command=$(tr '\0' ' ' 2>/dev/null <"/proc/$process/cmdline") && [ -n "$command" ] || continue
    echo "$process $(readlink "/proc/$process/exe") $command"
  done
}

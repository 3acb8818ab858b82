#!/usr/bin/env bash
# Runs of scripts/run under load, as a user who analyses a folder of recordings in parallel
# starts them: in a prefix of the test's own (a copy of the tests' prefix) whose wineserver
# lingers for a second only, so that runs start while it ends:
#   - a run started while the server is ending (its socket closed, its services kept from
#     ending for two seconds by stopping them): it waits for that server and starts another,
#     and no program of its own boots one (wineboot --init in the run's process group, which
#     a signal to the run would cut short, leaving every later program of the prefix to wait
#     five minutes for the boot);
#   - ten runs started together, six without the views and four with them, four of them
#     killed at random moments (SIGINT, SIGTERM, SIGKILL to the run's process group);
#   - rounds of three runs started together, each round about a linger after the last one
#     ended, one run of every other round killed.
# Every run not killed must end within two minutes with exit code 0 and the golden table, its
# views' pictures and exports those of a lone run; a run that ends otherwise must have said
# why. A killed run must end and leave no process of its own running, wherever it went (its
# program, in a views run the launcher with the desktop's shell and Kymora.exe on the run's
# desktop, and its virtual display are in sessions of their own), but the prefix's server and
# its services, which a run that started the server leaves to the next runs. The machine may be
# busy with other work: no step is timed, only bounded.
#   RunsUnderLoadTest.sh SAMPLE_MAKER GOLDEN_DIR
set -u
root=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source=tests/support/ProcessWatch.sh
. "$root/tests/support/ProcessWatch.sh"
maker=$1 golden=$2
work=$(mktemp -d)
own=$work/prefix
# The longest a run may take (the sample takes a few seconds on a busy machine), in seconds.
run_limit=120
# kill_group <file>: SIGKILL to the process group whose leader the file names (its id and its
# start), while that process is there: a group long gone may have given its id to another's.
kill_group() {
  local leader start
  read -r leader start 2>/dev/null <"$1" && process_running "$leader" "$start" && kill -KILL -- "-$leader" 2>/dev/null
}
clean_up() {  # every run started here and not yet waited for (its .pid file), its timer, the server's keeper, the server
  local file
  for file in "$work"/*.pid "$work"/*.timer; do [ -f "$file" ] && kill_group "$file"; done
  [ -z "${keeper:-}" ] || kill "$keeper" 2>/dev/null
  [ -d "$own" ] && WINEPREFIX=$own /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

mkdir -p "$work/sample"
"$root/scripts/wine-run" "$maker" "Z:${work//\//\\}\\sample" </dev/null >/dev/null || { echo "the sample was not made"; exit 1; }
sample=$work/sample/vasora-sample.hea
# The tests' prefix, made and whole (a new one takes Wine half a minute or more to make), without
# what other tests keep in its temporary folders meanwhile and without the name of its server's
# folder, so that this one's server is a server of its own. (tar ends with 1 where a file
# changed while it was read.)
mkdir -p "$own"
tar -C "${WINEPREFIX:-${VASORA_BUILD_DIR:-$root/build}/wineprefix}" --exclude='./drive_c/users/*/Temp/*' \
    --exclude='./drive_c/windows/temp/*' --ignore-failed-read --warning=none -cf - . | tar -C "$own" -xf -
copied=("${PIPESTATUS[@]}")
[ "${copied[0]}" -le 1 ] && [ "${copied[1]}" -eq 0 ] && [ -f "$own/.vasora-prefix-2" ] ||
  { echo "the prefix was not copied"; exit 1; }
rm -f "$own/wineserver" "$own/.international-found"
export VASORA_WINEPREFIX=$own VASORA_WINESERVER_LINGER=1
unset DISPLAY WINEPREFIX

# start NAME [OPTIONS...]: scripts/run on the sample's arterial channel into $work/NAME, in the
# background and in a process group of its own, as a shell starts a command line; its output in
# $work/NAME.log, its process id (that of its group) and its start in $work/NAME.pid until it
# is waited for, every process of it marked with $work/NAME (ProcessWatch.sh). A run still going
# after run_limit seconds is killed, and $work/NAME.overran says so.
start() {
  local name=$1 group start; shift
  PROCESS_WATCH_MARK=$work/$name setsid "$root/scripts/run" "$sample" --channel 2 --type arterial "$@" --out "$work/$name" \
    </dev/null >"$work/$name.log" 2>&1 &
  group=$! start=$(process_start "$!")
  echo "$group $start" >"$work/$name.pid"
  setsid bash -c ". '$root/tests/support/ProcessWatch.sh'; sleep $run_limit
                  process_running $group '$start' && kill -KILL -- -$group 2>/dev/null && touch '$work/$name.overran'" \
    </dev/null >/dev/null 2>&1 &
  echo "$! $(process_start "$!")" >"$work/$name.timer"
}
# tenths LOW HIGH: a random number of seconds from LOW to HIGH tenths of a second.
tenths() {
  local t=$(($1 + RANDOM % ($2 - $1 + 1)))
  echo "$((t / 10)).$((t % 10))"
}
# kill_later NAME SIGNAL [displayed]: the run's process group gets the signal 0.2 to 2 s from
# now (from when the run's virtual display is up, with "displayed").
kill_later() {
  local group start
  read -r group start <"$work/$1.pid"
  (
    if [ "${3:-}" = displayed ]; then
      for _ in $(seq 600); do pgrep -P "$group" -x Xvfb >/dev/null && break; sleep 0.1; done
    fi
    sleep "$(tenths 2 20)"
    process_running "$group" "$start" && kill -s "$2" -- "-$group" 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
}
# left_by NAME: the processes of the run NAME that have not ended (a line each: its id, its
# program's file, its command), but the prefix's server and the services it keeps.
left_by() {
  marked_processes "$work/$1" |
    grep -vE '^[0-9]+ ([^ ]*/wineserver64 |[^ ]+ C:\\windows\\system32\\(services|winedevice|plugplay|svchost|rpcss)\.exe)'
}
# finish NAME [killed]: waits for the run; one not killed must have ended with exit code 0, its
# table the golden one and its views' outputs those of the lone run, and any other ending must
# have come with the run's reason; a killed one must leave no process of its own running.
finish() {
  local name=$1 status group waited=0
  read -r group _ <"$work/$name.pid"
  wait "$group"
  status=$?
  rm -f "$work/$name.pid"
  kill_group "$work/$name.timer"
  rm -f "$work/$name.timer"
  [ -f "$work/$name.overran" ] && fail "the run $name was still going after $run_limit s"
  if [ "${2:-}" = killed ]; then
    local left
    while left=$(left_by "$name") && [ -n "$left" ]; do
      if [ "$waited" -ge 600 ]; then
        fail "the killed run $name left running: $(tr '\n' ';' <<<"$left")"
        kill -KILL $(cut -d' ' -f1 <<<"$left") 2>/dev/null
        return
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    return
  fi
  if [ "$status" -ne 0 ]; then
    if [ -s "$work/$name.log" ]; then
      fail "the run $name ended $status:"
      cat "$work/$name.log"
    else
      fail "the run $name ended $status and said nothing"
    fi
    return
  fi
  cmp -s "$golden/sample-arterial.csv" "$work/$name/cycles.csv" || fail "the table of $name differs from the golden one"
  [ -f "$work/$name/analysis-view.png" ] || return 0
  local file
  for file in analysis-view.png classifier-view.png table-view.txt table-view.csv; do
    cmp -s "$work/lone/$file" "$work/$name/$file" || fail "the run $name's $file differs from a lone run's"
  done
}

# A lone views run, whose pictures the others must draw; it starts the prefix's server, which
# this test holds (as a run holds it) from then on until it lets it go below.
start lone
sleep 600 </dev/null >/dev/null 2>&1 &
keeper=$!
for ((tries = 0; tries < 300; ++tries)); do
  [ "$(/usr/bin/python3 -I -S "$root/scripts/hold-wineserver" "$own" "$keeper")" = held ] && break
  sleep 0.2
done
[ "$tries" -lt 300 ] || fail "the server of the test's prefix was never held"
finish lone
for file in analysis-view.png classifier-view.png table-view.txt table-view.csv; do
  [ -s "$work/lone/$file" ] || fail "the lone run wrote no $file"
done

# A run that meets the server ending: its services stopped, then the server let go; a second
# later its linger ends and it tells its services to go, which, stopped, cannot until the
# server kills them two seconds later; meanwhile its socket takes no program.
stopped=0
for pid in $(pgrep -f 'C:\\windows\\system32\\services.exe'); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$own" && kill -STOP "$pid" && stopped=$((stopped + 1))
done
[ "$stopped" -eq 1 ] || fail "$stopped services.exe of the test's prefix stopped, not one"
kill "$keeper"
sleep 1.3
start ending --no-views
read -r group start <"$work/ending.pid"
booted=
while process_running "$group" "$start"; do
  [ -n "$booted" ] || booted=$(pgrep -a -g "$group" -f 'wineboot.exe --init')
  sleep 0.05
done
[ -z "$booted" ] || fail "a program of the run that met the server ending booted a server: $booted"
finish ending

# Ten runs at once, four of them killed.
for n in 1 2 3 4 5 6; do start "plain-$n" --no-views; done
for n in 1 2 3 4; do start "views-$n"; done
kill_later plain-2 INT
kill_later plain-5 KILL
kill_later views-3 TERM
kill_later views-4 KILL displayed
for n in 1 2 3 4 5 6; do finish "plain-$n" "$([ "$n" -eq 2 ] || [ "$n" -eq 5 ] && echo killed)"; done
for n in 1 2 3 4; do finish "views-$n" "$([ "$n" -ge 3 ] && echo killed)"; done

# Rounds of three runs started together (the first with the views), each round about a linger
# after the last one ended, when the server ends or has just ended; in every other round one
# run is killed.
signals=(TERM KILL INT)
for round in 1 2 3 4 5 6; do
  start "round-$round-1"
  start "round-$round-2" --no-views
  start "round-$round-3" --no-views
  victim=0
  if [ $((round % 2)) -eq 0 ]; then
    victim=$((round / 2))
    kill_later "round-$round-$victim" "${signals[$((victim - 1))]}"
  fi
  for n in 1 2 3; do finish "round-$round-$n" "$([ "$n" -eq "$victim" ] && echo killed)"; done
  sleep "$(tenths 7 13)"
done

echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]

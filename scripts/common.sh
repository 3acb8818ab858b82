# Shared by scripts/test and scripts/run (sourced, not run): what the build needs and how it
# is installed (Debian 12, as root), the Windows builds, and the Wine prefix with its
# services. Expects $root; sets $build, $prefix, $jobs.
build=${VASORA_BUILD_DIR:-$root/build}
prefix=${VASORA_WINEPREFIX:-$build/wineprefix}   # another prefix for scripts/run: VASORA_WINEPREFIX
wine=$root/scripts/wine-run   # every Wine program starts through it (why: see there)
wineserver=/usr/lib/wine/wineserver
jobs=${VASORA_JOBS:-$(nproc)}   # parallel builds share the machine: VASORA_JOBS=3

# fonts-wine: Wine's own fonts (MS Sans Serif for the dialogs, Tahoma for the views and the
# batch's pictures, Marlett for the caption buttons), so windows and pictures are drawn with
# the fonts the platform is made for (link_wine_fonts puts them where Wine finds them,
# map_dialog_font gives the dialogs theirs).
packages=(cmake ninja-build g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 wine fonts-wine
          xvfb xauth libboost-dev googletest clang libclang-rt-14-dev python3)

# The list last found installed: while dpkg's status file, which every install and removal
# rewrites, is older than that record, nothing of the same list is missing.
installed_record=$build/.packages-installed
install_packages() {
  local installed listed=
  if [ -f "$installed_record" ] && [ "$installed_record" -nt /var/lib/dpkg/status ]; then
    read -r listed <"$installed_record" || true
  fi
  [ "$listed" = "${packages[*]}" ] && return
  installed=$(dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -c 'install ok installed' || true)
  if [ "$installed" -ne ${#packages[@]} ]; then
    install_missing
  fi
  mkdir -p "$build"
  echo "${packages[*]}" >"$installed_record"
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_arch() {  # configure_arch <arch> <extra cmake args...>
  local arch=$1; shift
  cmake -S "$root" -B "$build/$arch" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" "$@" >/dev/null
}

build_arch() {  # build_arch <arch> <extra cmake args...>
  echo "== building $1"
  configure_arch "$@"
  cmake --build "$build/$1" -j "$jobs"
}

# What a script says when one of its own steps fails, before it ends with exit code 2 (an
# internal failure, not the user's input): fail <reason> says the reason; failed_step, the ERR
# trap of a script under set -eE, names the command that failed and where. A subshell's failure
# was said inside it (the trap goes into subshells with set -E), a redirection's by bash.
script_name="scripts/${0##*/}"
fail() {
  echo "$script_name: $*" >&2
  exit 2
}
failed_step() {
  local status=$? command=$BASH_COMMAND
  [[ $command == "("* ]] ||
    echo "$script_name: \"$command\" failed with exit code $status (${BASH_SOURCE[1]##*/}, line ${BASH_LINENO[0]})" >&2
  exit 2
}

# Seconds Wine may take to make the prefix, to start its services and to go idle.
wine_start_limit=180
# limited <what> <command...>: the command without input, its output set aside, stopped after
# wine_start_limit seconds; when it fails, says what failed and the last lines the command wrote
# on its standard error. (What it starts may outlive it with that output: a file, never a pipe
# of the caller's, which would be held open.)
limited() {
  local what=$1 status=0 log; shift
  log=$(mktemp "${TMPDIR:-/tmp}/vasora-wine.XXXXXX")
  timeout "$wine_start_limit" "$@" </dev/null >/dev/null 2>"$log" || status=$?
  if [ "$status" -ne 0 ]; then
    if [ "$status" -eq 124 ]; then
      echo "$script_name: $what took over $wine_start_limit s" >&2
    else
      echo "$script_name: $what failed with exit code $status" >&2
    fi
    last_lines "$log" >&2
    rm -f "$log"
    exit 2
  fi
  rm -f "$log"
}
last_lines() { tail -n 5 "$1" | sed 's/^/  /'; }  # last_lines <file>: what a failed step said last, indented

# The regional settings the tests expect (a new prefix's, English, United States). A locale
# test stopped by its timeout cannot restore what it changed, so every start puts them
# back, made cheap: they are read from the prefix's registry file (which the wineserver
# writes out when it ends and every half minute) and imported only when they differ; a file
# that was found holding them is not read again until the server writes it anew.
international_values=('sDecimal' '.' 'sThousand' ',' 'sDate' '/' 'sShortDate' 'M/d/yyyy' 'sList' ',')
reset_international() {
  local found=$prefix/.international-found
  [ "$found" -nt "$prefix/user.reg" ] && return
  local wanted=() i missing
  for ((i = 0; i < ${#international_values[@]}; i += 2)); do
    wanted+=("\"${international_values[i]}\"=\"${international_values[i + 1]}\"")
  done
  # The wanted lines that the registry file's section lacks, in one pass.
  missing=$(awk -v lines="$(printf '%s\n' "${wanted[@]}")" '
    BEGIN { n = split(lines, want, "\n") }
    /^\[/ { inside = index($0, "[Control Panel\\\\International]") == 1 }
    inside { sub(/\r$/, ""); have[$0] = 1 }
    END { for (i = 1; i <= n; i++) if (want[i] != "" && !(want[i] in have)) print want[i] }' "$prefix/user.reg" 2>/dev/null ||
    printf '%s\n' "${wanted[@]}")
  if [ -z "$missing" ]; then
    touch "$found"
    return
  fi
  local file
  file=$(mktemp "$build/international.XXXXXX.reg")
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Control Panel\International]' $missing >"$file"
  limited "resetting the regional settings" "$wine" reg import "$(winepath_of "$file")"
  rm -f "$file"
}
winepath_of() { echo "Z:${1//\//\\}"; }

# The project's own prefix, made on first use under a lock, so that runs started together
# make it once. The tests' and the batch's prefix leaves windows unmanaged; the interactive
# host program's (scripts/run --interactive) has one of its own with managed windows.
windows_managed=N
make_prefix() {
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A prefix made whole (its marker comes last) with its fonts needs no lock.
  [ -f "$prefix/.vasora-prefix-2" ] && { [ ! -d "$wine_fonts" ] || [ -e "$prefix/drive_c/windows/Fonts/marlett.ttf" ]; } &&
    dialog_font_mapped && return
  mkdir -p "$build"
  (
    flock 9
    if [ ! -f "$prefix/.vasora-prefix-2" ]; then
      echo "== creating the Wine prefix"
      rm -rf "$prefix"
      # No display while the prefix is made: Wine then never asks about its add-ons in a dialog.
      # (The lock's descriptor is closed for Wine: its server and services outlive this step.)
      limited "creating the Wine prefix" env -u DISPLAY "$wine" wineboot -i 9>&-
      # Without a window manager, Wine waits 2 s for one each time an active top-level window
      # goes away; unmanaged windows do not wait.
      limited "setting the prefix's window management" \
        env -u DISPLAY "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$windows_managed" /f 9>&-
      limited "waiting for the Wine prefix" "$wineserver" -w
      touch "$prefix/.vasora-prefix-2"
    fi
    link_wine_fonts
    map_dialog_font
  ) 9>"$build/wineprefix.lock"
}

# Wine's own fonts (fonts-wine) in the prefix's Fonts folder, where Wine looks for the system's
# fonts: this Wine reads none from its data folder, and fontconfig's folders do not hold them.
# Without them the dialogs' "MS Shell Dlg" falls back to a wider face and the caption buttons,
# drawn with Marlett, read "0", "1" and "r". Prefixes made before get them too.
wine_fonts=/usr/share/wine/fonts
link_wine_fonts() {
  local fonts=$prefix/drive_c/windows/Fonts
  [ -d "$wine_fonts" ] && [ ! -e "$fonts/marlett.ttf" ] || return 0
  mkdir -p "$fonts"
  ln -sf "$wine_fonts"/* "$fonts/"
}

# The dialogs' templates name "MS Shell Dlg", the face they were laid out in: MS Sans Serif,
# as on Windows. Wine maps it to Tahoma, in which labels run past their controls ("Minimum
# peak height:" reads "Minimum peak"); with Wine's own fonts the prefix maps it to their MS
# Sans Serif. "MS Shell Dlg 2", the face of the views and of the batch's pictures, stays
# Tahoma. Prefixes made before get it too. The registry file, which the wineserver writes
# when it ends and every half minute, says whether the prefix has it.
dialog_font_substitute='"MS Shell Dlg"="MS Sans Serif"'
dialog_font_mapped() {
  [ ! -d "$wine_fonts" ] || grep -qF "$dialog_font_substitute" "$prefix/system.reg" 2>/dev/null
}
map_dialog_font() {
  dialog_font_mapped && return
  limited "mapping the dialogs' font" "$wine" reg add \
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v 'MS Shell Dlg' /d 'MS Sans Serif' /f 9>&-
}

# Seconds a shared wineserver stays after its last Wine process, so that the next run finds
# it ready; then it ends by itself.
server_linger=${VASORA_WINESERVER_LINGER:-60}

# For scripts/run and scripts/bench: the prefix and a wineserver for it, without a display
# (the batch mode and the benchmark open no window), held until this script ends. A server
# that already runs for the prefix, another run's, is used as it is: no run stops a server, so
# runs side by side all go on, and nothing is left to stop: the server ends by itself
# server_linger seconds after its last program. The hold (scripts/hold-wineserver) keeps it
# from ending while this run starts its programs; a server found ending (its socket already
# closed to new programs) is waited for, and a new one started: a program of this run never
# starts one itself, whose boot a signal to the run could cut short.
python=/usr/bin/python3
start_services() {
  make_prefix
  (
    flock 9
    local attempt answer=
    for attempt in 1 2 3; do
      answer=$("$python" -I -S "$root/scripts/hold-wineserver" "$prefix" $$ 9>&-) ||
        fail "the hold on the Wine server (scripts/hold-wineserver) failed"
      [ "$answer" = held ] && break
      [ "$answer" = none ] || limited "waiting for the ending Wine server" "$wineserver" -w 9>&-
      # A new server forks into the background (exit code 0); where one runs for the prefix
      # already, it ends at once with another. The services of a new server start now with
      # harmless standard streams, not under a caller's pipe, and in a process group of their
      # own (timeout's): a signal to this run does not cut the server's boot short.
      if "$wineserver" -p"$server_linger" </dev/null >/dev/null 2>&1 9>&-; then
        limited "starting the Wine services" "$wine" wineboot 9>&-
      fi
    done
    [ "$answer" = held ] || fail "no Wine server for $prefix took this run (the last one was $answer)"
    reset_international 9>&-
  ) 9>"$build/wineserver.lock"
}

server_pid=
xvfb_pid=
# A virtual display of this process's own (xvfb_pid), DISPLAY pointed at it. Xvfb writes the
# display's number into a pipe once it takes clients (or closes it unwritten as it fails):
# read as it comes, within 10 s; one that fails says why in its last lines. Without GLX, which
# nothing here draws with: it would load the software OpenGL renderer (LLVM), half of Xvfb's
# start. In a session of its own, so that a Ctrl-C to the caller's process group leaves the
# display to the programs that draw on it until the caller stops it; ended as its caller ends,
# killed too (which no trap sees), so that no display outlives its run: the signal of its
# caller's end is asked for before its session is made, so that a kill of the caller's process
# group between the two finds it still in the group.
start_virtual_display() {
  local pipe number= log said
  pipe=$(mktemp -u)
  log=$(mktemp "${TMPDIR:-/tmp}/vasora-xvfb.XXXXXX")
  mkfifo "$pipe"
  setpriv --pdeathsig TERM setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -extension GLX 3>"$pipe" </dev/null >/dev/null 2>"$log" &
  xvfb_pid=$!
  read -r -t 10 number <"$pipe" || true
  rm -f "$pipe"
  said=$(last_lines "$log")
  rm -f "$log"
  [ -n "$number" ] || fail "Xvfb did not start (a virtual display for the views' windows)${said:+$'\n'$said}"
  export DISPLAY=":$number"
}

stop_test_services() {
  if [ -n "$server_pid" ]; then
    WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# For scripts/test, which must not run beside scripts/run in the same tree: the prefix, a
# virtual display and a wineserver of its own whose desktop uses that display;
# stop_test_services ends the two processes started here.
start_test_services() {
  make_prefix
  start_virtual_display

  # A server left by an interrupted run of this prefix would make ours exit at once, and one
  # of scripts/run's has a desktop without a display.
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -f -p </dev/null >/dev/null 2>&1 &
  server_pid=$!
  # The prefix's services (and the desktop, which needs the display) start now, with
  # harmless standard streams, not under ctest's pipe.
  limited "starting the Wine services" "$wine" wineboot
  keep_desktop
  reset_international
}

# Wine closes a desktop a second after the last program on it ends, and the next program that
# draws starts the desktop's window process again with its own standard error: a test's pipe,
# which ctest would wait on, past the test's end, for as long as other tests keep drawing. A
# program of the test build keeps the display's default desktop from now on (the server's
# stop ends it); it says so once it has the desktop, within wine_start_limit seconds.
keep_desktop() {
  local pipe answer=
  pipe=$(mktemp -u)
  mkfifo "$pipe"
  "$wine" "$build/x86_64/tests/support/vasora_desktop_keeper.exe" </dev/null >"$pipe" 2>/dev/null &
  read -r -t "$wine_start_limit" answer <"$pipe" || true
  rm -f "$pipe"
  [ "${answer%$'\r'}" = "desktop kept" ] || fail "the tests' desktop could not be kept (tests/support/DesktopKeeper.cpp)"
}

# Shared by shell tests of the batch mode's runs (sourced, not run), from their arguments
# KYMORA_EXE VASORA_DLL SAMPLE_MAKER: the programs, the module for the runs, a work folder
# removed at the end, failures counted and the closing line, and what a test waits for and
# compares. Sets root, kymora, module, maker, work and failures.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# shellcheck source=tests/support/ProcessWatch.sh
. "$root/tests/support/ProcessWatch.sh"
kymora=$1 module=$2 maker=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windows() { echo "Z:${1//\//\\}"; }  # a Linux path in Wine's Windows form
export VASORA_MODULE
VASORA_MODULE=$(windows "$module")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# passed: the counts line; the test's exit code.
passed() {
  echo "$((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
  [ "$failures" -eq 0 ]
}
# await <file> <text>: waits up to 2 minutes for the text in the file (a run's log as it comes).
await() {
  local i
  for ((i = 0; i < 1200; i++)); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# state <folder>: what the folder holds, each entry with its kind and a link's target, then the
# bytes of every file reached from it, through links too.
state() {
  (cd "$1" && find . -printf '%y %p -> %l\n' | sort && find -L . -type f -exec md5sum {} + 2>/dev/null | sort)
}

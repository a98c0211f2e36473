#!/usr/bin/env bash
# Whether the tests left anything of the program's beside the built programs or in
# the home folder ctest gives them:  leftovers.sh setup|check BUILD_DIR
#   setup  empties that home folder and notes what the programs' folder holds
#          besides programs (a developer's own table cache or settings from running
#          the program out of the build tree stay, and are not counted)
#   check  fails on anything new or changed there since the setup, and on anything
#          in the home folder but Qt's own settings file
set -euo pipefail
mode=$1
build=$2
bin=$build/bin
home=$build/test-home
notes=$build/test-leftovers
mkdir -p "$notes"

# Everything in the programs' folder that is not a program: size and time of change.
files_beside_programs() {
  [ -d "$bin" ] || return 0
  find "$bin" -mindepth 1 ! \( -type f -perm -u+x \) -printf '%P %s %T@\n' | LC_ALL=C sort
}

case "$mode" in
setup)
  rm -rf "$home"
  mkdir -p "$home"
  files_beside_programs >"$notes/before"
  ;;
check)
  failed=0
  files_beside_programs >"$notes/after"
  [ -f "$notes/before" ] || : >"$notes/before"
  written=$(LC_ALL=C comm -13 "$notes/before" "$notes/after" | cut -d' ' -f1)
  if [ -n "$written" ]; then
    echo "FAIL: written beside the programs in $bin:"
    echo "$written" | sed 's/^/  /'
    failed=1
  fi
  # Qt keeps its file dialog's settings in .config/QtProject.conf; it is not ours.
  found=$(cd "$home" && find . -mindepth 1 ! -path ./.config ! -path ./.config/QtProject.conf | LC_ALL=C sort)
  if [ -n "$found" ]; then
    echo "FAIL: written into the home folder $home:"
    echo "$found" | sed 's/^/  /'
    failed=1
  fi
  exit $failed
  ;;
*)
  echo "unknown mode $mode"
  exit 2
  ;;
esac

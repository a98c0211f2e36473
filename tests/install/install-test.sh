#!/usr/bin/env bash
# What a user gets from an installation, checked on a real one in a temporary
# prefix:  install-test.sh BUILD_DIR SOURCE_DIR CASE
#   programs   the installed programs run, find their installed files, and keep
#              their files in the per-user folder, never beside themselves
#   metadata   the desktop entry, the metainfo and the manual pages pass their
#              validators (scripts/deps.sh installs them; a missing one fails)
#   deb        the Debian package holds the programs, desktop entry, icons,
#              metainfo, manual pages, udev rule, copyright and changelog, and
#              lintian finds no error in it (scripts/deps.sh installs it; a missing one fails)
set -euo pipefail
build=$1
source=$2
case=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tvx-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The version every program, the metainfo and the package show: the project's own.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

install_into() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
}

case "$case" in
programs)
  prefix=$work/prefix
  install_into "$prefix"
  for f in bin/tarvolinex bin/tarvolinex-cli bin/tarvolinex-sim share/tarvolinex/sample-converter.tvs \
    share/applications/tarvolinex.desktop share/metainfo/hu.tarvolinex.Tarvolinex.metainfo.xml \
    share/icons/hicolor/scalable/apps/tarvolinex.svg share/icons/hicolor/48x48/apps/tarvolinex.png \
    share/man/man1/tarvolinex.1.gz share/man/man1/tarvolinex-cli.1.gz share/man/man1/tarvolinex-sim.1.gz \
    lib/udev/rules.d/60-tarvolinex-ftdi.rules share/doc/tarvolinex/copyright share/doc/tarvolinex/changelog.Debian.gz; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
  done
  export HOME=$work/home
  unset XDG_CONFIG_HOME
  mkdir -p "$HOME"
  # Without a display: the platform "none" does not exist, so the answer must come
  # before Qt starts.
  printed=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none "$prefix/bin/tarvolinex" --version) ||
    fail "tarvolinex --version exited $?"
  [ "$printed" = "tarvolinex $version" ] || fail "tarvolinex --version printed '$printed'"
  for program in tarvolinex-cli tarvolinex-sim; do
    printed=$("$prefix/bin/$program" --version) || fail "$program --version exited $?"
    [ "$printed" = "$program $version" ] || fail "$program --version printed '$printed'"
  done
  "$prefix/bin/tarvolinex-cli" --help >"$work/help" || fail "tarvolinex-cli --help exited $?"
  grep -q "identify --port PORT" "$work/help" || fail "tarvolinex-cli --help lists no commands"
  # The installed simulator names, and reads, its installed sample converter.
  "$prefix/bin/tarvolinex-sim" --help | grep -qF "$prefix/share/tarvolinex/sample-converter.tvs" ||
    fail "tarvolinex-sim --help does not name the installed sample converter"
  # The desktop program's settings and terminal memory go to the per-user folder
  # although the prefix is writable; nothing lands beside the programs.
  "$prefix/bin/tarvolinex-cli" identify --port SIM >"$work/identify" 2>&1 || { cat "$work/identify"; fail "identify exited"; }
  ! grep -q TVX_BENCH_EXIT "$prefix/bin/tarvolinex" || fail "the installed tarvolinex carries the benchmark's exit hook"
  # The installed program has no way to end by itself; the benchmark's build of it
  # (the same program with an exit hook) stands in its place for one run, so that
  # it starts from the installation's folder and writes its files at the end.
  if [ -x "$build/bin/tarvolinex-bench" ]; then
    cp "$prefix/bin/tarvolinex" "$work/tarvolinex.installed"
    cp "$build/bin/tarvolinex-bench" "$prefix/bin/tarvolinex"
    # Leaks are the window tests' business; under the sanitizers Qt's own start-up would be counted here.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" QT_QPA_PLATFORM=offscreen TVX_BENCH_EXIT=first-paint \
      "$prefix/bin/tarvolinex" >"$work/gui" 2>&1 ||
      { cat "$work/gui"; fail "tarvolinex exited with an error"; }
    cp "$work/tarvolinex.installed" "$prefix/bin/tarvolinex"
    for f in tarvolinex.ini Tarvolinex.mem; do
      [ -f "$HOME/.config/tarvolinex/$f" ] || fail "$f not in the per-user folder"
    done
  elif [ -x "$prefix/bin/tarvolinex" ]; then
    fail "no $build/bin/tarvolinex-bench: the desktop program's files cannot be checked"
  fi
  extra=$(ls -A "$prefix/bin" | grep -vxE 'tarvolinex|tarvolinex-cli|tarvolinex-sim' || true)
  [ -z "$extra" ] || fail "written beside the programs: $extra"
  # A broken installed description is what the simulator reads, so it must refuse to start.
  echo "this is no statement" >>"$prefix/share/tarvolinex/sample-converter.tvs"
  if "$prefix/bin/tarvolinex-sim" >"$work/sim.out" 2>&1; then fail "tarvolinex-sim ran on a broken installed description"; fi
  grep -q "sample-converter.tvs" "$work/sim.out" || { cat "$work/sim.out"; fail "the simulator's error names no file"; }
  ;;
metadata)
  prefix=$work/prefix
  install_into "$prefix"
  for tool in desktop-file-validate appstreamcli man groff; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh installs it)"
  done
  [ $failed -eq 0 ] || exit 1
  desktop-file-validate "$prefix/share/applications/tarvolinex.desktop" || fail "desktop-file-validate"
  grep -q '^Name\[hu\]=\|^Comment\[hu\]=' "$prefix/share/applications/tarvolinex.desktop" || fail "no Hungarian name or comment"
  grep -q '^Categories=.*Engineering;.*Electronics;' "$prefix/share/applications/tarvolinex.desktop" || fail "categories"
  appstreamcli validate --no-net "$prefix/share/metainfo/hu.tarvolinex.Tarvolinex.metainfo.xml" || fail "appstreamcli validate"
  for page in tarvolinex tarvolinex-cli tarvolinex-sim; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || fail "man $page"
    [ -z "$out" ] || fail "man $page: $out"
  done
  metainfo=$prefix/share/metainfo/hu.tarvolinex.Tarvolinex.metainfo.xml
  grep -qF "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "metainfo: no project licence"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo: no release $version"
  ;;
deb)
  command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-dev is not installed (scripts/deps.sh installs it)"; exit 1; }
  # The programs are built before the tests run; cpack installs and packs them.
  cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/deb/tarvolinex_*.deb)
  dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
  for f in ./usr/bin/tarvolinex ./usr/bin/tarvolinex-cli ./usr/bin/tarvolinex-sim \
    ./usr/share/tarvolinex/sample-converter.tvs ./usr/share/applications/tarvolinex.desktop \
    ./usr/share/metainfo/hu.tarvolinex.Tarvolinex.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/tarvolinex.svg ./usr/share/icons/hicolor/256x256/apps/tarvolinex.png \
    ./usr/share/man/man1/tarvolinex.1.gz ./usr/share/man/man1/tarvolinex-cli.1.gz \
    ./usr/share/man/man1/tarvolinex-sim.1.gz ./usr/lib/udev/rules.d/60-tarvolinex-ftdi.rules \
    ./usr/share/doc/tarvolinex/copyright ./usr/share/doc/tarvolinex/changelog.Debian.gz; do
    grep -qxF "$f" "$work/contents" || fail "not in the package: $f"
  done
  # Debian revision 1 of the program's version; its changelog names the same.
  [ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
  mkdir "$work/unpacked"
  dpkg-deb -x "$deb" "$work/unpacked"
  head -1 < <(gzip -dc "$work/unpacked/usr/share/doc/tarvolinex/changelog.Debian.gz") |
    grep -qF "tarvolinex ($version-1)" || fail "the changelog's first entry is not $version-1"
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in qt6-translations-l10n libqt6widgets6 libftdi1-2; do
    [[ "$depends" == *"$p"* ]] || fail "Depends lacks $p: $depends"
  done
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian reports errors"; }
  else
    fail "lintian is not installed (scripts/deps.sh installs it)"
  fi
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
exit $failed

#!/usr/bin/env bash
# Builds the Debian package of the three programs in build-package/ (only the
# programs, optimised as the tested build is; the package strips them) and
# checks what it holds. The package lands in
# build-package/tarvolinex_<version>_<arch>.deb; install it with
#   sudo apt-get install ./build-package/tarvolinex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVX_BUILD_BENCH=OFF >/dev/null
cmake --build build-package --target tarvolinex tarvolinex-cli tarvolinex-sim
rm -f build-package/tarvolinex_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/tarvolinex_*.deb)

# What a user needs from it: the programs, their desktop entry, icon, metainfo,
# manual pages, the udev rule, and the copyright and changelog Debian asks for.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=0
for f in ./usr/bin/tarvolinex ./usr/bin/tarvolinex-cli ./usr/bin/tarvolinex-sim \
  ./usr/share/tarvolinex/sample-converter.tvs ./usr/share/applications/tarvolinex.desktop \
  ./usr/share/metainfo/hu.tarvolinex.Tarvolinex.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/tarvolinex.svg \
  ./usr/share/man/man1/tarvolinex.1.gz ./usr/share/man/man1/tarvolinex-cli.1.gz ./usr/share/man/man1/tarvolinex-sim.1.gz \
  ./usr/lib/udev/rules.d/60-tarvolinex-ftdi.rules ./usr/share/doc/tarvolinex/copyright \
  ./usr/share/doc/tarvolinex/changelog.Debian.gz; do
  grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; missing=1; }
done
dpkg-deb -f "$deb" Package Version Architecture Depends
# Debian's policy checks, where lintian is installed (errors fail the script).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || missing=1
fi
echo "$deb"
exit $missing

#!/usr/bin/env bash
# Builds the Debian package of Kovra: a stripped release build for /usr, in
# build-release/, packaged by CPack (the dependencies come from the
# executable, its modules and the libraries they load).
#   packaging/build-deb.sh        writes build-release/kovra_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKOVRA_TESTS=OFF -DKOVRA_BENCH=OFF >/dev/null
cmake --build build-release --target kovra kovra_help_pages
(cd build-release && cpack -G DEB)
ls build-release/*.deb

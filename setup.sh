#!/usr/bin/env bash
# Installs the Debian packages that Kovra's build and tests need, then
# (with --run) builds Kovra and its modules, only what running needs (./test.sh
# builds the tests, benchmarks and fuzzers), and runs the built-in sample program.
# --fuzz also installs clang and libFuzzer for long fuzzing runs; --bench the
# peers and the timer that bench/compare.sh runs against.
# Safe to run again: packages already present are left alone.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libicu-dev
  libjpeg62-turbo-dev libmpg123-dev libsndfile1-dev nlohmann-json3-dev libasound2-dev libfluidsynth-dev fluid-soundfont-gm
  libgtk-3-dev libsdl2-dev libxtst-dev fonts-liberation
  xvfb xauth xdotool x11-xserver-utils
  dpkg-dev fakeroot desktop-file-utils shared-mime-info libglib2.0-bin man-db
)

[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
[ "${1:-}" = "--bench" ] && packages+=(lua5.4 luajit python3 hyperfine valgrind imagemagick mpg123 libjpeg-turbo-progs fluidsynth)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

if [ "${1:-}" = "--run" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target kovra
  echo "setup: running the built-in sample: build/kovra run"
  build/kovra run
fi

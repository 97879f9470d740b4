#!/usr/bin/env bash
# Whole-process comparison of the same programs in Kovra, Lua 5.4 and CPython 3,
# side by side in one run (hyperfine, warm runs). Needs `./setup.sh --bench`
# and a built kovra (build/kovra).
#   bench/compare.sh            all programs
#   bench/compare.sh fib        one of: loop fib text
set -euo pipefail
cd "$(dirname "$0")/.."
kovra=build/kovra
dir=bench/compare
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

programs=("${@:-loop fib text}")
for name in ${programs[*]}; do
  "$kovra" build "$dir/$name.kvs" -o "$out/$name.kvi"
  commands=("$kovra run --headless $out/$name.kvi")
  names=("kovra")
  for lua in "$dir/$name"*.lua; do
    commands+=("lua5.4 $lua")
    names+=("lua:$(basename "$lua" .lua)")
  done
  commands+=("python3 $dir/$name.py")
  names+=("python3")
  args=()
  for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  echo "== $name"
  hyperfine --warmup 1 --runs 5 --export-markdown "$out/$name.md" "${args[@]}" >/dev/null
  cat "$out/$name.md"
  echo
done

#!/usr/bin/env bash
# Instructions executed by each program of bench/compare in Kovra, Lua 5.4 and
# LuaJIT -joff (callgrind's count of the whole process, start-up included),
# and per unit of work: per round, call, element, character or comparison.
# For the start row: page faults and system calls of one run instead.
# Needs `./setup.sh --bench` (valgrind, strace) and a built kovra.
#   bench/instructions.sh                every row
#   bench/instructions.sh fib words      some rows
#   KOVRA=other/kovra bench/instructions.sh
#   PEERS=0 bench/instructions.sh        Kovra alone (the peers' counts do not
#                                        change from run to run)
set -euo pipefail
cd "$(dirname "$0")/.."
kovra=${KOVRA:-build/kovra}
peers=${PEERS:-1}
dir=bench/compare
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The units of work of each row, for the per-unit column.
declare -A units=(
  [loop]=10000000 [fib]=7049155 [append]=100000 [prepend]=100000 [sum]=2000000
  [sieve]=3123046 [words]=880000 [bubble]=4498500
)
declare -A unit_names=(
  [loop]=round [fib]=call [append]=byte [prepend]=byte [sum]=element
  [sieve]="element touched" [words]=character [bubble]=comparison
)

instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

programs=(loop fib append prepend sum sieve words bubble start)
(($#)) && programs=("$@")
for name in "${programs[@]}"; do
  if [ "$name" = start ]; then
    "$kovra" build "$dir/start.kvs" -o "$out/start.kvi"
    echo "== start: page faults, system calls (of which rt_sigaction), peak memory"
    runs=("$kovra run --headless $out/start.kvi")
    [ "$peers" = 0 ] || runs+=("lua5.4 -e print(1)" "luajit -joff -e print(1)")
    for run in "${runs[@]}"; do
      # shellcheck disable=SC2086
      faults=$( { /usr/bin/time -f '%R %M' $run >/dev/null; } 2>&1 | tail -1)
      # shellcheck disable=SC2086
      strace -f -c -o "$out/strace" $run >/dev/null
      calls=$(awk '/^-+ -+/ {n++} n==2 && /total/ {print $4}' "$out/strace")
      sig=$(awk '$NF=="rt_sigaction" {print $4}' "$out/strace")
      echo "${run%% *}: ${faults% *} faults, ${calls:-?} system calls (${sig:-0} rt_sigaction), ${faults#* } kB peak"
    done
    echo
    continue
  fi
  echo "== $name: instructions (per ${unit_names[$name]})"
  for source in "$dir/$name"*.kvs; do
    "$kovra" build "$source" -o "$out/p.kvi"
    n=$(instructions "$kovra" run --headless "$out/p.kvi")
    echo "kovra:$(basename "$source" .kvs) $n ($((n / units[$name])))"
  done
  [ "$peers" = 0 ] && { echo; continue; }
  for lua in "$dir/$name"*.lua; do
    n=$(instructions lua5.4 "$lua")
    echo "lua:$(basename "$lua" .lua) $n ($((n / units[$name])))"
    n=$(instructions luajit -joff "$lua")
    echo "luajit-joff:$(basename "$lua" .lua) $n ($((n / units[$name])))"
  done
  echo
done

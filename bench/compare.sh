#!/usr/bin/env bash
# Whole-process comparison of the same programs in Kovra, Lua 5.4 and CPython 3,
# side by side in one run (hyperfine, warm runs). Needs `./setup.sh --bench`
# and a built kovra (build/kovra). The Lua forms include Lua's fastest ones
# (local variables, a local function).
#   bench/compare.sh                     every program
#   bench/compare.sh fib start           some of: loop fib append prepend sum start
#   KOVRA_BEFORE=old/kovra bench/compare.sh
#                                        also runs an older kovra in the same
#                                        run, to show a change before and after
#   KOVRA=other/kovra bench/compare.sh  another kovra in place of build/kovra
#   RUNS=10 bench/compare.sh             runs per command (default 5; start: 40)
set -euo pipefail
cd "$(dirname "$0")/.."
kovra=${KOVRA:-build/kovra}
before=${KOVRA_BEFORE:-}
dir=bench/compare
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

programs=(loop fib append prepend sum start)
(($#)) && programs=("$@")
for name in "${programs[@]}"; do
  runs=${RUNS:-5}
  [ "$name" = start ] && runs=${RUNS:-40}
  commands=()
  names=()
  for source in "$dir/$name"*.kvs; do
    label=$(basename "$source" .kvs)
    "$kovra" build "$source" -o "$out/$label.kvi"
    commands+=("$kovra run --headless $out/$label.kvi")
    names+=("kovra:$label")
    if [ -n "$before" ]; then
      "$before" build "$source" -o "$out/$label.before.kvi"
      commands+=("$before run --headless $out/$label.before.kvi")
      names+=("kovra-before:$label")
    fi
  done
  if [ "$name" = start ]; then
    commands+=("lua5.4 -e 'print(1)'")
    names+=("lua")
  else
    for lua in "$dir/$name"*.lua; do
      commands+=("lua5.4 $lua")
      names+=("lua:$(basename "$lua" .lua)")
    done
  fi
  commands+=("python3 $dir/$name.py")
  names+=("python3")
  args=()
  for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  echo "== $name"
  hyperfine -N --warmup 2 --runs "$runs" --export-markdown "$out/$name.md" "${args[@]}" >/dev/null
  cat "$out/$name.md"
  if [ "$name" = start ]; then
    # Most of a start is the dynamic linker's: the shared libraries each run
    # maps, as it reports them.
    echo
    for k in "$kovra" ${before:+"$before"}; do
      image="$out/start.kvi"
      [ "$k" = "$before" ] && image="$out/start.before.kvi"
      count=$(LD_DEBUG=libs "$k" run --headless "$image" 2>&1 >/dev/null | grep -c "calling init" || true)
      echo "shared libraries initialised by $k: $count"
    done
  fi
  echo
done

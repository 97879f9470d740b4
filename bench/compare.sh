#!/usr/bin/env bash
# Whole-process comparison of the same programs in Kovra, Lua 5.4, LuaJIT with
# its compiler off (`luajit -joff`, the fastest plain interpreter) and CPython 3,
# side by side in one run (hyperfine, warm runs, alternating). Needs
# `./setup.sh --bench` and a built kovra (build/kovra). The Lua forms are Lua's
# fastest ones (local variables, numeric for loops); every program of a row
# prints the same result, which is checked before the row is timed.
#   bench/compare.sh                     every program
#   bench/compare.sh fib start           some of: loop fib append prepend sum
#                                        sieve words bubble start
#   KOVRA_BEFORE=old/kovra bench/compare.sh
#                                        also runs an older kovra in the same
#                                        run, to show a change before and after
#   KOVRA=other/kovra bench/compare.sh  another kovra in place of build/kovra
#   RUNS=10 bench/compare.sh             runs per command (default 5; start: 40)
# The last table gives each row's medians and Kovra's time over each peer's.
set -euo pipefail
cd "$(dirname "$0")/.."
kovra=${KOVRA:-build/kovra}
before=${KOVRA_BEFORE:-}
dir=bench/compare
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

programs=(loop fib append prepend sum sieve words bubble start)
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
    commands+=("lua5.4 -e print(1)" "luajit -joff -e print(1)")
    names+=("lua" "luajit-joff")
  else
    for lua in "$dir/$name"*.lua; do
      commands+=("lua5.4 $lua" "luajit -joff $lua")
      names+=("lua:$(basename "$lua" .lua)" "luajit-joff:$(basename "$lua" .lua)")
    done
  fi
  if [ -f "$dir/$name.py" ]; then
    commands+=("python3 $dir/$name.py")
    names+=("python3")
  fi
  # The same result from every program of the row.
  expected=""
  for i in "${!commands[@]}"; do
    # shellcheck disable=SC2086  # the commands are words split on purpose
    got=$(${commands[$i]})
    if [ "$i" = 0 ]; then
      expected=$got
    elif [ "$got" != "$expected" ]; then
      echo "compare: ${names[$i]} printed '$got' where ${names[0]} printed '$expected'" >&2
      exit 1
    fi
  done
  args=()
  for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  echo "== $name${expected:+ (prints: $expected)}"
  hyperfine -N --warmup 2 --runs "$runs" --export-markdown "$out/$name.md" \
    --export-json "$out/$name.json" "${args[@]}" >/dev/null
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

# One line per row: medians in milliseconds, and the first kovra's median over
# each peer's.
echo "== summary (medians, ms; kovra / peer)"
python3 - "$out" "${programs[@]}" <<'PY'
import json, sys
out, rows = sys.argv[1], sys.argv[2:]
print("| work | kovra | kovra-before | lua 5.4 | luajit -joff | kovra / lua | kovra / luajit -joff |")
print("|---|---|---|---|---|---|---|")
for row in rows:
    results = json.load(open(f"{out}/{row}.json"))["results"]
    median = {}
    for r in results:
        kind = r["command"].split(":")[0]
        median.setdefault(kind, r["median"] * 1000)
    k = median.get("kovra")
    def cell(kind):
        return f"{median[kind]:.1f}" if kind in median else "—"
    def ratio(kind):
        return f"{k / median[kind]:.2f}" if kind in median else "—"
    print(f"| {row} | {cell('kovra')} | {cell('kovra-before')} | {cell('lua')} | "
          f"{cell('luajit-joff')} | {ratio('lua')} | {ratio('luajit-joff')} |")
PY

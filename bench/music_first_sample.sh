#!/usr/bin/env bash
# The time from music_play to the first rendered sample, as a whole run:
# Kovra runs a program that plays a MIDI file and ends once the first
# buffers are rendered into its captured output (start-up, the synthesiser
# module, the soundfont and the first three buffers), beside
# `fluidsynth -ni -F out.wav` on the same file and soundfont (start-up, the
# soundfont and the whole file rendered), in one hyperfine run.
# Needs `./setup.sh --bench` and a built tree (build/).
#   bench/music_first_sample.sh [MIDI]      default: examples/media/tune.mid
set -euo pipefail
cd "$(dirname "$0")/.."
midi=$(realpath "${1:-examples/media/tune.mid}")
soundfont=${KOVRA_SOUNDFONT:-/usr/share/sounds/sf2/default-GM.sf2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat >"$out/first.kvs" <<KVS
languages en
music tune = "$midi"
function main "First sample"
define main
  oparam
  body
    music_play tune
KVS
build/kovra build "$out/first.kvs" -o "$out/first.kvi"
hyperfine --warmup 2 --runs "${RUNS:-20}" -N \
  -n kovra "build/kovra run --headless --audio-out $out/kovra.wav $out/first.kvi" \
  -n fluidsynth "fluidsynth -ni -q -F $out/fluidsynth.wav $soundfont $midi"

#!/usr/bin/env bash
# MP3 decoding to PCM: Kovra (a file read as a sound, then sound_pcm, written
# as WAV) beside `mpg123 -w` on the same file, in one hyperfine run. The file
# is made from an MP3 of the media corpus: its frames repeated (without their
# tags) to about four minutes, so that decoding, not start-up, is measured.
# Needs `./setup.sh --bench` and a built tree (build/).
#   bench/sound_decode.sh [MP3]      default: the corpus's scratch-Slurp.mp3
set -euo pipefail
cd "$(dirname "$0")/.."
source=${1:-../shared/corpus/mp3/scratch-Slurp.mp3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$source" "$out/long.mp3" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
if data[:3] == b'ID3':  # an ID3 version 2 tag first
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    data = data[10 + size:]
if len(data) >= 128 and data[-128:-125] == b'TAG':  # an ID3 version 1 tag last
    data = data[:-128]
repeats = max(1, 4_000_000 // len(data))
open(sys.argv[2], 'wb').write(data * repeats)
PY
ls -l "$out/long.mp3" | awk '{print "input:", $5, "bytes"}'
build/bench/bench_sound_decode "$out/long.mp3" "$out/kovra.wav"
mpg123 -q -w "$out/mpg123.wav" "$out/long.mp3"
ls -l "$out/kovra.wav" "$out/mpg123.wav" | awk '{print "output:", $5, "bytes", $9}'
hyperfine --warmup 1 --runs "${RUNS:-10}" -N \
  -n kovra "build/bench/bench_sound_decode $out/long.mp3 $out/kovra.wav" \
  -n mpg123 "mpg123 -q -w $out/mpg123.wav $out/long.mp3"

#!/usr/bin/env bash
# Whole-process comparisons of picture work on the same files, side by side in
# one run (hyperfine, warm runs): the smooth resize of a 640 x 480 picture to
# 1280 x 960 and back against ImageMagick's Mitchell filter, and the read of a
# 1024 x 768 JPEG through the read file (with its error diffusion into the
# palette) against djpeg. Then the in-process figures, with the flood fill of
# the whole 1280 x 960 area beside a memset of its bytes.
# Needs `./setup.sh --bench` and a build (build/bench/bench_pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/bench/bench_pictures
corpus=../shared/corpus
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The same 640 x 480 palette picture for both: a corpus photograph read as
# the runtime reads it, written as an 8-bit bitmap.
"$tool" resize "$corpus/jpeg/pillow-iptc.jpg" 640 480 > "$out/picture.bmp"
"$tool" resize "$out/picture.bmp" 1280 960 > "$out/big.bmp"
convert "$corpus/jpeg/pillow-iptc.jpg" -resize '1024x768!' -quality 90 "$out/photo.jpg"

echo "== smooth resize 640 x 480 -> 1280 x 960"
hyperfine --warmup 2 --runs 15 -N \
  -n kovra "$tool resize $out/picture.bmp 1280 960" \
  -n imagemagick "convert $out/picture.bmp -filter Mitchell -resize 1280x960! $out/im-big.bmp"
echo "== smooth resize 1280 x 960 -> 640 x 480"
hyperfine --warmup 2 --runs 15 -N \
  -n kovra "$tool resize $out/big.bmp 640 480" \
  -n imagemagick "convert $out/big.bmp -filter Mitchell -resize 640x480! $out/im-small.bmp"
echo "== JPEG 1024 x 768"
hyperfine --warmup 2 --runs 15 -N \
  -n kovra "$tool jpeg $out/photo.jpg" \
  -n djpeg "djpeg -outfile /dev/null $out/photo.jpg"

echo "== in process"
KOVRA_BENCH_PICTURE="$out/picture.bmp" KOVRA_BENCH_JPEG="$out/photo.jpg" "$tool"

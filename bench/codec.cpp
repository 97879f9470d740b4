// Pixel codec against zlib (raw deflate, level 6, no checksum) on the same pixels,
// in MB/s of pixels. Three pictures:
//   flat_tile      a 32 x 32 tile of one colour
//   photo_640x480  a background: a smooth true-colour picture error-diffused to the palette
//   noise_tile     a 32 x 32 tile of random colour indexes 2..223
// After the runs, a table gives each picture's stream sizes and the codec's speed
// as a multiple of zlib's. zlib keeps the noise tile as a stored block, so its
// inflate there is a plain copy.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "graphics/codec.h"
#include "graphics/error_diffusion.h"
#include "graphics/palette.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pixels hold one byte per pixel, a palette index, row by row, so pixels.size() is width * height
// and serves below as both output size and byte count. The name ends each benchmark's name and
// starts the keys of stream_sizes, so it must differ from picture to picture.
struct Picture {
    std::string name;
    std::size_t width, height;
    Bytes pixels;
};

Picture flat_tile() {
    return {"flat_tile", 32, 32, Bytes(32 * 32, 57)};
}

Picture noise_tile() {
    // The fixed seed gives the same noise on every run, so stream sizes can be compared between
    // runs.
    std::mt19937 rng(2024);
    Bytes p(32 * 32);
    for (auto& b : p)
        b = static_cast<uint8_t>(2 + rng() % 222);
    return {"noise_tile", 32, 32, p};
}

// A smooth true-colour picture (gradients with a gentle wave over them),
// error-diffused to palette indexes by the palette's own conversion, as a
// photograph becomes a background.
Picture photo_background() {
    kv::ensure_palette_tables();
    const int w = 640, h = 480;
    std::vector<uint8_t> colours(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The wave stays within 0..1, which keeps every channel inside a byte: blue runs from
            // at least 40 to at most 40 + 150 + 60 = 250, green from 30 to 210, red from 200 down
            // to 80. Larger factors could wrap in the casts.
            const double wave = 0.5 + 0.5 * std::sin(x * 0.021 + y * 0.013);
            uint8_t* p = &colours[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(std::lround(40 + 150.0 * y / (h - 1) + 60 * wave));  // blue
            p[1] = static_cast<uint8_t>(std::lround(30 + 180.0 * x / (w - 1)));             // green
            p[2] = static_cast<uint8_t>(std::lround(200 - 120.0 * (x + y) / (w + h - 2)));  // red
        }
    }
    Bytes p(std::size_t(w) * h);
    // The stride w * 3 = 1920 bytes matches the unpadded rows filled above, and kBgr24 their blue,
    // green, red order.
    kv::true_colour_to_indexes(colours.data(), w, h, w * 3, kv::TrueColourLayout::kBgr24, p.data());
    return {"photo_640x480", 640, 480, p};
}

Bytes codec_stream(const Picture& pic) {
    Bytes out(kv::codec::encoded_size_bound(pic.pixels.size()));
    // The buffer starts at the worst-case size and is cut to the length that encode reports, so
    // size() is the true stream size from here on.
    out.resize(*kv::codec::encode(pic.pixels, pic.width, out));
    return out;
}

Bytes deflated(const Picture& pic) {
    z_stream z{};
    // Negative window bits ask zlib for raw deflate with a 32 KB window. The inflate side must be
    // set up with the same -15, or it would look for a header that isn't there.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound comes after the init because the bound depends on the stream's settings. With
    // that much room a single deflate call with Z_FINISH completes the stream.
    Bytes out(deflateBound(&z, pic.pixels.size()));
    z.next_in = const_cast<Bytef*>(pic.pixels.data());
    z.avail_in = static_cast<uInt>(pic.pixels.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Filled by the two decode benchmarks as they run and read by Summarise afterwards.
std::map<std::string, std::size_t> stream_sizes;  // "picture/codec" -> bytes

void codec_decode(benchmark::State& state, const Picture& pic) {
    // Encoding happens once, before the timed loop, so only decoding is measured.
    const Bytes stream = codec_stream(pic);
    Bytes out(pic.pixels.size());
    for (auto _ : state) {
        auto r = kv::codec::decode(stream, out, out.size(), pic.width);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
    // The check stands after the loop to keep the comparison out of the timing; it sees the pixels
    // of the last round.
    if (out != pic.pixels) state.SkipWithError("codec decode gave other pixels");
    // Counts pixel bytes, not stream bytes, so that codec and zlib speeds share one unit however
    // well each compresses. This also creates the bytes_per_second counter that SummaryReporter
    // reads.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pic.pixels.size()));
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
    stream_sizes[pic.name + "/codec"] = stream.size();
}

void codec_encode(benchmark::State& state, const Picture& pic) {
    Bytes out(kv::codec::encoded_size_bound(pic.pixels.size()));
    for (auto _ : state) {
        auto length = kv::codec::encode(pic.pixels, pic.width, out);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pic.pixels.size()));
}

void zlib_inflate(benchmark::State& state, const Picture& pic) {
    const Bytes stream = deflated(pic);
    Bytes out(pic.pixels.size());
    z_stream z{};
    inflateInit2(&z, -15);
    for (auto _ : state) {
        // A finished stream must be reset before it can inflate again. The reset keeps zlib's
        // allocated state, so the loop doesn't time setting it up; the pointers and counts below
        // were used up by the last round and are set anew.
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int rc = inflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    if (out != pic.pixels) state.SkipWithError("inflate gave other pixels");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pic.pixels.size()));
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
    stream_sizes[pic.name + "/zlib"] = stream.size();
}

void zlib_deflate(benchmark::State& state, const Picture& pic) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, pic.pixels.size()));
    for (auto _ : state) {
        // The reset keeps the level and window settings, so the size bound computed once above
        // holds for every round.
        deflateReset(&z);
        z.next_in = const_cast<Bytef*>(pic.pixels.data());
        z.avail_in = static_cast<uInt>(pic.pixels.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int rc = deflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&z);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pic.pixels.size()));
}

// Prints the usual console lines and keeps each run's MB/s for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single runs, or the means when runs are repeated.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // Other aggregates, such as the median and the deviation, are passed over. The key
            // below is run_name without the aggregate's suffix, so a mean lands under the same key
            // as a single run would.
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.error_occurred || !(single || mean)) continue;
            auto it = run.counters.find("bytes_per_second");
            // Speeds are decimal megabytes: 2.5e9 bytes per second is kept as 2500.
            if (it != run.counters.end()) speed_[run.run_name.str()] = it->second.value / 1e6;
        }
    }

    // Call after the runs, when both maps are filled. A size below 1 means the codec's stream is
    // smaller (300 B against 600 B prints 0.50x); a speed above 1 means the codec is faster.
    void Summarise(const std::vector<Picture>& pictures) {
        std::printf("\n%-14s %7s %8s %8s %8s %14s %14s\n", "picture", "pixels", "codec B", "zlib B",
                    "size", "decode/inflate", "encode/deflate");
        for (const Picture& pic : pictures) {
            const double sc = static_cast<double>(stream_sizes[pic.name + "/codec"]);
            const double sz = static_cast<double>(stream_sizes[pic.name + "/zlib"]);
            std::printf("%-14s %7zu %8.0f %8.0f %7.2fx %13.2fx %13.2fx\n", pic.name.c_str(),
                        pic.pixels.size(), sc, sz, sc / sz, ratio("decode", "inflate", pic),
                        ratio("encode", "deflate", pic));
        }
        std::printf("(size: codec stream / zlib stream; speeds: codec MB/s / zlib MB/s)\n");
    }

  private:
    // Rebuilds the names registered in main, such as "codec_decode/flat_tile" and
    // "zlib_inflate/flat_tile"; a change to either place must be made in both. A benchmark that
    // didn't run, say because of a filter, reads as speed 0, and a zlib speed of 0 gives 0 instead
    // of a division by zero.
    double ratio(const char* ours, const char* theirs, const Picture& pic) {
        const double a = speed_["codec_" + std::string(ours) + "/" + pic.name];
        const double b = speed_["zlib_" + std::string(theirs) + "/" + pic.name];
        return b > 0 ? a / b : 0;
    }
    std::map<std::string, double> speed_;
};

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<Picture> pictures = {flat_tile(), photo_background(), noise_tile()};
    for (const Picture& pic : pictures) {
        benchmark::RegisterBenchmark(("codec_decode/" + pic.name).c_str(), codec_decode, pic);
        benchmark::RegisterBenchmark(("zlib_inflate/" + pic.name).c_str(), zlib_inflate, pic);
        benchmark::RegisterBenchmark(("codec_encode/" + pic.name).c_str(), codec_encode, pic);
        benchmark::RegisterBenchmark(("zlib_deflate/" + pic.name).c_str(), zlib_deflate, pic);
    }
    // Initialize takes the flags it knows out of argv, so whatever remains is reported as
    // unrecognised and ends the program before any run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Summarise(pictures);
    benchmark::Shutdown();
    return 0;
}

// A driver for the fuzzing harnesses when they are not built with libFuzzer:
// it runs the harness on every seed file, then on pseudo-random mutations of
// the seeds (byte changes, truncations, repeated and inserted slices), the
// same ones every run. The test suite runs it briefly; long fuzzing runs use
// the libFuzzer build (see docs/fuzzing.md).
//
//   fuzz_NAME [--runs=N] SEED_FILE_OR_DIR...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

struct Random {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

void mutate(Bytes& b, Random& r) {
    static const uint8_t interesting[] = {0, 1, 0x7f, 0x80, 0xff, 0xfe, 0x10, 0x20};
    switch (r.below(6)) {
        case 0:  // a few random bytes
            for (size_t k = 1 + r.below(4); k > 0 && !b.empty(); --k)
                b[r.below(b.size())] = static_cast<uint8_t>(r.next());
            break;
        case 1:  // an interesting value, also over a whole 32-bit word
            if (b.size() >= 4) {
                size_t at = r.below(b.size() - 3);
                size_t width = r.below(2) ? 4 : 1;
                for (size_t i = 0; i < width; ++i)
                    b[at + i] = interesting[r.below(sizeof interesting)];
            }
            break;
        case 2:  // truncate
            b.resize(r.below(b.size() + 1));
            break;
        case 3: {  // repeat a slice
            if (b.empty()) break;
            size_t from = r.below(b.size()),
                   len = 1 + r.below(std::min<size_t>(64, b.size() - from));
            Bytes slice(b.begin() + from, b.begin() + from + len);
            b.insert(b.begin() + r.below(b.size() + 1), slice.begin(), slice.end());
            break;
        }
        case 4:  // insert random bytes
            for (size_t k = 1 + r.below(8); k > 0; --k)
                b.insert(b.begin() + r.below(b.size() + 1), static_cast<uint8_t>(r.next()));
            break;
        default:  // a small arithmetic change
            if (!b.empty()) b[r.below(b.size())] += static_cast<uint8_t>(1 + r.below(3));
    }
}

void add_seed(const std::filesystem::path& path, std::vector<Bytes>& seeds) {
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            add_seed(entry.path(), seeds);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 1000;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::strtol(argv[i] + 7, nullptr, 10);
        else
            add_seed(argv[i], seeds);
    }
    if (seeds.empty()) seeds.emplace_back();
    for (const Bytes& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    Random random;
    for (long run = 0; run < runs; ++run) {
        Bytes input = seeds[static_cast<size_t>(run) % seeds.size()];
        for (size_t k = 1 + random.below(3); k > 0; --k)
            mutate(input, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("fuzz: %zu seeds and %ld mutations ran\n", seeds.size(), runs);
    return 0;
}

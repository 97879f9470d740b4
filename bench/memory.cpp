// The memory manager against glibc malloc/free, in the patterns the runtime
// has, side by side in one run. Every pattern runs once per allocator; the
// table at the end gives manager time / glibc time (below 1: the manager is
// faster).
//   text_append/N     a text grown one byte at a time to N bytes by resize, then freed
//   records/N         N value records (40 bytes) allocated, then all freed
//   record_loop       one record allocated and freed, over and over
//   random_sizes/N    N live blocks of random sizes 1 ... 4096; each step frees a
//                     random one and allocates a new random size in its place
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "process/memory_manager.h"

namespace {

struct Manager {
    static void* allocate(std::size_t n) { return kv::memory::manager::allocate(n); }
    static void* resize(void* block, std::size_t n) {
        return kv::memory::manager::resize(block, n);
    }
    static void free(void* block) { kv::memory::manager::free(block); }
};

struct Glibc {
    static void* allocate(std::size_t n) { return std::malloc(n); }
    static void* resize(void* block, std::size_t n) { return std::realloc(block, n); }
    static void free(void* block) { std::free(block); }
};

template <class A>
void text_append(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        char* text = static_cast<char*>(A::allocate(1));
        text[0] = 'a';
        for (std::size_t n = 2; n <= length; ++n) {
            text = static_cast<char*>(A::resize(text, n));
            text[n - 1] = 'a';
        }
        benchmark::DoNotOptimize(text);
        A::free(text);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
}

template <class A>
void records(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<void*> live(count);
    for (auto _ : state) {
        for (void*& record : live) {
            record = A::allocate(40);
            static_cast<long*>(record)[0] = 1;
        }
        benchmark::ClobberMemory();
        for (void* record : live)
            A::free(record);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

template <class A>
void record_loop(benchmark::State& state) {
    for (auto _ : state) {
        void* record = A::allocate(40);
        static_cast<long*>(record)[0] = 1;
        benchmark::DoNotOptimize(record);
        A::free(record);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class A>
void random_sizes(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    // The same sequence of sizes and slots for both allocators.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size_of(1, 4096);
    std::uniform_int_distribution<std::size_t> slot_of(0, count - 1);
    constexpr std::size_t kSteps = 1 << 16;
    std::vector<std::size_t> sizes(kSteps), slots(kSteps);
    for (std::size_t i = 0; i < kSteps; ++i) {
        sizes[i] = size_of(random);
        slots[i] = slot_of(random);
    }
    std::vector<void*> live(count);
    for (std::size_t i = 0; i < count; ++i)
        live[i] = A::allocate(sizes[i]);
    std::size_t step = 0;
    for (auto _ : state) {
        void*& slot = live[slots[step]];
        A::free(slot);
        slot = A::allocate(sizes[step]);
        static_cast<char*>(slot)[0] = 1;
        step = (step + 1) & (kSteps - 1);
    }
    for (void* block : live)
        A::free(block);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(text_append<Manager>)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(text_append<Glibc>)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(records<Manager>)->Arg(100)->Arg(1000)->Arg(10000)->Arg(1000000);
BENCHMARK(records<Glibc>)->Arg(100)->Arg(1000)->Arg(10000)->Arg(1000000);
BENCHMARK(record_loop<Manager>);
BENCHMARK(record_loop<Glibc>);
BENCHMARK(random_sizes<Manager>)->Arg(100)->Arg(10000);
BENCHMARK(random_sizes<Glibc>)->Arg(100)->Arg(10000);

// Prints the usual table, then the manager / glibc ratio per pattern.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            for (const char* kind : {"<Manager>", "<Glibc>"}) {
                std::size_t at = name.find(kind);
                if (at == std::string::npos) continue;
                std::string pattern =
                    name.substr(0, at) + name.substr(at + std::string(kind).size());
                (kind[1] == 'M' ? manager_ : glibc_)[pattern] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %14s %14s %8s\n", "pattern", "manager (ns)", "glibc (ns)", "ratio");
        for (const auto& [pattern, manager] : manager_) {
            auto glibc = glibc_.find(pattern);
            if (glibc == glibc_.end()) continue;
            std::printf("%-24s %14.1f %14.1f %8.3f\n", pattern.c_str(), manager, glibc->second,
                        manager / glibc->second);
        }
    }

  private:
    std::map<std::string, double> manager_, glibc_;
};

}  // namespace

int main(int argc, char** argv) {
    kv::memory::manager::start();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Costs of the text value.
//   append_byte/N        builds a text of N bytes by appending one byte at a time
//                        (the records are reallocated to exactly the new size:
//                        the time per byte shows whether building stays linear)
//   assign_shared        assigning a text of 1000 bytes to another handle
//   format_number        number to text, a mix of magnitudes
//   parse_number         text to number, the same texts
//   ordered              locale order of two 20-byte texts that differ late
#include <benchmark/benchmark.h>

#include <vector>

#include "library/collation.h"
#include "library/number_text.h"
#include "library/text.h"

using namespace kv;

namespace {

void append_byte(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        TextHandle t;
        for (int32_t i = 0; i < n; ++i)
            t.append(static_cast<char>('a' + i % 26));
        benchmark::DoNotOptimize(t.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(append_byte)->RangeMultiplier(10)->Range(1000, 1000000);

void assign_shared(benchmark::State& state) {
    TextHandle source(std::string(1000, 'x'));
    TextHandle target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(assign_shared);

const std::vector<double>& sample_numbers() {
    static const std::vector<double> numbers = {
        0.1 + 0.2, 1.0 / 3, 123456789012345678.0, -0.25, 1e100, 1234.5, 42, 1.5e-300};
    return numbers;
}

void bm_format_number(benchmark::State& state) {
    char out[kNumberTextCapacity];
    for (auto _ : state)
        for (double v : sample_numbers())
            benchmark::DoNotOptimize(kv::format_number(v, '.', out));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sample_numbers().size()));
}
BENCHMARK(bm_format_number)->Name("format_number");

void bm_parse_number(benchmark::State& state) {
    std::vector<std::string> texts;
    for (double v : sample_numbers()) {
        char out[kNumberTextCapacity];
        texts.emplace_back(out, static_cast<std::size_t>(kv::format_number(v, '.', out)));
    }
    for (auto _ : state)
        for (const auto& t : texts)
            benchmark::DoNotOptimize(kv::parse_number(t));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(bm_parse_number)->Name("parse_number");

void bm_ordered(benchmark::State& state) {
    TextHandle a("The quick brown fox1"), b("The quick brown fox2");
    for (auto _ : state)
        benchmark::DoNotOptimize(text_ordered(a, b));
}
BENCHMARK(bm_ordered)->Name("ordered");

}  // namespace

BENCHMARK_MAIN();

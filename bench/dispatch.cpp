// Cost of dispatching execution items, in ns per item.
//   sequence_of_commands  a sequence of commands that each take a number constant
//   number_list           one list operation over number constants (as a sum runs)
//   nested_sequences      sequences of 10 members nested 6 deep, empty bodies at the leaves
#include <benchmark/benchmark.h>

#include <vector>

#include "core/exec.h"

using namespace kv;

namespace {

long double sink;

void op_take_number() {
    sink = run_number();
}

void op_number_list() {
    long double total = 0;
    for (int32_t n = self().data1; n >= 0; --n)
        total += run_number();
    sink = total;
}

// Sets every member head's skip to the end of its sequence.
void close_sequence(const std::vector<int32_t>& heads) {
    for (int32_t head : heads)
        set_skip(head, exec_count() - head);
}

void build_sequence_of_commands(int32_t members) {
    append(op_sequence, members - 1);
    std::vector<int32_t> heads;
    for (int32_t i = 0; i < members; ++i) {
        heads.push_back(append(op_take_number));
        append_number(i);
    }
    close_sequence(heads);
}

void build_number_list(int32_t members) {
    append(op_number_list, members - 1);
    for (int32_t i = 0; i < members; ++i)
        append_number(i);
}

void build_nested(int depth) {
    if (depth == 0) {
        append(op_nothing);
        return;
    }
    append(op_sequence, 9);
    std::vector<int32_t> heads;
    for (int i = 0; i < 10; ++i) {
        heads.push_back(exec_count());
        build_nested(depth - 1);
    }
    close_sequence(heads);
}

template <class Build>
void run_built(benchmark::State& state, Build build) {
    reset_exec();
    build();
    const int32_t items = exec_count();
    for (auto _ : state) {
        run().pc = run().items;
        run_command();
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * items,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    reset_exec();
}

void sequence_of_commands(benchmark::State& state) {
    run_built(state, [] { build_sequence_of_commands(1000000); });
}
void number_list(benchmark::State& state) {
    run_built(state, [] { build_number_list(1000000); });
}
void nested_sequences(benchmark::State& state) {
    run_built(state, [] { build_nested(6); });
}

}  // namespace

BENCHMARK(sequence_of_commands)->Unit(benchmark::kMillisecond);
BENCHMARK(number_list)->Unit(benchmark::kMillisecond);
BENCHMARK(nested_sequences)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

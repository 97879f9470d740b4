// Typed access of single bytes through the file state's window and pending
// buffer, beside the same access with one system call per byte (pread /
// pwrite), which is what the buffers save. Figures are bytes per second.
//   file_state_write_bytes / syscall_write_bytes   1 MiB written byte by byte
//   file_state_read_bytes  / syscall_read_bytes    1 MiB read byte by byte
//   file_state_read_words_backwards                unsigned words read from the end to the start
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/file_state.h"

using namespace kv;

namespace {

constexpr int kBytes = 1 << 20;

std::string bench_file() {
    static std::string path = [] {
        char name[] = "/tmp/kovra-bench-XXXXXX";
        int fd = mkstemp(name);
        std::vector<char> bytes(kBytes, 'x');
        if (fd >= 0 && write(fd, bytes.data(), bytes.size()) != kBytes) std::abort();
        close(fd);
        static std::string made = name;
        std::atexit([] { unlink(made.c_str()); });
        return made;
    }();
    return path;
}

void file_state_write_bytes(benchmark::State& s) {
    FileState files;
    for (auto _ : s) {
        files.set_write_name(bench_file());
        for (int i = 0; i < kBytes; ++i)
            files.write_byte(static_cast<uint8_t>(i));
        files.close_files();
    }
    s.SetBytesProcessed(s.iterations() * kBytes);
}

void syscall_write_bytes(benchmark::State& s) {
    for (auto _ : s) {
        int fd = open(bench_file().c_str(), O_WRONLY);
        for (int i = 0; i < kBytes; ++i) {
            uint8_t b = static_cast<uint8_t>(i);
            if (pwrite(fd, &b, 1, i) != 1) std::abort();
        }
        close(fd);
    }
    s.SetBytesProcessed(s.iterations() * kBytes);
}

void file_state_read_bytes(benchmark::State& s) {
    FileState files;
    unsigned sum = 0;
    for (auto _ : s) {
        files.set_read_name(bench_file());
        for (int i = 0; i < kBytes; ++i)
            sum += files.read_byte();
    }
    benchmark::DoNotOptimize(sum);
    s.SetBytesProcessed(s.iterations() * kBytes);
}

void syscall_read_bytes(benchmark::State& s) {
    unsigned sum = 0;
    for (auto _ : s) {
        int fd = open(bench_file().c_str(), O_RDONLY);
        for (int i = 0; i < kBytes; ++i) {
            uint8_t b;
            if (pread(fd, &b, 1, i) != 1) std::abort();
            sum += b;
        }
        close(fd);
    }
    benchmark::DoNotOptimize(sum);
    s.SetBytesProcessed(s.iterations() * kBytes);
}

void file_state_read_words_backwards(benchmark::State& s) {
    FileState files;
    double sum = 0;
    for (auto _ : s) {
        files.set_read_name(bench_file());
        for (int at = kBytes - 2; at >= 0; at -= 2) {
            files.set_read_offset(at);
            sum += files.read_number(NumberForm::unsigned_word);
        }
    }
    benchmark::DoNotOptimize(sum);
    s.SetBytesProcessed(s.iterations() * kBytes);
}

}  // namespace

BENCHMARK(file_state_write_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(syscall_write_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(file_state_read_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(syscall_read_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(file_state_read_words_backwards)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

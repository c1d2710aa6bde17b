// A paste of 100,000 item numbers is read on the window's thread before anything else
// runs there: its reading has to stay far below a second. Distinct numbers, the same
// number over and over, and links.
#include "ItemReferences.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSite{"127.0.0.1:8080"};

std::string Numbers(int count, bool distinct, bool links) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(100000000 + (distinct ? i : 7));
        text +=
            links ? "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=" + number : number;
        text += '\n';
    }
    return text;
}

void ReadPaste(benchmark::State& state, bool distinct, bool links) {
    const std::string text = Numbers(static_cast<int>(state.range(0)), distinct, links);
    for (auto _ : state) {
        ItemReferences found = FindItemReferences(text, kSite);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void DistinctNumbers(benchmark::State& state) {
    ReadPaste(state, true, false);
}
void OneNumberRepeated(benchmark::State& state) {
    ReadPaste(state, false, false);
}
void DistinctLinks(benchmark::State& state) {
    ReadPaste(state, true, true);
}

} // namespace

BENCHMARK(DistinctNumbers)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OneNumberRepeated)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DistinctLinks)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The built-in engine on a generated corpus (200 pages of about 25 KB, half GBK, with tables,
// style sheets and scripts) and on one large page: gumbo's parse alone against the whole page
// (sniff, decode, parse, style, rendered text), and the page's main content instead of its
// whole text. Prints MB/s of page bytes; the whole page should keep at least 60 % of the parse's
// speed, the main content at least 87 % of the whole page's (at most 15 % more time).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "PageMaker.h"
#include "engine/BuiltinEngine.h"
#include "platform/CodePage.h"

namespace quorvel {
namespace {

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> corpus = [] {
    PageMaker maker(2026);
    std::vector<std::string> pages;
    for (int i = 0; i < 200; ++i) pages.push_back(maker.Page(25000, i % 2 == 1));
    return pages;
  }();
  return corpus;
}

const std::string& LargePage() {
  static const std::string page = PageMaker(7).Page(8 << 20, false);
  return page;
}

std::size_t Bytes(const std::vector<std::string>& pages) {
  std::size_t n = 0;
  for (const std::string& p : pages) n += p.size();
  return n;
}

void ParseOnly(benchmark::State& state, const std::vector<std::string>& pages) {
  for (auto _ : state) {
    for (const std::string& page : pages) {
      GumboOptions options = kGumboDefaultOptions;
      options.max_errors = 0;
      GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
      benchmark::DoNotOptimize(output);
      gumbo_destroy_output(&options, output);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(pages)));
}

void WholePage(benchmark::State& state, const std::vector<std::string>& pages) {
  for (auto _ : state) {
    for (const std::string& page : pages) benchmark::DoNotOptimize(PageBodyText(page));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(pages)));
}

void MainContent(benchmark::State& state, const std::vector<std::string>& pages) {
  for (auto _ : state) {
    for (const std::string& page : pages) benchmark::DoNotOptimize(PageMainText(page));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(pages)));
}

void BM_CorpusParseOnly(benchmark::State& state) {
  ParseOnly(state, Corpus());
}
void BM_CorpusWholePage(benchmark::State& state) {
  WholePage(state, Corpus());
}
void BM_CorpusMainContent(benchmark::State& state) {
  MainContent(state, Corpus());
}
void BM_LargeParseOnly(benchmark::State& state) {
  ParseOnly(state, {LargePage()});
}
void BM_LargeWholePage(benchmark::State& state) {
  WholePage(state, {LargePage()});
}

BENCHMARK(BM_CorpusParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusMainContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeWholePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();

// The built-in engine on generated pages: gumbo's parse alone against the whole page (sniff,
// decode, parse, style, rendered text). Prints MB/s of page bytes.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/BuiltinEngine.h"
#include "platform/CodePage.h"

namespace quorvel {
namespace {

// A page of about 25 KB shaped like a saved portal page: a menu, a table, paragraphs, a script
// and a style sheet; Chinese text, in GBK when gbk is set.
std::string MakePage(bool gbk) {
  const std::string chinese =
      "\xE4\xB8\xAD\xE6\x96\x87\xE7\xBD\x91\xE9\xA1\xB5\xE5\x86\x85\xE5\xAE\xB9";
  std::string page = std::string("<!DOCTYPE html><html><head><meta charset=") +
                     (gbk ? "gb2312" : "utf-8") +
                     "><title>t</title><style>.menu{display:none} td{padding:2px}</style>"
                     "<script>var a = [1,2,3]; function f(x){return x<2;}</script></head><body>";
  page += "<ul class=menu>";
  for (int i = 0; i < 20; ++i)
    page += "<li><a href='/x" + std::to_string(i) + "'>" + chinese + "</a></li>";
  page += "</ul><table>";
  for (int r = 0; r < 40; ++r) {
    page += "<tr>";
    for (int c = 0; c < 5; ++c)
      page += "<td><span>" + chinese + " " + std::to_string(r * c) + "</span></td>";
    page += "</tr>\n";
  }
  page += "</table>";
  while (page.size() < 25000) {
    page += "<p>" + chinese + " <b>bold</b> text &amp; more " + chinese + "<br>line two</p>\n";
  }
  page += "</body></html>";
  return gbk ? CodePage::Gb18030().FromUtf8(page) : page;
}

void BM_GumboParseOnly(benchmark::State& state) {
  const std::string page = MakePage(false);
  for (auto _ : state) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&options, output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboParseOnly);

void BM_WholePage(benchmark::State& state) {
  const std::string page = MakePage(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(PageBodyText(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.SetLabel(state.range(0) != 0 ? "GBK" : "UTF-8");
}
BENCHMARK(BM_WholePage)->Arg(0)->Arg(1);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();

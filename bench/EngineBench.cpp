// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The built-in engine on a generated corpus (200 pages of about 25 KB, half GBK, with tables,
// style sheets and scripts) and on one large page: gumbo's parse alone against the whole page
// (sniff, decode, parse, style, rendered text), and the page's main content instead of its
// whole text. Prints MB/s of page bytes; the whole page should keep at least 60 % of the parse's
// speed, the main content at least 87 % of the whole page's (at most 15 % more time).
// The large page saved in UTF-8 under a gb2312 declaration, which the check for UTF-8 text
// reads whole before the page is read as UTF-8: the whole page against the same page declared
// UTF-8, which skips the check, and the check alone.
// A table of 60,000 rows with a structural pseudo-class on its rows against the same table
// without it: the rule should cost at most half again the time of the page without it.
// The large page saved by a browser as a web archive (quoted-printable, as Chromium writes pages,
// beside an image of 8 MB in base64): the archive read alone, and its page's text, against the
// page's text from its file. MB/s are of the archive's bytes.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "PageMaker.h"
#include "content/MainContent.h"
#include "engine/BuiltinEngine.h"
#include "engine/Sniff.h"
#include "engine/WebArchive.h"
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

const std::string& LargeMisdeclaredPage() {
  static const std::string page = [] {
    std::string p = LargePage();
    p.replace(p.find("charset=utf-8"), 13, "charset=gb2312");
    return p;
  }();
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
void BM_LargeMisdeclaredWholePage(benchmark::State& state) {
  WholePage(state, {LargeMisdeclaredPage()});
}
void BM_LargeUtf8TextCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(IsUtf8Text(LargeMisdeclaredPage()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeMisdeclaredPage().size()));
}

// A page with one table of 60,000 rows, white space between them as saved pages have it, and a
// style sheet of one rule (none when rule is empty).
std::string LongTable(std::string_view rule) {
  PageMaker maker(60000);
  std::string page = "<!DOCTYPE html><html><head><meta charset=utf-8><style>" + std::string(rule) +
                     "</style></head><body><table>\n";
  for (int r = 0; r < 60000; ++r) {
    page += "<tr class=r><td>" + std::to_string(r) + "</td><td>" + maker.Words(3) + "</td></tr>\n";
  }
  page += "</table></body></html>";
  return page;
}

// RFC 2045 quoted-printable as Chromium writes it: lines of 76 characters at most, every byte
// outside printable ASCII and every '=' escaped.
std::string QuotedPrintable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t column = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    std::string piece = (b < 32 || b > 126 || c == '=')
                            ? std::string{'=', kHex[b >> 4], kHex[b & 15]}
                            : std::string(1, c);
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

const std::string& LargeArchive() {
  static const std::string archive = [] {
    std::string image(8 << 20, '\0');
    std::mt19937 random(8);
    for (char& c : image) c = static_cast<char>(random());
    static constexpr char kBase64[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (std::size_t i = 0; i + 3 <= image.size(); i += 3) {
      const auto b = [&](std::size_t k) { return static_cast<unsigned char>(image[i + k]); };
      const unsigned n = b(0) << 16 | b(1) << 8 | b(2);
      for (int shift = 18; shift >= 0; shift -= 6) base64 += kBase64[(n >> shift) & 63];
      if (i % 57 == 54) base64 += "\r\n";
    }
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
           "\tboundary=\"----MultipartBoundary--bench----\"\r\n\r\n"
           "------MultipartBoundary--bench----\r\nContent-Type: text/html\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "Content-Location: file:///bench/large.html\r\n\r\n" +
           QuotedPrintable(LargePage()) +
           "\r\n------MultipartBoundary--bench----\r\nContent-Type: image/png\r\n"
           "Content-Transfer-Encoding: base64\r\nContent-Location: file:///bench/photo.png\r\n"
           "\r\n" +
           base64 + "\r\n------MultipartBoundary--bench------\r\n";
  }();
  return archive;
}

void BM_LargeArchiveRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WebArchive(LargeArchive()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeArchive().size()));
}

void BM_LargeArchiveWholePage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ArchiveBodyText(WebArchive(LargeArchive())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeArchive().size()));
}

void BM_LongTable(benchmark::State& state, std::string_view rule) {
  const std::string page = LongTable(rule);
  WholePage(state, {page});
}

BENCHMARK(BM_CorpusParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusMainContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeMisdeclaredWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeUtf8TextCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeArchiveRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeArchiveWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, NoRule, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, NthChild, "tr:nth-child(even){color:#666}")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, NthLastChild, "tr:nth-last-child(3n+1){color:#666}")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, NthOfType, "tr:nth-of-type(odd){color:#666}")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, LastOfType, "tr:last-of-type{color:#666}")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, OnlyChild, "tr:only-child{color:#666}")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTable, NthChildOfClass, "tr:nth-child(even of .r){color:#666}")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();

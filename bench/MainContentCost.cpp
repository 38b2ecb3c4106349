// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// What the main content costs on each page of a folder, with the built-in engine in this one
// process (no workers, no files written): the time of the page's main content (PageMainText)
// against that of its whole text (PageBodyText), each the fastest of REPEAT runs (default 9),
// with the page's linked style sheets read as a worker reads them.
//   quorvel_maincontentcost FOLDER [REPEAT]
// Prints every page, the costliest first, then the worst ratio, the pages over twice their
// whole text's time, and the ratio of the summed times.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/MainContent.h"
#include "engine/BuiltinEngine.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace {

using quorvel::FileSystem;

struct PageCost {
  std::string name;
  std::size_t bytes = 0;
  double bodySeconds = 0;
  double mainSeconds = 0;
  double Ratio() const { return bodySeconds > 0 ? mainSeconds / bodySeconds : 0; }
};

double SecondsOf(const std::function<std::optional<std::string>()>& read) {
  const auto start = std::chrono::steady_clock::now();
  const std::optional<std::string> text = read();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of repeat runs of each, taken in turns, so that the load of a shared machine falls
// on both alike: the slower runs measure the others.
void Time(PageCost& cost, int repeat, const std::string& bytes, const quorvel::SheetFiles& files) {
  for (int i = 0; i < repeat; ++i) {
    const double body = SecondsOf([&] { return quorvel::PageBodyText(bytes, &files); });
    const double main = SecondsOf([&] { return quorvel::PageMainText(bytes, &files); });
    cost.bodySeconds = i == 0 ? body : std::min(cost.bodySeconds, body);
    cost.mainSeconds = i == 0 ? main : std::min(cost.mainSeconds, main);
  }
}

std::vector<std::string> PageNames(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  for (const FileSystem::Entry& entry : fs.List(folder).entries) {
    const std::string& n = entry.name;
    const bool page = (n.size() > 4 && n.compare(n.size() - 4, 4, ".htm") == 0) ||
                      (n.size() > 5 && n.compare(n.size() - 5, 5, ".html") == 0);
    if (entry.kind == FileSystem::EntryKind::File && page) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FOLDER [REPEAT]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int repeat = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
  FileSystem& fs = quorvel::RealFileSystem();
  const quorvel::CodePage& cp = quorvel::CodePage::Ansi();
  std::vector<PageCost> costs;
  for (const std::string& name : PageNames(fs, folder)) {
    const std::string path = folder + "/" + name;
    try {
      const std::string bytes = quorvel::ReadPageFile(fs, path);
      const quorvel::SheetFiles files{fs, cp, cp.ToUtf8(path)};
      PageCost cost{name, bytes.size()};
      Time(cost, repeat, bytes, files);
      costs.push_back(cost);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    }
  }
  if (costs.empty()) {
    std::fprintf(stderr, "%s: no pages in %s\n", argv[0], folder.c_str());
    return 1;
  }
  std::sort(costs.begin(), costs.end(),
            [](const PageCost& a, const PageCost& b) { return a.Ratio() > b.Ratio(); });
  std::printf("%-72s %9s %9s %9s %6s\n", "page", "KB", "body ms", "main ms", "ratio");
  double body = 0, main = 0;
  int overTwice = 0;
  for (const PageCost& c : costs) {
    std::printf("%-72s %9.1f %9.2f %9.2f %6.2f\n", c.name.c_str(), c.bytes / 1000.0,
                c.bodySeconds * 1000, c.mainSeconds * 1000, c.Ratio());
    body += c.bodySeconds;
    main += c.mainSeconds;
    overTwice += c.Ratio() > 2;
  }
  const double median = costs[costs.size() / 2].Ratio();
  std::printf("\n%zu pages, fastest of %d runs each: whole text %.1f ms, main content %.1f ms\n",
              costs.size(), repeat, body * 1000, main * 1000);
  std::printf("main content / whole text: summed %.2f, median page %.2f, worst page %.2f (%s)\n",
              main / body, median, costs.front().Ratio(), costs.front().name.c_str());
  std::printf("pages over 2x: %d\n", overTwice);
  return 0;
}

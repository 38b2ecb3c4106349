// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The window's run against `quorvel convert` on one tree, with the same worker processes:
//   quorvel_windowbench QUORVEL TREE [RUNS]
// Prints, for the fastest of RUNS runs of each (default 3), the seconds and the share of one
// core that the program's own process used (its workers not counted): the window's wait for
// the workers must sleep, not compete with them for the processor. Then the same for a tree
// of slow pages, where the window does little but wait.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/PageWorkerProgram.h"
#include "gui/MainWindow.h"
#include "gui/WindowTexts.h"
#include "platform/Path.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);  // this process only, not its workers
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
  double seconds = 1e9;
  double cpu = 0;  // of the program's own process
  double Share() const { return 100 * cpu / seconds; }
};

// CPU seconds of a running process alone, from /proc (its children are not counted).
double ProcessCpu(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Timing Convert(const std::string& quorvel, const std::string& tree) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(quorvel.c_str(), quorvel.c_str(), "convert", tree.c_str(), "--jobs",
          std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(), nullptr);
    _exit(127);
  }
  // Its last reading before it ends, looked at every 10 ms.
  Timing timing;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    timing.cpu = ProcessCpu(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  timing.seconds = Since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quorvel convert failed\n");
    std::exit(1);
  }
  return timing;
}

Timing WindowRun(quorvel::MainWindow& form, const std::string& tree) {
  form.edtHtmlDir->setText(QString::fromStdString(tree));
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  form.btnStartSwith->click();
  Timing timing{Since(start), CpuSeconds() - cpu};
  if (form.lblPercent->text() !=
      quorvel::texts::StatusText({quorvel::RunStatus::Kind::Done, 100})) {
    std::fprintf(stderr, "the window's run did not end: %s\n",
                 form.lblPercent->text().toStdString().c_str());
    std::exit(1);
  }
  return timing;
}

// The text files that a run left in tree.
void RemoveTexts(const std::string& tree) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(tree)) {
    if (e.is_regular_file() && e.path().extension() == ".txt") std::filesystem::remove(e.path());
  }
}

// Pages that take the page reader a while each (unclosed formatting elements, which the
// parser handles in quadratic time), so that the window mostly waits.
std::string SlowTree() {
  const std::string tree = "/tmp/quorvel-windowbench-slow-" + std::to_string(getpid());
  std::string page = "<body>";
  for (int i = 0; i < 500; ++i) page += "<p><font a" + std::to_string(i) + "=x>x";
  mkdir(tree.c_str(), 0755);
  mkdir((tree + "/f").c_str(), 0755);
  for (int i = 0; i < 16; ++i) {
    std::ofstream(tree + "/f/p" + std::to_string(i) + ".html") << page;
  }
  return tree;
}

void Report(const char* title, const Timing& convert, const Timing& window) {
  std::printf("%s\n", title);
  std::printf("  quorvel convert   %7.2f s, its own process %5.1f%% of a core\n", convert.seconds,
              convert.Share());
  std::printf(
      "  the window's run  %7.2f s, its own process %5.1f%% of a core; %.2fx convert's time\n",
      window.seconds, window.Share(), window.seconds / convert.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s QUORVEL TREE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string quorvel = argv[1];
  const std::string tree = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // The workers the program gives its window: its worker program where there is one beside it.
  const std::string worker = quorvel::FindPageWorkerProgram(
      quorvel::path::Canonical(std::filesystem::path(quorvel).parent_path().string()), {}, {});
  const std::string config = "/tmp/quorvel-windowbench-" + std::to_string(getpid()) + ".ini";
  quorvel::MainWindow form(quorvel::MainWindow::Environment{
      .config = quorvel::ConfigLocation{quorvel::RealFileSystem(), [config] { return config; },
                                        quorvel::CodePage::Ansi()},
      .requestQuit = [] {},
      .openUrl = [](const QUrl&) { return false; },
      .workerProgram = worker.empty() ? quorvel : worker,
  });
  form.show();
  form.chk1->setChecked(true);
  QApplication::processEvents();

  const auto best = [&](const std::string& folder, Timing& convert, Timing& window) {
    for (int i = 0; i < runs; ++i) {
      // Alternated, so that both meet the machine in the same state, and each writes its text
      // files where none are: replacing a file costs more than making one.
      RemoveTexts(folder);
      if (const Timing t = Convert(quorvel, folder); t.seconds < convert.seconds) convert = t;
      RemoveTexts(folder);
      if (const Timing t = WindowRun(form, folder); t.seconds < window.seconds) window = t;
    }
  };
  Timing convert, window;
  best(tree, convert, window);
  const std::string slow = SlowTree();
  Timing slowConvert, slowWindow;
  best(slow, slowConvert, slowWindow);
  std::filesystem::remove_all(slow);
  unlink(config.c_str());
  Report(tree.c_str(), convert, window);
  Report("16 slow pages (the window mostly waits)", slowConvert, slowWindow);
  return 0;
}

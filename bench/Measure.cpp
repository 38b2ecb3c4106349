// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Runs a command and reports its wall time, the peak of the summed resident memory of it and
// all its descendants (the converter's worker processes included), sampled every 20 ms, and
// the CPU seconds of its own process and of the children it reaped (the workers).
//   quorvel_measure CMD [ARGS...]
//     ->   "<seconds> <peak MiB> <own CPU seconds> <children's CPU seconds>" on standard output

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// From statm, the cheapest of a process's memory files: the sampling must take little of the
// processor that the run it measures uses, all of it with all cores at work.
long ResidentKb(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident kilobytes of pid and its descendants, found through each task's children list, so
// that sampling costs little beside what it measures.
long TreeResidentKb(pid_t root) {
  long total = 0;
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    total += ResidentKb(pid);
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) continue;
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream children(tasks + "/" + e->d_name + "/children");
      pid_t child;
      while (children >> child) todo.push_back(child);
    }
    closedir(dir);
  }
  return total;
}

// The CPU seconds of a process that has ended but is not reaped yet, its own and its reaped
// children's, from /proc/PID/stat (utime, stime, cutime, cstime).
std::pair<double, double> CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's name, which may hold spaces, in parentheses.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::vector<std::string> field;
  for (std::string f; fields >> f;) field.push_back(f);
  if (field.size() < 15) return {0, 0};
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  // Counted from the state, field 3 of the whole line.
  const double own = (std::stod(field[11]) + std::stod(field[12])) / tick;
  const double children = (std::stod(field[13]) + std::stod(field[14])) / tick;
  return {own, children};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CMD [ARGS...]\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  long peak = 0;
  siginfo_t ended{};
  // Waited for without reaping, so that its CPU times can still be read.
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == 0) {
    peak = std::max(peak, TreeResidentKb(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto [own, children] = CpuSeconds(child);
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("%.3f %.1f %.2f %.2f\n", seconds, peak / 1024.0, own, children);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs a command and reports its wall time and the peak of the summed resident memory of it
// and all its descendants (the converter's worker processes included), sampled every 5 ms.
//   quorvel_measure CMD [ARGS...]   ->   "<seconds> <peak MiB>" on standard output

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

namespace {

// Resident kilobytes of pid and its descendants.
long TreeResidentKb(pid_t root) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, long> rss;
  DIR* proc = opendir("/proc");
  while (const dirent* e = readdir(proc)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream status(std::string("/proc/") + e->d_name + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) == 0) parents[pid] = std::atoi(line.c_str() + 5);
      if (line.rfind("VmRSS:", 0) == 0) rss[pid] = std::atol(line.c_str() + 6);
    }
  }
  closedir(proc);
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      if (tree.count(parent) && !tree.count(pid)) grew = tree.insert(pid).second;
    }
  }
  long total = 0;
  for (const pid_t pid : tree) total += rss.count(pid) ? rss[pid] : 0;
  return total;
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
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    peak = std::max(peak, TreeResidentKb(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %.1f\n", seconds, peak / 1024.0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

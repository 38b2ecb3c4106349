// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/RemoveOnSignal.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <mutex>
#include <vector>

namespace quorvel {
namespace {

// One held name. The handler may run on any thread while another changes the name: the
// version is odd during a change, and a name read across one is not used.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<unsigned> version{0};
  std::atomic<char> name[PATH_MAX];
};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<char>::is_always_lock_free,
              "a signal handler may use only atomics that need no lock");

Slot gSlots[64];

// The descriptor of the line left open, -1 when none is.
std::atomic<int> gOpenLine{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The signals whose default action ends the program and that a handler can catch: those of
// POSIX and Linux, then the real-time ones.
std::vector<int> EndingSignals() {
  std::vector<int> all = {
      SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
      SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
  };
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
  return all;
}

const sigset_t& EndingSignalSet() {
  static const sigset_t set = [] {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : EndingSignals()) sigaddset(&ending, signal);
    return ending;
  }();
  return set;
}

void RemoveHeldNamesAndEnd(int signal) {
  if (const int fd = gOpenLine.exchange(-1); fd >= 0) {
    const ssize_t written = write(fd, "\n", 1);
    static_cast<void>(written);  // a terminal gone (SIGHUP) takes no newline, and needs none
  }
  for (Slot& slot : gSlots) {
    const unsigned before = slot.version.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    char name[PATH_MAX];
    std::size_t n = 0;
    while (n + 1 < sizeof name && (name[n] = slot.name[n].load(std::memory_order_relaxed)) != 0)
      ++n;
    name[n] = '\0';
    std::atomic_thread_fence(std::memory_order_acquire);
    if (n > 0 && slot.version.load(std::memory_order_relaxed) == before) unlink(name);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);  // ends the program once the handler returns
}

// Signals that the program ignores, or that others handle (a sanitizer's), stay as they are.
void InstallHandlers() {
  for (const int signal : EndingSignals()) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RemoveHeldNamesAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

void InstallHandlersOnce() {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
}

void Store(Slot& slot, const std::string& path) {
  slot.version.fetch_add(1, std::memory_order_acq_rel);
  std::atomic_thread_fence(std::memory_order_release);
  // A name too long for the system has no file to remove.
  const std::size_t n = path.size() < PATH_MAX ? path.size() : 0;
  for (std::size_t i = 0; i < n; ++i) slot.name[i].store(path[i], std::memory_order_relaxed);
  slot.name[n].store('\0', std::memory_order_relaxed);
  slot.version.fetch_add(1, std::memory_order_release);
}

}  // namespace

void RemoveOnSignal::Hold(const std::string& path) {
  InstallHandlersOnce();
  if (slot_ < 0) {
    for (int i = 0; i < static_cast<int>(std::size(gSlots)) && slot_ < 0; ++i) {
      bool free = false;
      if (gSlots[i].taken.compare_exchange_strong(free, true, std::memory_order_acquire)) slot_ = i;
    }
    if (slot_ < 0) return;
  }
  Store(gSlots[slot_], path);
}

void RemoveOnSignal::Release() {
  if (slot_ < 0) return;
  Store(gSlots[slot_], {});
  gSlots[slot_].taken.store(false, std::memory_order_release);
  slot_ = -1;
}

void EndLineOnSignal::Opened(int fd) {
  InstallHandlersOnce();
  gOpenLine.store(fd);
}

void EndLineOnSignal::Ended() {
  gOpenLine.store(-1);
}

EndingSignalsHeld::EndingSignalsHeld() {
  pthread_sigmask(SIG_BLOCK, &EndingSignalSet(), &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace quorvel

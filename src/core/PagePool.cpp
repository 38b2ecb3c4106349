// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PagePool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "content/MainContent.h"
#include "core/PageReader.h"
#include "engine/BuiltinEngine.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Sanitizers.h"

namespace quorvel {
namespace {

// The protocol: a request is a 4-byte length and a path; an answer is a kind byte, a 4-byte
// length and the text. An answer of kind kOutOfMemory ends the worker.
constexpr std::uint8_t kText = 0;
constexpr std::uint8_t kNoBody = 1;
constexpr std::uint8_t kError = 2;
constexpr std::uint8_t kOutOfMemory = 3;

constexpr std::size_t kAnswerHeader = 5;

// One write a frame: the parent wakes once for it and finds it whole.
bool WriteFrame(int fd, std::uint8_t kind, std::string_view payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  char header[kAnswerHeader];
  header[0] = static_cast<char>(kind);
  std::memcpy(header + 1, &length, 4);
  // Header and text gathered by the kernel: the text is not copied into a frame of its own.
  iovec parts[2] = {{header, kAnswerHeader}, {const_cast<char*>(payload.data()), payload.size()}};
  std::size_t part = 0;
  while (part < 2) {
    const ssize_t n = writev(fd, parts + part, static_cast<int>(2 - part));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write cut short by a full pipe goes on where it stopped.
    auto written = static_cast<std::size_t>(n);
    while (part < 2 && written >= parts[part].iov_len) written -= parts[part++].iov_len;
    if (part < 2) {
      parts[part].iov_base = static_cast<char*>(parts[part].iov_base) + written;
      parts[part].iov_len -= written;
    }
  }
  return true;
}

// The worker's requests, read through a buffer: the paths sent ahead come in one read.
class RequestReader {
 public:
  // The next request's path; nothing at the end of the input.
  std::optional<std::string> Next() {
    std::uint32_t length = 0;
    if (!Take(&length, 4)) return std::nullopt;
    std::string path(length, '\0');
    if (!Take(path.data(), length)) return std::nullopt;
    return path;
  }

 private:
  bool Take(void* into, std::size_t size) {
    auto* out = static_cast<char*>(into);
    while (size > 0) {
      if (begin_ == end_) {
        const ssize_t n = read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
      }
      const std::size_t part = std::min(size, end_ - begin_);
      std::memcpy(out, buffer_ + begin_, part);
      begin_ += part;
      out += part;
      size -= part;
    }
    return true;
  }

  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// The worker's answer when memory runs out inside the parser, where nothing can be thrown.
void OutOfMemory() {
  WriteFrame(STDOUT_FILENO, kOutOfMemory, {});
  _exit(3);
}

// Pages read ahead of the run: far enough that the other workers go on while one is held by a
// slow page (which holds the run at its turn, up to its limit), within a bound on the texts kept.
constexpr int kReadAheadPerWorker = 64;
constexpr std::size_t kHeldTextBytes = std::size_t{64} << 20;

// What one read of a worker's answers takes at most: a few answers of common pages. The pipe
// itself holds up to kAnswerPipe, so that a worker does not wait for the run to take a long
// text before it reads its next page.
constexpr std::size_t kReceiveBuffer = std::size_t{1} << 16;
constexpr int kAnswerPipe = 1 << 20;

// The worker's arguments: its memory limit, then its choices in this order.
constexpr const char* kPageWorker = "--page-worker";
constexpr const char* kMainContentWorker = "main-content";
constexpr const char* kNoLinkedSheetsWorker = "no-linked-style-sheets";
constexpr const char* kNoScriptingWorker = "no-scripting";
constexpr std::string_view kInputEncodingWorker = "input-encoding=";

// The encoding a worker's last argument names, if it is that choice.
std::optional<EncodingName> InputEncodingChoice(const std::string& arg) {
  if (!arg.starts_with(kInputEncodingWorker)) return std::nullopt;
  return GetEncoding(std::string_view(arg).substr(kInputEncodingWorker.size()));
}

}  // namespace

bool IsPageWorkerCall(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[0] != kPageWorker) return false;
  std::size_t next = 2;
  for (const char* choice : {kMainContentWorker, kNoLinkedSheetsWorker, kNoScriptingWorker}) {
    if (next < args.size() && args[next] == choice) ++next;
  }
  if (next < args.size() && InputEncodingChoice(args[next])) ++next;
  return next == args.size();
}

int RunPageWorker(const std::vector<std::string>& args) {
  // Started by its image in /proc, the process would be listed as "exe" or a descriptor's
  // number: it takes its file's name.
  const std::string file = path::ExecutablePath();
  prctl(PR_SET_NAME, file.substr(file.rfind('/') + 1).c_str());
  const auto has = [&](const char* choice) {
    return std::find(args.begin() + 2, args.end(), choice) != args.end();
  };
  const std::optional<EncodingName> encoding = InputEncodingChoice(args.back());
  return RunPageWorker(std::strtoull(args[1].c_str(), nullptr, 10), has(kMainContentWorker),
                       !has(kNoLinkedSheetsWorker), !has(kNoScriptingWorker),
                       encoding.value_or(EncodingName()));
}

int RunPageWorker(std::uint64_t memoryLimit, bool mainContent, bool linkedStyleSheets,
                  bool scripting, std::string_view inputEncoding) {
#if QUORVEL_ADDRESS_SANITIZER
  // AddressSanitizer reserves terabytes of address space: a limit on it would stop every
  // worker at its start. Sanitizer builds run without the memory limit.
  memoryLimit = 0;
#endif
  if (memoryLimit > 0) {
    const rlimit limit{memoryLimit, memoryLimit};
    setrlimit(RLIMIT_AS, &limit);
  }
  SetOutOfMemoryHandler(&OutOfMemory);
#if defined(__GLIBC__)
  // A page's memory is freed at its end and wanted again by the next page: kept by the
  // allocator, not handed back to the system to be faulted in again page after page (twice
  // the faults with main content's counts).
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  const CodePage& cp = CodePage::Ansi();
  FileSystem& fs = RealFileSystem();
  RequestReader requests;
  for (;;) {
    const std::optional<std::string> request = requests.Next();
    if (!request) return 0;
    const std::string& path = *request;
    std::uint8_t kind;
    std::string payload;
    try {
      const SheetFiles files{fs, cp, cp.ToUtf8(path)};
      const SheetFiles* sheets = linkedStyleSheets ? &files : nullptr;
      const std::string bytes = ReadPageFile(fs, path);
      std::optional<std::string> text;
      if (IsWebArchive(bytes)) {
        // Known by its bytes, whatever its name: the page spooled from standard input has none.
        const WebArchive archive = ReadWebArchive(bytes, path);
        text = mainContent ? ShownMainText(ArchiveShownPages(archive, scripting, inputEncoding))
                           : ArchiveBodyText(archive, scripting, inputEncoding);
      } else {
        text = mainContent ? PageMainText(bytes, sheets, scripting, inputEncoding)
                           : PageBodyText(bytes, sheets, scripting, inputEncoding);
      }
      kind = text ? kText : kNoBody;
      if (text) payload = std::move(*text);
    } catch (const std::bad_alloc&) {
      OutOfMemory();
    } catch (const std::exception& e) {
      kind = kError;
      payload = e.what();
    }
    if (!WriteFrame(STDOUT_FILENO, kind, payload)) return 0;
  }
}

std::optional<std::uint64_t> PageWorkerMappedMiB(const std::string& executable) {
  try {
    ChildProcess worker(executable, {kPageWorker, "0"});
    // Its answer to a page of no name (an error) comes once it has loaded all it reads with.
    const std::uint32_t none = 0;
    char header[5];
    std::uint32_t length = 0;
    if (!WriteAll(worker.input(), &none, 4) || !ReadAll(worker.output(), header, 5)) {
      return std::nullopt;
    }
    std::memcpy(&length, header + 1, 4);
    std::string answer(length, '\0');
    if (!ReadAll(worker.output(), answer.data(), length)) return std::nullopt;
    std::ifstream statm("/proc/" + std::to_string(worker.pid()) + "/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) return std::nullopt;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) >> 20;
  } catch (const Error&) {
    return std::nullopt;
  }
}

PagePool::PagePool(Options options, CodePage cp)
    : options_(std::move(options)), cp_(std::move(cp)) {
  options_.jobs = std::max(1, options_.jobs);
  if (options_.readAhead <= 0) options_.readAhead = kReadAheadPerWorker * options_.jobs;
  workers_.resize(static_cast<std::size_t>(options_.jobs));
}

PagePool::~PagePool() = default;

void PagePool::Stop(Worker& worker) {
  worker.process.reset();
  worker.pending.clear();
  worker.received.clear();
}

// A slot is empty until a page needs its worker, so that a start that fails (no descriptors
// or processes left) is that page's error and the next page tries again.
std::optional<std::string> PagePool::Start(Worker& worker) const {
  try {
    std::vector<std::string> args{kPageWorker, std::to_string(options_.memoryLimit)};
    if (options_.mainContent) args.push_back(kMainContentWorker);
    if (!options_.linkedStyleSheets) args.push_back(kNoLinkedSheetsWorker);
    if (!options_.scripting) args.push_back(kNoScriptingWorker);
    if (!options_.inputEncoding.empty()) {
      args.push_back(std::string(kInputEncodingWorker) + options_.inputEncoding);
    }
    worker.process = std::make_unique<ChildProcess>(options_.executable, std::move(args));
    worker.answered = false;
    // Where the system allows no larger pipe, long answers wait in the default one.
    fcntl(worker.process->output(), F_SETPIPE_SZ, kAnswerPipe);
  } catch (const Error& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

void PagePool::SetMainContent(bool mainContent) {
  if (mainContent == options_.mainContent) return;
  options_.mainContent = mainContent;
  StopAll();
}

void PagePool::StopAll() {
  for (Worker& worker : workers_) Stop(worker);
  pages_.clear();
  next_ = cursor_ = 0;
  retry_.clear();
  results_.clear();
  heldBytes_ = 0;
}

void PagePool::WillRead(const std::vector<std::string>& paths) {
  // Pages still pending from an earlier list would answer out of turn: start afresh.
  for (Worker& worker : workers_) {
    if (!worker.pending.empty()) Stop(worker);
  }
  pages_ = paths;
  next_ = cursor_ = 0;
  retry_.clear();
  results_.clear();
  heldBytes_ = 0;
  Dispatch();
}

// Sends the next pages (those to send again first) to the workers with the fewest pending,
// within the read-ahead window; two pending a worker keep it busy while the run writes.
void PagePool::Dispatch() {
  const std::size_t window = cursor_ + static_cast<std::size_t>(options_.readAhead);
  for (;;) {
    while (!retry_.empty() && retry_.front() < cursor_) retry_.pop_front();
    const bool again = !retry_.empty();
    const std::size_t page = again ? retry_.front() : next_;
    if (!again && (next_ >= pages_.size() || next_ >= window || heldBytes_ >= kHeldTextBytes)) {
      return;
    }
    auto least = std::min_element(
        workers_.begin(), workers_.end(),
        [](const Worker& a, const Worker& b) { return a.pending.size() < b.pending.size(); });
    if (least->pending.size() >= 2) return;
    const std::string& path = pages_[page];
    const auto taken = [&] {
      if (again) {
        retry_.pop_front();
      } else {
        ++next_;
      }
    };
    if (!least->process) {
      if (const std::optional<std::string> reason = Start(*least)) {
        if (page >= cursor_) {
          Keep(page,
               Result{Result::Kind::NoReader, "Page \"" + path + "\" cannot be read: " + *reason});
        }
        taken();
        continue;
      }
    }
    const auto length = static_cast<std::uint32_t>(path.size());
    std::string request(4, '\0');
    std::memcpy(request.data(), &length, 4);
    request += path;
    if (least->pending.empty()) least->started = std::chrono::steady_clock::now();
    if (!WriteAll(least->process->input(), request.data(), request.size())) {
      // The worker has gone: a fresh one takes its pages. Workers that end as soon as they
      // start give the page an error instead of being started for ever.
      Result ended = Ended(*least, path);
      Fail(*least, std::nullopt);
      if (ended.kind != Result::Kind::NoReader && ++startFailures_ < 3) continue;
      startFailures_ = 0;
      if (page >= cursor_) Keep(page, Result{Result::Kind::NoReader, std::move(ended.text)});
      taken();
      continue;
    }
    startFailures_ = 0;
    least->pending.push_back(page);
    taken();
  }
}

// A worker failed: its first pending page gets the result (with none, it is sent again), the
// others go back to be sent again, and a fresh worker takes its place.
void PagePool::Fail(Worker& worker, const std::optional<Result>& result) {
  std::deque<std::size_t> again = std::move(worker.pending);
  if (result && !again.empty()) {
    if (again.front() >= cursor_) Keep(again.front(), *result);
    again.pop_front();
  }
  retry_.insert(retry_.begin(), again.begin(), again.end());
  std::sort(retry_.begin(), retry_.end());
  Stop(worker);
}

PagePool::Result PagePool::Ended(Worker& worker, const std::string& page) const {
  const std::optional<int> status = worker.process->Reap(true);
  if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 3) {
    return {Result::Kind::Error, "Page \"" + page + "\" needs more than " +
                                     std::to_string(options_.memoryLimit >> 20) +
                                     " MiB of memory; reading it was stopped"};
  }
  // A worker ends of itself only at the end of its input, or out of memory: a program that
  // exits before its first answer is no page reader (a worker program of another version that
  // takes other arguments, or one whose libraries are missing), whatever page it was sent.
  if (status && WIFEXITED(*status) && !worker.answered) {
    return {Result::Kind::NoReader, "The page reader \"" + worker.process->name() +
                                        "\" ended as it started (exit status " +
                                        std::to_string(WEXITSTATUS(*status)) + ")"};
  }
  std::string how;
  if (status && WIFSIGNALED(*status)) how = " (signal " + std::to_string(WTERMSIG(*status)) + ")";
  return {Result::Kind::Error,
          "The page reader ended unexpectedly" + how + " while reading page \"" + page + "\""};
}

bool PagePool::Collect(std::chrono::milliseconds wait) {
  std::vector<pollfd> fds;
  std::vector<Worker*> owners;
  for (Worker& worker : workers_) {
    if (worker.pending.empty()) continue;
    fds.push_back(pollfd{worker.process->output(), POLLIN, 0});
    owners.push_back(&worker);
  }
  if (fds.empty()) return false;
  // Wake in time for the nearest page limit.
  auto timeout = wait;
  if (const auto deadline = NextDeadline()) {
    // Rounded up: a wait of nothing would look again and again until the limit.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    timeout = std::min(timeout, std::max(left, std::chrono::milliseconds(0)));
  }
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  for (std::size_t i = 0; i < fds.size(); ++i) {
    Worker& worker = *owners[i];
    if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
      Receive(worker);
      continue;
    }
    if (options_.pageTimeout.count() > 0 &&
        std::chrono::steady_clock::now() - worker.started >= options_.pageTimeout) {
      const std::size_t page = worker.pending.front();
      worker.process->Kill();
      Fail(worker,
           Result{Result::Kind::Error, PageTakesTooLong(pages_[page], options_.pageTimeout)});
    }
  }
  return true;
}

// Reads what the worker's pipe holds, up to a buffer's worth, and takes the whole answers in
// it; the start of one not yet whole waits for the rest, which is still to come on the pipe.
void PagePool::Receive(Worker& worker) {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kReceiveBuffer);
  const int fd = worker.process->output();
  ssize_t n;
  do {
    n = read(fd, buffer_.get(), kReceiveBuffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    // The output ended before the answer to the first page pending.
    Fail(worker, Ended(worker, pages_[worker.pending.front()]));
    return;
  }
  // Without a part answer waiting, the answers are taken from the buffer itself.
  std::string_view bytes(buffer_.get(), static_cast<std::size_t>(n));
  if (!worker.received.empty()) {
    worker.received.append(bytes);
    bytes = worker.received;
  }
  std::size_t taken = 0;
  while (!worker.pending.empty() && bytes.size() - taken >= kAnswerHeader) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + taken + 1, 4);
    const auto kind = static_cast<std::uint8_t>(bytes[taken]);
    const std::size_t have = std::min<std::size_t>(bytes.size() - taken - kAnswerHeader, length);
    if (have < length && length <= kReceiveBuffer) break;  // the rest comes with the next read
    std::string payload;
    payload.reserve(length);
    payload.assign(bytes.substr(taken + kAnswerHeader, have));
    taken += kAnswerHeader + have;
    if (have < length) {
      // A long text is read whole into its own string, which the worker is writing now: its
      // bytes do not pass through the buffer, nor does it grow by doubling.
      payload.resize(length);
      if (!ReadAll(fd, payload.data() + have, length - have)) {
        Fail(worker, Ended(worker, pages_[worker.pending.front()]));
        return;
      }
    }
    const std::size_t page = worker.pending.front();
    if (kind == kOutOfMemory) {
      Fail(worker, Ended(worker, pages_[page]));
      return;
    }
    worker.answered = true;
    worker.pending.pop_front();
    worker.started = std::chrono::steady_clock::now();
    if (page < cursor_) continue;  // a page the run has passed over
    Keep(page, Result{kind == kText     ? Result::Kind::Text
                      : kind == kNoBody ? Result::Kind::NoBody
                                        : Result::Kind::Error,
                      std::move(payload)});
  }
  worker.received = std::string(bytes.substr(taken));
}

std::vector<int> PagePool::AnswerDescriptors() const {
  std::vector<int> fds;
  for (const Worker& worker : workers_) {
    if (!worker.pending.empty()) fds.push_back(worker.process->output());
  }
  return fds;
}

std::optional<std::chrono::steady_clock::time_point> PagePool::NextDeadline() const {
  std::optional<std::chrono::steady_clock::time_point> nearest;
  if (options_.pageTimeout.count() <= 0) return nearest;
  for (const Worker& worker : workers_) {
    if (worker.pending.empty()) continue;
    const auto deadline = worker.started + options_.pageTimeout;
    if (!nearest || deadline < *nearest) nearest = deadline;
  }
  return nearest;
}

std::size_t PagePool::Seek(const std::string& path) {
  std::size_t index = cursor_;
  while (index < pages_.size() && pages_[index] != path) ++index;
  if (index == pages_.size()) {
    // Not announced: read it on its own.
    WillRead({path});
    return 0;
  }
  for (std::size_t i = cursor_; i < index; ++i) {
    if (const auto it = results_.find(i); it != results_.end()) {
      heldBytes_ -= it->second.text.size();
      results_.erase(it);
    }
  }
  cursor_ = index;
  // Pages passed over before they were sent are not sent at all.
  next_ = std::max(next_, cursor_);
  return index;
}

void PagePool::Keep(std::size_t page, Result result) {
  heldBytes_ += result.text.size();
  results_[page] = std::move(result);
}

std::optional<PagePool::Result> PagePool::Take(std::size_t index) {
  const auto it = results_.find(index);
  if (it == results_.end()) return std::nullopt;
  Result result = std::move(it->second);
  heldBytes_ -= result.text.size();
  results_.erase(it);
  cursor_ = index + 1;
  Dispatch();
  return result;
}

std::optional<PagePool::Result> PagePool::Poll(const std::string& path,
                                               std::chrono::milliseconds wait) {
  const std::size_t index = Seek(path);
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    Dispatch();
    if (std::optional<Result> result = Take(index)) return result;
    const auto left = std::max(
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()),
        std::chrono::milliseconds(0));
    if (!Collect(left) || left.count() == 0) return Take(index);
  }
}

std::string PagePool::GetPageText(const std::string& path) {
  const std::size_t index = Seek(path);
  for (;;) {
    Dispatch();
    if (std::optional<Result> result = Take(index)) {
      switch (result->kind) {
        case Result::Kind::Text:
          return cp_.TakeFromUtf8(std::move(result->text));
        case Result::Kind::NoBody:
          return std::string();
        case Result::Kind::Error:
          throw Error(result->text);
        case Result::Kind::NoReader:
          throw NoPageReader(result->text);
      }
    }
    Collect(std::chrono::milliseconds(1000));
  }
}

}  // namespace quorvel

#include "engine/BuiltinEngine.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/RenderedText.h"
#include "engine/Sniff.h"
#include "platform/Error.h"

namespace quorvel {
namespace {

// An address names a local file when it is an absolute path; anything else (a bare host
// name, a URL) is not loaded: this engine has no network.
bool IsLocalPath(std::string_view address) {
#ifdef _WIN32
  return (address.size() >= 3 && address[1] == ':' && (address[2] == '\\' || address[2] == '/')) ||
         address.starts_with("\\\\");
#else
  return address.starts_with('/');
#endif
}

}  // namespace

ParsedDocument ParsePage(std::string_view bytes) {
  const SniffResult sniffed = SniffEncoding(bytes);
  return ParsedDocument(DecodeToUtf8(bytes.substr(sniffed.bomLength), sniffed.encoding));
}

std::optional<std::string> PageBodyText(std::string_view bytes) {
  const ParsedDocument document = ParsePage(bytes);
  const GumboNode* body = document.Body();
  if (body == nullptr) return std::nullopt;
  return RenderedText(body);
}

class BuiltinEngine::Page final : public HtmlDocument, public HtmlElement {
 public:
  explicit Page(ParsedDocument document) : document_(std::move(document)) {}

  HtmlElement* Body() override { return document_.Body() == nullptr ? nullptr : this; }
  std::string RenderedText() override { return quorvel::RenderedText(document_.Body()); }

 private:
  ParsedDocument document_;
};

// The outcome of one load: a page, none (not a local file), or the error that stopped it.
struct BuiltinEngine::Loaded {
  std::unique_ptr<Page> page;
  std::optional<std::string> error;

  static std::shared_ptr<Loaded> From(FileSystem& fs, const std::optional<std::string>& path) {
    auto loaded = std::make_shared<Loaded>();
    if (!path) return loaded;
    try {
      loaded->page = std::make_unique<Page>(ParsePage(fs.ReadFile(*path)));
    } catch (const std::exception& e) {
      loaded->error = e.what();
    }
    return loaded;
  }
};

// One thread that loads one page at a time; a newer request replaces one not yet started.
class BuiltinEngine::Worker {
 public:
  using Done = std::function<void(unsigned generation, std::shared_ptr<Loaded>)>;

  Worker(FileSystem& fs, Done done) : fs_(fs), done_(std::move(done)), thread_([this] { Run(); }) {}

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Load(unsigned generation, std::optional<std::string> path) {
    {
      std::lock_guard lock(mutex_);
      job_ = Job{generation, std::move(path)};
    }
    wake_.notify_one();
  }

 private:
  struct Job {
    unsigned generation;
    std::optional<std::string> path;
  };

  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || job_.has_value(); });
        if (stop_) return;
        job = std::move(*job_);
        job_.reset();
      }
      done_(job.generation, Loaded::From(fs_, job.path));
    }
  }

  FileSystem& fs_;
  Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once everything above is ready
};

BuiltinEngine::BuiltinEngine(EventQueue& events, FileSystem& fs, const CodePage& fileNames,
                             Threading threading)
    : events_(events),
      fs_(fs),
      fileNames_(fileNames),
      self_(std::make_shared<BuiltinEngine*>(this)) {
  if (threading == Threading::Worker) {
    // The worker hands its outcome to the engine's thread through the event queue.
    worker_ =
        std::make_unique<Worker>(fs_, [&events, weak = std::weak_ptr<BuiltinEngine*>(self_)](
                                          unsigned generation, std::shared_ptr<Loaded> loaded) {
          events.Post([weak, generation, loaded] {
            if (const std::shared_ptr<BuiltinEngine*> engine = weak.lock()) {
              (*engine)->Finish(generation, loaded);
            }
          });
        });
  }
}

BuiltinEngine::~BuiltinEngine() {
  self_.reset();
  worker_.reset();
}

void BuiltinEngine::Navigate(std::string_view address) {
  ++generation_;
  loaded_.reset();
  std::optional<std::string> path;
  if (IsLocalPath(address)) path = fileNames_.FromUtf8(address);
  busy_ = true;
  if (worker_) {
    worker_->Load(generation_, std::move(path));
    return;
  }
  std::shared_ptr<Loaded> loaded = Loaded::From(fs_, path);
  if (loaded->error) {
    busy_ = false;
    throw Error(*loaded->error);
  }
  events_.Post([weak = std::weak_ptr<BuiltinEngine*>(self_), generation = generation_, loaded] {
    if (const std::shared_ptr<BuiltinEngine*> engine = weak.lock()) {
      (*engine)->Finish(generation, loaded);
    }
  });
}

void BuiltinEngine::Finish(unsigned generation, std::shared_ptr<Loaded> loaded) {
  if (generation != generation_) return;
  busy_ = false;
  loaded_ = std::move(loaded);
  ReportDocumentComplete();
}

HtmlDocument* BuiltinEngine::Document() {
  if (!loaded_) return nullptr;
  if (loaded_->error) throw Error(*loaded_->error);
  return loaded_->page.get();
}

}  // namespace quorvel

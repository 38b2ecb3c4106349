#include "engine/BuiltinEngine.h"

#include "engine/RenderedText.h"
#include "engine/Sniff.h"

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

BuiltinEngine::BuiltinEngine(EventQueue& events, FileSystem& fs, const CodePage& fileNames)
    : events_(events),
      fs_(fs),
      fileNames_(fileNames),
      self_(std::make_shared<BuiltinEngine*>(this)) {}

BuiltinEngine::~BuiltinEngine() = default;

void BuiltinEngine::Navigate(std::string_view address) {
  page_.reset();
  if (IsLocalPath(address)) {
    const std::string bytes = fs_.ReadFile(fileNames_.FromUtf8(address));
    page_ = std::make_unique<Page>(ParsePage(bytes));
  }
  events_.Post([weak = std::weak_ptr<BuiltinEngine*>(self_)] {
    if (const std::shared_ptr<BuiltinEngine*> engine = weak.lock()) {
      (*engine)->ReportDocumentComplete();
    }
  });
}

HtmlDocument* BuiltinEngine::Document() {
  return page_.get();
}

}  // namespace quorvel

#include "engine/BuiltinEngine.h"

#include "engine/MainContent.h"
#include "engine/RenderedText.h"
#include "engine/Sniff.h"
#include "platform/Ascii.h"
#include "platform/Error.h"

namespace quorvel {
namespace {

// An address names a local file when it is an absolute path; anything else (about:blank, a
// URL) is not loaded: this engine has no network.
bool IsLocalPath(std::string_view address) {
#ifdef _WIN32
  return (address.size() >= 3 && address[1] == ':' && (address[2] == '\\' || address[2] == '/')) ||
         address.starts_with("\\\\");
#else
  return address.starts_with('/');
#endif
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && IsAsciiHexDigit(s[i + 1]) && IsAsciiHexDigit(s[i + 2])) {
      out += static_cast<char>(AsciiHexValue(s[i + 1]) * 16 + AsciiHexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// CSS Syntax 3, "decode bytes": byte-order mark, then @charset, then the page's encoding.
std::string DecodeStyleSheet(std::string_view bytes, EncodingName pageEncoding) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return DecodeToUtf8(bytes.substr(3), "UTF-8");
  if (bytes.starts_with("\xFE\xFF")) return DecodeToUtf8(bytes.substr(2), "UTF-16BE");
  if (bytes.starts_with("\xFF\xFE")) return DecodeToUtf8(bytes.substr(2), "UTF-16LE");
  constexpr std::string_view kCharset = "@charset \"";
  if (bytes.starts_with(kCharset)) {
    const std::size_t end = bytes.find("\";", kCharset.size());
    if (end != std::string_view::npos) {
      if (std::optional<EncodingName> e =
              GetEncoding(bytes.substr(kCharset.size(), end - kCharset.size()))) {
        const EncodingName encoding = (*e == "UTF-16BE" || *e == "UTF-16LE") ? "UTF-8" : *e;
        return DecodeToUtf8(bytes, encoding);
      }
    }
  }
  return DecodeToUtf8(bytes, pageEncoding);
}

}  // namespace

std::optional<std::string> ResolveLocalLink(std::string_view href, std::string_view base) {
  href = TrimAsciiWhitespace(href);
  href = href.substr(0, href.find_first_of("?#"));
  if (href.empty() || href.starts_with("//")) return std::nullopt;
  // A scheme: only file URLs of this machine are local.
  const std::size_t colon = href.find(':');
  const std::size_t slash = href.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    if (!SameTextAscii(href.substr(0, colon), "file")) return std::nullopt;
    href.remove_prefix(colon + 1);
    if (href.starts_with("//localhost/")) {
      href.remove_prefix(11);
    } else if (href.starts_with("///")) {
      href.remove_prefix(2);
    } else if (href.starts_with("//")) {
      return std::nullopt;  // another host
    }
  }
  const std::string decoded = PercentDecoded(href);
  std::string joined = decoded.starts_with('/')
                           ? decoded
                           : std::string(base.substr(0, base.rfind('/') + 1)) + decoded;
  // "." and ".." segments.
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (start <= joined.size()) {
    const std::size_t end = std::min(joined.find('/', start), joined.size());
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != "." && !segment.empty()) {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& segment : segments) path += "/" + segment;
  return path.empty() ? std::nullopt : std::optional<std::string>(path);
}

LoadedPage LoadPage(std::string_view bytes, const SheetFiles* files, bool scripting,
                    EncodingName encoding) {
  const SniffResult sniffed = encoding.empty() ? SniffEncoding(bytes, LocaleDefaultEncoding())
                                               : OverriddenEncoding(bytes, encoding);
  ParsedDocument document(DecodeToUtf8(bytes.substr(sniffed.bomLength), sniffed.encoding));
  StyleSheetLoader load;
  if (files != nullptr) {
    load = [files, encoding = sniffed.encoding](
               std::string_view href, std::string_view base) -> std::optional<StyleSheetSource> {
      const std::optional<std::string> path = ResolveLocalLink(href, base);
      if (!path) return std::nullopt;
      try {
        const std::string native = files->fileNames.FromUtf8(*path);
        if (!files->fs.IsFile(native)) return std::nullopt;
        return StyleSheetSource{DecodeStyleSheet(files->fs.ReadFile(native), encoding), *path};
      } catch (const std::exception&) {
        return std::nullopt;  // a sheet that cannot be read is skipped, as a browser skips it
      }
    };
  }
  StyleResolver styles(document.Root(), document.QuirksMode(), load,
                       files != nullptr ? files->location : std::string_view(), scripting);
  return LoadedPage{std::move(document), std::move(styles)};
}

std::optional<std::string> PageBodyText(std::string_view bytes, const SheetFiles* files,
                                        bool scripting, EncodingName encoding) {
  const LoadedPage page = LoadPage(bytes, files, scripting, encoding);
  const GumboNode* body = page.document.Body();
  if (body == nullptr) return std::nullopt;
  return RenderedText(body, page.styles);
}

std::optional<std::string> PageMainText(std::string_view bytes, const SheetFiles* files,
                                        bool scripting, EncodingName encoding) {
  const LoadedPage page = LoadPage(bytes, files, scripting, encoding);
  const GumboNode* body = page.document.Body();
  if (body == nullptr) return std::nullopt;
  return MainContentText(body, page.styles);
}

class BuiltinEngine::Page final : public HtmlDocument, public HtmlElement {
 public:
  explicit Page(LoadedPage page) : page_(std::move(page)) {}

  HtmlElement* Body() override { return page_.document.Body() == nullptr ? nullptr : this; }
  std::string RenderedText() override {
    return quorvel::RenderedText(page_.document.Body(), page_.styles);
  }

 private:
  LoadedPage page_;
};

// The outcome of one load: a page, none (not a local file), or the error that stopped it,
// which Navigate raises at once; only outcomes without an error are kept for Document().
struct BuiltinEngine::Loaded {
  std::unique_ptr<Page> page;
  std::optional<std::string> error;

  // path is the file system's; address the same in UTF-8, against which links resolve.
  static std::shared_ptr<Loaded> From(FileSystem& fs, const CodePage& fileNames,
                                      const std::optional<std::string>& path,
                                      const std::string& address) {
    auto loaded = std::make_shared<Loaded>();
    if (!path) return loaded;
    try {
      const SheetFiles files{fs, fileNames, address};
      loaded->page = std::make_unique<Page>(LoadPage(fs.ReadFile(*path), &files));
    } catch (const std::exception& e) {
      loaded->error = e.what();
    }
    return loaded;
  }
};

BuiltinEngine::BuiltinEngine(EventQueue& events, FileSystem& fs, const CodePage& fileNames)
    : events_(events),
      fs_(fs),
      fileNames_(fileNames),
      self_(std::make_shared<BuiltinEngine*>(this)) {}

BuiltinEngine::~BuiltinEngine() = default;

void BuiltinEngine::Navigate(std::string_view address) {
  ++generation_;
  loaded_.reset();
  std::optional<std::string> path;
  if (IsLocalPath(address)) path = address;
  busy_ = true;
  std::shared_ptr<Loaded> loaded = Loaded::From(fs_, fileNames_, path, fileNames_.ToUtf8(address));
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
  return loaded_ ? loaded_->page.get() : nullptr;
}

}  // namespace quorvel

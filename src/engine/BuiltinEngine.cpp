// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/BuiltinEngine.h"

#include <algorithm>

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

bool IsInPageFolder(std::string_view top, std::string_view file) {
  const std::string_view folder = top.substr(0, top.rfind('/') + 1);
  return !folder.empty() && file.starts_with(folder);
}

bool IsFramePageOf(std::string_view top, std::string_view frame) {
  if (!IsInPageFolder(top, frame)) return false;
  const std::string_view name = frame.substr(frame.rfind('/') + 1);
  const auto endsWith = [name](std::string_view extension) {
    return name.size() > extension.size() &&
           SameTextAscii(name.substr(name.size() - extension.size()), extension);
  };
  return endsWith(".htm") || endsWith(".html");
}

std::string ReadPageFile(FileSystem& fs, const std::string& path) {
  // Its start first: a file of gigabytes under a page's name is told by its first bytes.
  if (IsBinaryResource(fs.ReadFileStart(path, kResourceHeaderSize))) {
    throw Error(NotAWebPage(path));
  }
  return fs.ReadFile(path);
}

LoadedPage LoadPage(std::string_view bytes, const SheetFiles* files, bool scripting,
                    EncodingName encoding) {
  const SniffResult sniffed = encoding.empty() ? PageEncoding(bytes, LocaleDefaultEncoding())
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

namespace {

// Bounds on what a frameset's frames may read, where a browser's would be the frames it can
// show: framesets shown inside frames this deep at most, and so many frame pages in all.
constexpr std::size_t kFrameDepth = 4;
constexpr int kFramePages = 64;

// The src of each frame of a frameset, nested framesets included, in tree order.
std::vector<std::string_view> FrameSources(const GumboNode* frameset) {
  std::vector<std::string_view> sources;
  std::vector<const GumboNode*> stack{frameset};  // framesets nest without bound
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    if (node->v.element.tag == GUMBO_TAG_FRAME) {
      if (const std::optional<std::string_view> src = AttributeValue(node, "src")) {
        sources.push_back(*src);
      }
      continue;
    }
    if (node->v.element.tag != GUMBO_TAG_FRAMESET) continue;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = children.length; i > 0; --i) {
      stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
  }
  return sources;
}

// The reading of one page's frames: the pages from the top one down to the frameset being read,
// whose frames must not name one of them again (a loop), and the pages read so far.
struct FrameReading {
  const SheetFiles& files;
  bool scripting;
  EncodingName encoding;  // every frame's, when the user overrides what pages declare
  std::vector<std::string> path;
  int pagesRead = 0;
};

// A frame's page: a page file beside the top page that can be read and is no binary data; a
// frame without one shows nothing, as a browser's frame stays blank.
std::optional<LoadedPage> ReadFramePage(const std::string& location, FrameReading& reading) {
  if (reading.pagesRead >= kFramePages) return std::nullopt;
  try {
    const std::string native = reading.files.fileNames.FromUtf8(location);
    if (!reading.files.fs.IsFile(native)) return std::nullopt;
    const std::string bytes = ReadPageFile(reading.files.fs, native);
    ++reading.pagesRead;
    const SheetFiles frameFiles{reading.files.fs, reading.files.fileNames, location};
    return LoadPage(bytes, &frameFiles, reading.scripting, reading.encoding);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Adds the pages that a frameset document's frames show, in document order.
void AddFramePages(const ParsedDocument& document, FrameReading& reading,
                   std::vector<LoadedPage>& shown) {
  const GumboNode* frameset = document.Frameset();
  if (frameset == nullptr || reading.path.size() > kFrameDepth + 1) return;
  for (const std::string_view src : FrameSources(frameset)) {
    const std::optional<std::string> location = ResolveLocalLink(src, reading.path.back());
    if (!location || !IsFramePageOf(reading.path.front(), *location) ||
        std::find(reading.path.begin(), reading.path.end(), *location) != reading.path.end()) {
      continue;
    }
    std::optional<LoadedPage> page = ReadFramePage(*location, reading);
    if (!page) continue;
    if (page->document.Body() != nullptr) {
      shown.push_back(std::move(*page));
      continue;
    }
    reading.path.push_back(*location);
    AddFramePages(page->document, reading, shown);
    reading.path.pop_back();
  }
}

// The rendered texts of the pages' bodies, one after another as frames stand on the screen,
// a line break between them.
std::string ShownText(const std::vector<LoadedPage>& shown) {
  std::string text;
  for (const LoadedPage& page : shown) {
    const std::string own = RenderedText(page.document.Body(), page.styles);
    if (own.empty()) continue;
    if (!text.empty()) text += '\n';
    text += own;
  }
  return text;
}

}  // namespace

std::vector<LoadedPage> ShownPages(LoadedPage page, const SheetFiles* files, bool scripting,
                                   EncodingName encoding) {
  std::vector<LoadedPage> shown;
  if (page.document.Body() != nullptr) {
    shown.push_back(std::move(page));
  } else if (files != nullptr) {
    FrameReading reading{
        *files,
        scripting,
        encoding,
        {ResolveLocalLink(files->location, files->location).value_or(files->location)}};
    AddFramePages(page.document, reading, shown);
  }
  return shown;
}

std::optional<std::string> PageBodyText(std::string_view bytes, const SheetFiles* files,
                                        bool scripting, EncodingName encoding) {
  const std::vector<LoadedPage> shown =
      ShownPages(LoadPage(bytes, files, scripting, encoding), files, scripting, encoding);
  if (shown.empty()) return std::nullopt;
  return ShownText(shown);
}

class BuiltinEngine::Page final : public HtmlDocument, public HtmlElement {
 public:
  explicit Page(std::vector<LoadedPage> shown) : shown_(std::move(shown)) {}

  HtmlElement* Body() override { return shown_.empty() ? nullptr : this; }
  std::string RenderedText() override { return ShownText(shown_); }

 private:
  std::vector<LoadedPage> shown_;  // the page, or the pages of its frames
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
      const std::string bytes = ReadPageFile(fs, *path);
      loaded->page = std::make_unique<Page>(ShownPages(LoadPage(bytes, &files), &files, true, {}));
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

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/BuiltinEngine.h"

#include <algorithm>
#include <functional>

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

}  // namespace

std::string DecodeStyleSheet(std::string_view bytes, std::string_view protocolCharset,
                             EncodingName pageEncoding) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return DecodeToUtf8(bytes.substr(3), "UTF-8");
  if (bytes.starts_with("\xFE\xFF")) return DecodeToUtf8(bytes.substr(2), "UTF-16BE");
  if (bytes.starts_with("\xFF\xFE")) return DecodeToUtf8(bytes.substr(2), "UTF-16LE");
  if (std::optional<EncodingName> protocol = GetEncoding(protocolCharset)) {
    return DecodeToUtf8(bytes, *protocol);
  }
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

namespace {

// A page's bytes decoded as sniffed, parsed, and styled by its own sheets and those load gives.
LoadedPage LoadSniffedPage(std::string_view bytes, const SniffResult& sniffed,
                           const StyleSheetLoader& load, std::string_view location,
                           bool scripting) {
  ParsedDocument document(DecodeToUtf8(bytes.substr(sniffed.bomLength), sniffed.encoding));
  StyleResolver styles(document.Root(), document.QuirksMode(), load, location, scripting);
  return LoadedPage{std::move(document), std::move(styles)};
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
  return fs.ReadFileIf(path, kResourceHeaderSize, [&](std::string_view start) {
    if (IsBinaryResource(start)) throw Error(NotAWebPage(path));
  });
}

LoadedPage LoadPage(std::string_view bytes, const SheetFiles* files, bool scripting,
                    EncodingName encoding) {
  const SniffResult sniffed = encoding.empty() ? PageEncoding(bytes, LocaleDefaultEncoding())
                                               : OverriddenEncoding(bytes, encoding);
  StyleSheetLoader load;
  if (files != nullptr) {
    load = [files, encoding = sniffed.encoding](
               std::string_view href, std::string_view base) -> std::optional<StyleSheetSource> {
      const std::optional<std::string> path = ResolveLocalLink(href, base);
      if (!path) return std::nullopt;
      try {
        const std::string native = files->fileNames.FromUtf8(*path);
        if (!files->fs.IsFile(native)) return std::nullopt;
        return StyleSheetSource{DecodeStyleSheet(files->fs.ReadFile(native), {}, encoding), *path};
      } catch (const std::exception&) {
        return std::nullopt;  // a sheet that cannot be read is skipped, as a browser skips it
      }
    };
  }
  return LoadSniffedPage(bytes, sniffed, load,
                         files != nullptr ? files->location : std::string_view(), scripting);
}

WebArchive ReadWebArchive(std::string_view bytes, std::string_view page) {
  try {
    return WebArchive(bytes);
  } catch (const Error& e) {
    throw Error("Page \"" + std::string(page) + "\" cannot be read: " + e.what());
  }
}

LoadedPage LoadArchivePage(const WebArchive& archive, const ArchivePart& part, bool scripting,
                           EncodingName encoding) {
  const SniffResult sniffed =
      encoding.empty() ? TransportedPageEncoding(part.body, part.charset, LocaleDefaultEncoding())
                       : OverriddenEncoding(part.body, encoding);
  const StyleSheetLoader load = [&archive, encoding = sniffed.encoding](
                                    std::string_view href,
                                    std::string_view base) -> std::optional<StyleSheetSource> {
    const ArchivePart* sheet = archive.Find(href, base);
    if (sheet == nullptr) return std::nullopt;
    return StyleSheetSource{DecodeStyleSheet(sheet->body, sheet->charset, encoding),
                            sheet->Address()};
  };
  return LoadSniffedPage(part.body, sniffed, load, part.base, scripting);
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

// The reading of one page's frames: where a frame's page comes from, the pages from the top one
// down to the frameset being read, whose frames must not name one of them again (a loop), and
// the pages read so far.
struct FrameReading {
  // The location of the page that a frame's src names from the page at base; nothing for one
  // that a frame may not show.
  std::function<std::optional<std::string>(std::string_view src, const std::string& base)> locate;
  // The page at a location; nothing when there is none to show, as a browser's frame stays
  // blank.
  std::function<std::optional<LoadedPage>(const std::string& location)> read;
  std::vector<std::string> path;
  int pagesRead = 0;
};

// A frame's page from the files: a page file beside the top page that can be read and is no
// binary data.
FrameReading FileFrames(const SheetFiles& files, bool scripting, EncodingName encoding) {
  const std::string top = ResolveLocalLink(files.location, files.location).value_or(files.location);
  return FrameReading{
      [top](std::string_view src, const std::string& base) -> std::optional<std::string> {
        std::optional<std::string> location = ResolveLocalLink(src, base);
        if (!location || !IsFramePageOf(top, *location)) return std::nullopt;
        return location;
      },
      [&files, scripting, encoding](const std::string& location) -> std::optional<LoadedPage> {
        try {
          const std::string native = files.fileNames.FromUtf8(location);
          if (!files.fs.IsFile(native)) return std::nullopt;
          const std::string bytes = ReadPageFile(files.fs, native);
          const SheetFiles frameFiles{files.fs, files.fileNames, location};
          return LoadPage(bytes, &frameFiles, scripting, encoding);
        } catch (const Error&) {
          return std::nullopt;
        }
      },
      {top}};
}

// A frame's page from a web archive: a part of it that is a page. The archive holds nothing of
// the user's, so any of its pages may be shown.
FrameReading ArchiveFrames(const WebArchive& archive, bool scripting, EncodingName encoding) {
  return FrameReading{
      [&archive](std::string_view src, const std::string& from) -> std::optional<std::string> {
        // Every part a link finds has an address: only the root may have none.
        const ArchivePart* page = from.empty() ? &archive.Root() : archive.Find(from, {});
        const ArchivePart* part = archive.Find(src, page != nullptr ? page->base : from);
        if (part == nullptr || !part->IsPage()) return std::nullopt;
        return part->Address();
      },
      [&archive, scripting, encoding](const std::string& location) -> std::optional<LoadedPage> {
        const ArchivePart* part = archive.Find(location, {});
        if (part == nullptr) return std::nullopt;
        return LoadArchivePage(archive, *part, scripting, encoding);
      },
      {archive.Root().Address()}};
}

// Adds the pages that a frameset document's frames show, in document order.
void AddFramePages(const ParsedDocument& document, FrameReading& reading,
                   std::vector<LoadedPage>& shown) {
  const GumboNode* frameset = document.Frameset();
  if (frameset == nullptr || reading.path.size() > kFrameDepth + 1) return;
  for (const std::string_view src : FrameSources(frameset)) {
    const std::optional<std::string> location = reading.locate(src, reading.path.back());
    if (!location ||
        std::find(reading.path.begin(), reading.path.end(), *location) != reading.path.end() ||
        reading.pagesRead >= kFramePages) {
      continue;
    }
    std::optional<LoadedPage> page = reading.read(*location);
    if (!page) continue;
    ++reading.pagesRead;
    if (page->document.Body() != nullptr) {
      shown.push_back(std::move(*page));
      continue;
    }
    reading.path.push_back(*location);
    AddFramePages(page->document, reading, shown);
    reading.path.pop_back();
  }
}

// The pages a page shows: itself when it has a body, else its frames' pages.
std::vector<LoadedPage> ShownPagesOf(LoadedPage page, FrameReading* frames) {
  std::vector<LoadedPage> shown;
  if (page.document.Body() != nullptr) {
    shown.push_back(std::move(page));
  } else if (frames != nullptr) {
    AddFramePages(page.document, *frames, shown);
  }
  return shown;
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
  if (files == nullptr) return ShownPagesOf(std::move(page), nullptr);
  FrameReading frames = FileFrames(*files, scripting, encoding);
  return ShownPagesOf(std::move(page), &frames);
}

std::vector<LoadedPage> ArchiveShownPages(const WebArchive& archive, bool scripting,
                                          EncodingName encoding) {
  FrameReading frames = ArchiveFrames(archive, scripting, encoding);
  return ShownPagesOf(LoadArchivePage(archive, archive.Root(), scripting, encoding), &frames);
}

std::optional<std::string> PageBodyText(std::string_view bytes, const SheetFiles* files,
                                        bool scripting, EncodingName encoding) {
  const std::vector<LoadedPage> shown =
      ShownPages(LoadPage(bytes, files, scripting, encoding), files, scripting, encoding);
  if (shown.empty()) return std::nullopt;
  return ShownText(shown);
}

std::optional<std::string> ArchiveBodyText(const WebArchive& archive, bool scripting,
                                           EncodingName encoding) {
  const std::vector<LoadedPage> shown = ArchiveShownPages(archive, scripting, encoding);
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
      loaded->page = std::make_unique<Page>(
          IsWebArchive(bytes) ? ArchiveShownPages(ReadWebArchive(bytes, *path))
                              : ShownPages(LoadPage(bytes, &files), &files, true, {}));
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

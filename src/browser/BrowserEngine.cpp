// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "browser/BrowserEngine.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <variant>

#include <QCoreApplication>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <gumbo.h>

#include "browser/ChromiumGbk.h"
#include "engine/BuiltinEngine.h"
#include "engine/Encoding.h"
#include "engine/Sniff.h"
#include "engine/Viewport.h"
#include "engine/css/Parser.h"
#include "platform/Ascii.h"
#include "platform/ChildProcess.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryFile.h"

namespace quorvel {

namespace {

// A URL without its fragment as the bytes it names, so that the spellings of one file, escaped
// or not, are one page; a file's name need not be text in any encoding.
QByteArray PageOf(const QUrl& url) {
  return QByteArray::fromPercentEncoding(url.adjusted(QUrl::RemoveFragment).toEncoded());
}

// Whether the file at path is binary data rather than a page (an image, an archive, a program
// under a page's name), which Chromium would show as a page of odd characters. A file that
// cannot be read is left to Chromium, whose reason names the failure.
bool IsBinaryFile(const std::string& path) {
  try {
    return IsBinaryResource(RealFileSystem().ReadFileStart(path, kResourceHeaderSize));
  } catch (const Error&) {
    return false;
  }
}

// Whether Chromium takes the file for a web archive by its name: .mht or .mhtml, in any case.
bool NamedAsArchive(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  const std::string_view extension = path.substr(dot);
  return SameTextAscii(extension, ".mht") || SameTextAscii(extension, ".mhtml");
}

// The file URL of a path, made of its own bytes, escaped: they need not be UTF-8.
QUrl FileUrl(std::string_view path) {
  return QUrl::fromEncoded(
      "file://" +
      QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/"));
}

// The bytes read of a file to tell a web archive by its headers.
constexpr std::size_t kArchiveHeaderBytes = 64 << 10;
// The largest archive read: it is held in this process, the window's, with its parts decoded
// and perhaps unpacked to files, under no page's memory limit.
constexpr off_t kMaxArchiveBytes = off_t{256} << 20;

// A page part's decoding, as the built-in engine reads it (LoadArchivePage): by its charset, or
// as the user's encoding overrides.
SniffResult ArchivePageDecoding(const ArchivePart& part, std::string_view inputEncoding) {
  return inputEncoding.empty()
             ? TransportedPageEncoding(part.body, part.charset, LocaleDefaultEncoding())
             : OverriddenEncoding(part.body, inputEncoding);
}

// Whether Chromium reads a page part in the encoding the engine decodes it in. Its archive
// reader passes over the part's charset (and the user's encoding): it follows the page's own
// declaration, takes undeclared UTF-8 text for UTF-8, and else guesses by the locale.
bool ChromiumDecodesAsWeDo(const ArchivePart& part, std::string_view inputEncoding) {
  if (std::all_of(part.body.begin(), part.body.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return true;
  }
  const SniffResult ours = ArchivePageDecoding(part, inputEncoding);
  const std::optional<SniffResult> declared = DeclaredEncoding(part.body);
  // Under GBK's labels it misreads some codes and every four-byte sequence (ChromiumGbk).
  if (ours.bomLength == 0 && GbkBytesForChromium(part.body, ours.encoding)) return false;
  if (declared) return declared->encoding == ours.encoding;
  return ours.encoding == "UTF-8" && IsNonAsciiUtf8(part.body);
}

// Whether Chromium serves the archive's parts from it as the engine reads them: not one it
// names by a file: URL, which it leaves out of the page (a page saved from a file names its
// sheets so), nor a page it would decode otherwise.
bool ChromiumServesItsParts(const WebArchive& archive, std::string_view inputEncoding) {
  for (const ArchivePart& part : archive.Parts()) {
    if (&part != &archive.Root() && part.location.size() >= 5 &&
        SameTextAscii(std::string_view(part.location).substr(0, 5), "file:")) {
      return false;
    }
    if (part.IsPage() && !ChromiumDecodesAsWeDo(part, inputEncoding)) return false;
  }
  return true;
}

// Markup with each of the characters that end an attribute's quoted value escaped.
std::string EscapedAttribute(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The most files an archive is unpacked into: its page, and the frames and sheets it shows.
constexpr std::size_t kUnpackedFiles = 48;

// An archive's page unpacked into private temporary files for Chromium to load as files: its
// page, and the pages of its frames and the style sheets they link to and import, each decoded here
// and written in UTF-8 after a byte-order mark, which Chromium reads before any declaration, the
// links between them made the files' names. Nothing else of the archive, and no file of the
// machine, belongs to it.
class UnpackedArchive {
 public:
  // inputEncoding: the user's, which overrides what the pages declare; empty for their own.
  UnpackedArchive(const WebArchive& archive, std::string_view inputEncoding)
      : archive_(archive), inputEncoding_(inputEncoding) {
    Add(archive.Root(), true, {});
    // Pages are written once the parts they name have files; new ones join as they are found.
    for (std::size_t i = 0; i < pages_.size(); ++i) WritePage(pages_[i]);
  }

  const std::string& RootFile() const { return files_.front().file->path(); }
  // The part a file of it was written from, by its path.
  const ArchivePart* PartOf(std::string_view path) const {
    for (const Unpacked& unpacked : files_) {
      if (unpacked.file->path() == path) return unpacked.part;
    }
    return nullptr;
  }
  // Whether path is one of its files.
  bool Holds(std::string_view path) const { return PartOf(path) != nullptr; }
  // Markup of its files with their names in links made the addresses of their parts again, so
  // that the links name the archive's parts as they did before it was unpacked.
  std::string WithPartAddresses(std::string markup) const {
    for (const Unpacked& unpacked : files_) {
      const std::string name = Name(unpacked);
      const std::string address = EscapedAttribute(unpacked.part->Address());
      for (std::size_t at = markup.find(name); at != std::string::npos;
           at = markup.find(name, at + address.size())) {
        markup.replace(at, name.size(), address);
      }
    }
    return markup;
  }

 private:
  struct Unpacked {
    const ArchivePart* part;
    std::unique_ptr<TemporaryFile> file;
  };

  // The file's name of a part, made for it when it has none (nothing past the cap); a sheet is
  // decoded with the encoding of the page that links to it.
  std::optional<std::string> Add(const ArchivePart& part, bool page, EncodingName pageEncoding) {
    for (const Unpacked& unpacked : files_) {
      if (unpacked.part == &part) return Name(unpacked);
    }
    if (files_.size() >= kUnpackedFiles) return std::nullopt;
    files_.push_back({&part, std::make_unique<TemporaryFile>("quorvel-", page ? ".html" : ".css")});
    const std::size_t index = files_.size() - 1;
    if (page) {
      pages_.push_back(index);
    } else {
      const std::string css = DecodeStyleSheet(part.body, part.charset, pageEncoding);
      // The sheets it imports join first (files_ may grow).
      const std::string imports = UnpackedImports(css, part.base, pageEncoding);
      Write(files_[index], imports + css);
    }
    return Name(files_[index]);
  }

  // @import rules for the files of the sheets that css imports from the archive, to go before
  // it: its own name the archive's addresses, which load nothing, as every other file of the
  // machine. base: what its links resolve against.
  std::string UnpackedImports(std::string_view css, std::string_view base,
                              EncodingName pageEncoding) {
    std::string imports;
    for (const css::Rule& rule : css::ParseStyleSheet(css)) {
      const auto* at = std::get_if<css::AtRule>(&rule);
      // Only those before all other rules import.
      if (at == nullptr || (at->name != "import" && at->name != "charset")) break;
      if (at->name != "import") continue;
      auto value = std::find_if_not(at->prelude.begin(), at->prelude.end(), css::IsWhitespaceToken);
      if (value == at->prelude.end()) continue;
      std::string href;
      if (value->token.type == css::TokenType::String || value->token.type == css::TokenType::Url) {
        href = value->token.value;
      } else if (value->kind == css::ComponentValue::Kind::Function &&
                 value->token.value == "url") {
        for (const css::ComponentValue& c : value->children) {
          if (c.token.type == css::TokenType::String) href = c.token.value;
        }
      }
      const ArchivePart* target = href.empty() ? nullptr : archive_.Find(href, base);
      if (target == nullptr) continue;
      if (const std::optional<std::string> name = Add(*target, false, pageEncoding)) {
        imports += "@import url(\"" + *name + "\") " +
                   css::Serialize({std::next(value), at->prelude.end()}) + ";\n";
      }
    }
    return imports;
  }

  static std::string Name(const Unpacked& unpacked) {
    const std::string& path = unpacked.file->path();
    return path.substr(path.rfind('/') + 1);
  }

  static void Write(Unpacked& unpacked, std::string_view text) {
    const std::string bom = "\xEF\xBB\xBF";
    if (!WriteAll(unpacked.file->fd(), bom.data(), bom.size()) ||
        !WriteAll(unpacked.file->fd(), text.data(), text.size()) || !unpacked.file->Close()) {
      throw Error("cannot write the temporary file \"" + unpacked.file->path() +
                  "\": " + SystemReason(errno));
    }
  }

  // A page's markup, its links to the sheets and frame pages of the archive made their files'.
  void WritePage(std::size_t index) {
    const ArchivePart& part = *files_[index].part;
    const SniffResult sniffed = ArchivePageDecoding(part, inputEncoding_);
    std::string markup =
        DecodeToUtf8(std::string_view(part.body).substr(sniffed.bomLength), sniffed.encoding);
    struct Edit {
      std::size_t at;
      std::size_t length;
      std::string text;
    };
    std::vector<Edit> edits;
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, markup.data(), markup.size());
    std::vector<const GumboNode*> stack{output->root};
    while (!stack.empty()) {
      const GumboNode* node = stack.back();
      stack.pop_back();
      if (node->type != GUMBO_NODE_ELEMENT) continue;
      const GumboElement& element = node->v.element;
      for (unsigned i = 0; i < element.children.length; ++i) {
        stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
      }
      if (element.tag == GUMBO_TAG_STYLE && element.children.length == 1) {
        // Its @imports of the archive's sheets, as a linked sheet's.
        const GumboNode* text = static_cast<const GumboNode*>(element.children.data[0]);
        if (text->type == GUMBO_NODE_TEXT && text->v.text.original_text.length > 0) {
          std::string imports = UnpackedImports(text->v.text.text, part.base, sniffed.encoding);
          if (!imports.empty()) {
            edits.push_back(
                {static_cast<std::size_t>(text->v.text.original_text.data - markup.data()), 0,
                 std::move(imports)});
          }
        }
        continue;
      }
      const bool frame = element.tag == GUMBO_TAG_FRAME || element.tag == GUMBO_TAG_IFRAME;
      const GumboAttribute* link = nullptr;
      if (frame) {
        link = gumbo_get_attribute(&element.attributes, "src");
      } else if (element.tag == GUMBO_TAG_LINK) {
        const GumboAttribute* rel = gumbo_get_attribute(&element.attributes, "rel");
        if (rel != nullptr && AsciiLowerCase(rel->value).find("stylesheet") != std::string::npos) {
          link = gumbo_get_attribute(&element.attributes, "href");
        }
      }
      // A value written in the markup has its place there; one gumbo made up has none.
      if (link == nullptr || link->original_value.length == 0) continue;
      const ArchivePart* target = archive_.Find(link->value, part.base);
      if (target == nullptr || (frame && !target->IsPage())) continue;
      if (const std::optional<std::string> name = Add(*target, frame, sniffed.encoding)) {
        edits.push_back({static_cast<std::size_t>(link->original_value.data - markup.data()),
                         link->original_value.length, "\"" + *name + "\""});
      }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    for (const Edit& edit : edits) markup.replace(edit.at, edit.length, edit.text);
    Write(files_[index], markup);
  }

  const WebArchive& archive_;
  const std::string inputEncoding_;
  std::vector<Unpacked> files_;  // the page's first
  std::vector<std::size_t> pages_;
};

}  // namespace

// A web archive being read, and the copy Chromium loads it from when its own name is not one,
// or its page unpacked into files when Chromium cannot show it as an archive.
struct BrowserEngine::Archive {
  WebArchive parts;
  std::unique_ptr<TemporaryFile> copy;
  std::unique_ptr<UnpackedArchive> unpacked;
};

// Lets through what stays on this machine; blocks and notes everything else.
class BrowserEngine::Blocker final : public QWebEngineUrlRequestInterceptor {
 public:
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    const bool file = scheme == u"file";
    // An archive holds all of its page: no file of the machine belongs to it.
    const bool otherFile =
        file && ((!onlyFile.isEmpty() && PageOf(url.adjusted(QUrl::RemoveQuery)) != onlyFile) ||
                 (archive != nullptr && !archive(PageOf(url.adjusted(QUrl::RemoveQuery)))));
    // What the page shows may come from anywhere on this machine (a saved site's sheets,
    // scripts and images lie in folders beside it), but what a script can read as data (XHR,
    // fetch, objects, workers) only from the page's folder or below it, and a frame only a page
    // file there, never binary data: a saved page must not copy the user's other files into its
    // text. The page itself was looked at before its load.
    bool outOfReach = false;
    if (file) {
      using Info = QWebEngineUrlRequestInfo;
      const std::string target = PageOf(url.adjusted(QUrl::RemoveQuery)).mid(7).toStdString();
      const std::string top = topPage.mid(7).toStdString();
      switch (info.resourceType()) {
        case Info::ResourceTypeMainFrame:
        case Info::ResourceTypeStylesheet:
        case Info::ResourceTypeScript:
        case Info::ResourceTypeImage:
        case Info::ResourceTypeFontResource:
        case Info::ResourceTypeMedia:
        case Info::ResourceTypeFavicon:
          break;
        case Info::ResourceTypeSubFrame:
          outOfReach = !IsFramePageOf(top, target) || IsBinaryFile(target);
          break;
        default:
          outOfReach = !IsInPageFolder(top, target);
          break;
      }
    }
    if (!otherFile && !outOfReach &&
        (file || scheme == u"data" || scheme == u"blob" || scheme == u"about")) {
      return;
    }
    info.block(true);
    blocked.push_back(url.toString().toStdString());
  }
  std::vector<std::string> blocked;
  QByteArray onlyFile;  // when set, the one file that may load, as PageOf gives it
  QByteArray topPage;   // the page being read, as PageOf gives it, beside which data may load
  // When set, the page is a web archive: the files of it that may load, as PageOf gives them.
  std::function<bool(const QByteArray& file)> archive;
};

// The page, with its ways out under the engine's control. What would wait for a user is
// answered at once, as one who says no would: nobody is there to answer, and a dialog left
// open holds the page, and the thread that waits for it, for ever.
class BrowserEngine::Page final : public QWebEnginePage {
 public:
  Page(QWebEngineProfile* profile, BrowserEngine& engine)
      : QWebEnginePage(profile), engine_(engine) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return engine_.AcceptNavigation(url, isMainFrame);
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString& source) override {
    if (!engine_.console_) return;
    engine_.console_(source.toStdString() + ':' + std::to_string(line) + ": " +
                     message.toStdString());
  }
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString& message) override {
    // Qt asks a page's beforeunload here too, in these words; the page may always be left,
    // since only the engine's own loads leave it.
    return message == QCoreApplication::translate(
                          "QWebEnginePage",
                          "Are you sure you want to leave this page? Changes that you made may "
                          "not be saved.");
  }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
    return false;
  }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
    return {};
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  BrowserEngine& engine_;
};

class BrowserEngine::LoadedPage final : public HtmlDocument {
 public:
  class Body final : public HtmlElement {
   public:
    std::string RenderedText() override { return text; }
    std::string text;
  };
  HtmlElement* Body() override { return hasBody ? &body : nullptr; }
  std::vector<ScriptedMarkup> Markup() override {
    if (markupTooLong) throw Error(*markupTooLong);
    return markup;
  }
  bool hasBody = false;
  class Body body;
  std::vector<ScriptedMarkup> markup;
  std::optional<std::string> markupTooLong;  // the error that Markup raises
};

namespace {

// HTML standard, the navigate event: the page's own attempts to load another document are
// cancelled where they start, so that its parser goes on and its text stays whole. Changes of
// the fragment stay in the document and pass. A form's submission, and what cannot be
// cancelled, go on to be refused by the engine; the body's text (the innerText getter) is kept
// as it stood when the page tried to leave, whatever becomes of its load. Runs apart from the
// page's scripts, which can neither undo it nor see what it keeps.
constexpr char16_t kStayOnPage[] =
    u"self.quorvelPage = {};"
    u"if (self.navigation) navigation.addEventListener('navigate', (e) => {"
    u"  if (e.hashChange) return;"
    u"  if (e.cancelable && !e.formData) { e.preventDefault(); return; }"
    u"  if (!('left' in quorvelPage))"
    u"    quorvelPage.left = document.body ? document.body.outerText : null;"
    u"});";

// Whether the document is done, for the load numbered by the first argument: [URL] while it is
// not, or when an earlier load has read it; [URL, texts] once it has loaded (its frames with it),
// stopped or tried to leave, the texts null without a body, else each [URL, encoding, text];
// with the second argument true, [URL, texts, documents], the documents shown (each [URL, its
// doctype and root element serialized, encoding]) as they stand, or false when they are longer
// in all than the third argument. With the fourth true, noscript elements are hidden, as a
// browser running scripts hides them, for a web archive whose scripts Chromium never runs (the
// built-in engine reads archives so). A document answers for one load only, so that the one still
// shown when the next load starts is not taken for the next page. A frameset document shows its
// frames' documents, whose texts follow one another, with framesets four deep inside frames at most
// and never a document (by its URL) on its way from the top again. Which frames load at all is
// the blocker's: page files beside the top page, as the built-in engine reads them.
constexpr char16_t kProbe[] =
    u"((load, keepMarkup, maxMarkup, hideNoscript) => {"
    u"  const page = self.quorvelPage || (self.quorvelPage = {});"
    u"  if (page.load !== undefined && page.load !== load) return [document.URL];"
    u"  const left = 'left' in page;"
    u"  if (!left && document.readyState !== 'complete') return [document.URL];"
    u"  page.load = load;"
    u"  const eachShown = (doc, path, visit) => {"
    u"    const body = doc.body;"
    u"    if (!body) return;"
    u"    if (body.localName !== 'frameset') { visit(doc); return; }"
    u"    if (path.length > 5) return;"
    u"    for (const frame of body.querySelectorAll('frame')) {"
    u"      let inner = null;"
    u"      try { inner = frame.contentDocument; } catch (e) {}"
    u"      if (inner && !path.includes(inner.URL))"
    u"        eachShown(inner, [...path, inner.URL], visit);"
    u"    }"
    u"  };"
    // Each document's text with its URL and encoding, which tell whether Chromium's decoder
    // made private-use characters of its GBK codes (ChromiumGbk).
    // CSS Containment 2: content-visibility: auto skips what lies off screen until a reader
    // scrolls to it. The text is the whole page's, as the built-in engine gives it.
    u"  const showOffScreen = (doc) => {"
    // The rules that say auto say visible instead, in every sheet the page reads (imported and
    // constructed ones too), and so do style attributes: no element's style is read, which
    // would lay the page out again for each element.
    u"    const show = (style) => {"
    u"      if (style && style.contentVisibility === 'auto')"
    u"        style.setProperty('content-visibility', 'visible',"
    u"                          style.getPropertyPriority('content-visibility'));"
    u"    };"
    u"    const seen = new Set();"
    u"    const visit = (sheet) => {"
    u"      if (!sheet || seen.has(sheet)) return;"
    u"      seen.add(sheet);"
    u"      let rules = [];"
    u"      try { rules = sheet.cssRules; } catch (e) {}"
    u"      for (const rule of rules) {"
    u"        show(rule.style);"
    u"        if (rule.styleSheet) visit(rule.styleSheet);"
    u"        if (rule.cssRules) visit(rule);"
    u"      }"
    u"    };"
    u"    for (const sheet of doc.styleSheets) visit(sheet);"
    u"    for (const sheet of doc.adoptedStyleSheets || []) visit(sheet);"
    u"    for (const element of doc.querySelectorAll('[style*=\"content-visibility\" i]'))"
    u"      show(element.style);"
    u"  };"
    u"  let text = null;"
    u"  if (left) {"
    u"    if (page.left !== null) text = [[document.URL, document.characterSet, page.left]];"
    u"  } else if (document.body) {"
    u"    text = [];"
    u"    eachShown(document, [document.URL], (doc) => {"
    u"      showOffScreen(doc);"
    u"      if (hideNoscript) {"
    u"        for (const n of doc.querySelectorAll('noscript'))"
    u"          n.style.setProperty('display', 'none', 'important');"
    u"      }"
    u"      const shown = doc.body.outerText;"
    u"      if (shown) text.push([doc.URL, doc.characterSet, shown]);"
    u"    });"
    u"  }"
    u"  if (!keepMarkup || text === null) return [document.URL, text];"
    // Rules a script gave through the CSS object model (insertRule, as CSS-in-JS libraries do,
    // and constructed sheets) are in no markup: a style element whose rules are no longer its
    // text gets its rules for text, and constructed sheets a style element of their own.
    u"  const rulesOf = (sheet) => {"
    u"    try { return Array.from(sheet.cssRules, (r) => r.cssText).join('\\n'); }"
    u"    catch (e) { return null; }"
    u"  };"
    u"  const keepScriptRules = (doc) => {"
    u"    for (const style of doc.querySelectorAll('style')) {"
    u"      if (!style.sheet) continue;"
    u"      const rules = rulesOf(style.sheet);"
    u"      if (rules === null) continue;"
    u"      let own = null;"
    u"      try {"
    u"        const fresh = new doc.defaultView.CSSStyleSheet();"
    u"        fresh.replaceSync(style.textContent);"
    u"        own = rulesOf(fresh);"
    u"      } catch (e) {}"
    u"      if (own !== null && rules !== own) style.textContent = rules;"
    u"    }"
    u"    const adopted = (doc.adoptedStyleSheets || []).map(rulesOf).filter((r) => r);"
    u"    for (const kept of doc.querySelectorAll('style[data-adopted-rules]')) kept.remove();"
    u"    if (adopted.length) {"
    u"      const style = doc.createElement('style');"
    u"      style.setAttribute('data-adopted-rules', '');"
    u"      style.textContent = adopted.join('\\n');"
    u"      (doc.body || doc.documentElement).appendChild(style);"
    u"    }"
    u"  };"
    u"  let documents = [], length = 0;"
    u"  eachShown(document, [document.URL], (doc) => {"
    u"    if (!documents) return;"
    u"    keepScriptRules(doc);"
    u"    const type = doc.doctype ? new XMLSerializer().serializeToString(doc.doctype) : '';"
    u"    const markup = type + doc.documentElement.outerHTML;"
    u"    length += markup.length;"
    u"    documents = length > maxMarkup ? false : [...documents, [doc.URL, markup, "
    u"doc.characterSet]];"
    u"  });"
    u"  return [document.URL, text, documents];"
    u"})(%1, %2, %3, %4)";

// How often the document is asked while no report comes, and how long an unanswered question
// holds back the next (its document may have gone with the answer).
constexpr auto kPollPeriod = std::chrono::milliseconds(50);
// Chromium's longest URL (url::kMaxURLChars), which a page loaded as content must fit in.
constexpr qsizetype kMaxContentUrl = qsizetype{2} << 20;
constexpr auto kUnanswered = std::chrono::seconds(1);
// The most markup kept of one page, in UTF-16 code units as a script counts them (some 16 to 48
// MB in UTF-8): the pass over it runs in this process, under no page's memory limit, and its
// parse takes some ten times its text.
constexpr qsizetype kMaxMarkup = 16'000'000;

}  // namespace

BrowserEngine::BrowserEngine(const CodePage& fileNames, bool chromiumRefusesRemote)
    : blocker_(std::make_unique<Blocker>()),
      profile_(std::make_unique<QWebEngineProfile>()),  // off the record: nothing stored
      document_(std::make_unique<LoadedPage>()),
      fileNames_(fileNames) {
  profile_->setUrlRequestInterceptor(blocker_.get());
  profile_->setHttpCacheType(QWebEngineProfile::NoCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  // Scripts and settings are the profile's, so that every page it makes has them.
  QWebEngineScript stayOnPage;
  stayOnPage.setSourceCode(QString::fromUtf16(kStayOnPage));
  stayOnPage.setInjectionPoint(QWebEngineScript::DocumentCreation);
  stayOnPage.setWorldId(QWebEngineScript::ApplicationWorld);
  stayOnPage.setRunsOnSubFrames(false);
  profile_->scripts()->insert(stayOnPage);
  QWebEngineSettings* settings = profile_->settings();
  settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);  // no text in pictures
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                         !chromiumRefusesRemote);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  poll_.setInterval(kPollPeriod);
  QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
    if (probesAnswered_ == probesSent_ ||
        std::chrono::steady_clock::now() - lastProbe_ >= kUnanswered)
      Probe();
  });
  NewPage();
}

BrowserEngine::~BrowserEngine() {
  // A text still on its way may come while the page goes; it finds nothing to report to.
  ++generation_;
  poll_.stop();
  SetOnDocumentComplete(nullptr);
  if (busy_) EndPage();
  busy_ = false;
  view_.reset();
  page_.reset();
  profile_.reset();
}

void BrowserEngine::NewPage() {
  // The page's signals and questions go with it.
  view_.reset();
  page_ = std::make_unique<Page>(profile_.get(), *this);
  pageSpent_ = false;
  // A page without a view is laid out in no room at all (0x0), where a site's rules for the
  // narrowest phones apply. A view that is never shown gives it a desktop's window, the one
  // the built-in engine lays pages out for; the page stays hidden, as before.
  view_ = std::make_unique<QWebEngineView>();
  view_->setPage(page_.get());
  view_->resize(kViewportWidth, kViewportHeight);
  QWebEnginePage* page = page_.get();
  // A report names the URL the page had last, which may be another load's: any end of a load
  // only has the document asked. A failure of our page's load, after its start since the last
  // Navigate, fails it; refused loads elsewhere, and late ones of an earlier load, do not.
  QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                   [this](const QWebEngineLoadingInfo& info) {
                     const bool ours = PageOf(info.url()) == ourPage_;
                     switch (info.status()) {
                       case QWebEngineLoadingInfo::LoadStartedStatus:
                         if (ours) started_ = true;
                         return;
                       case QWebEngineLoadingInfo::LoadFailedStatus:
                         if (ours && started_ && busy_) {
                           const std::string reason = info.errorString().toStdString();
                           Fail(reason.empty() ? std::string("The load failed") : reason);
                           return;
                         }
                         break;
                       case QWebEngineLoadingInfo::LoadSucceededStatus:
                       case QWebEngineLoadingInfo::LoadStoppedStatus:
                         break;
                     }
                     if (busy_) Probe();
                   });
  // A page whose process dies (crashed, killed, out of memory) will never finish loading.
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page,
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     pageSpent_ = true;
                     if (!busy_) return;
                     const char* how =
                         status == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                         : status == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                             : "ended";
                     Fail(std::string("The browser's page process ") + how + " (status " +
                          std::to_string(exitCode) + ")");
                   });
  // What a browser would ask its user about is refused.
  QObject::connect(page, &QWebEnginePage::fullScreenRequested, page,
                   [](QWebEngineFullScreenRequest request) { request.reject(); });
  QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                   [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                     page->setFeaturePermission(origin, feature,
                                                QWebEnginePage::PermissionDeniedByUser);
                   });
  QObject::connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
                   [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
  QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                   [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

void BrowserEngine::EndPage() {
  // Chromium may hand the next page of the same site to this page's process, where a script
  // that never ends would hold it too.
  // Not once its end has been reported (the number may be another process's by now), nor
  // when Chromium runs in this very process (--single-process): the new page alone serves.
  const qint64 pid = page_->renderProcessPid();
  if (!pageSpent_ && pid > 0 && pid != getpid()) kill(static_cast<pid_t>(pid), SIGKILL);
  pageSpent_ = true;
}

void BrowserEngine::Navigate(std::string_view address) {
  const bool file = address.starts_with('/');
  if (file && IsBinaryFile(std::string(address))) throw Error(NotAWebPage(address));
  std::unique_ptr<Archive> archive = file ? OpenArchive(address) : nullptr;
  ++generation_;
  if (pageSpent_) NewPage();
  address_ = address;
  busy_ = true;
  loaded_ = false;
  error_.reset();
  archive_ = std::move(archive);
  // Chromium runs no script of an archive's page: it is shown as it was saved, unpacked too.
  profile_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts_ && !archive_);
  const std::string_view loaded = archive_ && archive_->copy ? archive_->copy->path() : address;
  ourUrl_ = file ? FileUrl(loaded) : QUrl(QStringLiteral("about:blank"));
  ourPage_ = PageOf(ourUrl_);
  ourLoadSent_ = false;
  started_ = false;
  blocker_->onlyFile = linkedFiles_ ? QByteArray() : ourPage_;
  blocker_->topPage = ourPage_;
  blocker_->archive = nullptr;
  ourContent_ = false;
  if (archive_) {
    // Its parts are Chromium's to decode, unless it would leave them out.
    blocker_->archive = [this](const QByteArray& file) {
      return file == ourPage_ || (archive_->unpacked != nullptr &&
                                  archive_->unpacked->Holds(file.mid(7).toStdString()));
    };
    if (!ChromiumServesItsParts(archive_->parts, inputEncoding_)) {
      try {
        LoadUnpackedArchive();
      } catch (const Error&) {
        busy_ = false;
        throw;
      }
    } else {
      page_->load(ourUrl_);
    }
  } else {
    ourContent_ = file && LoadDecoded(address, ourUrl_, NamedAsArchive(address));
    if (!ourContent_) page_->load(ourUrl_);
  }
  // Asked at once, the document still shown answers for an earlier load, or not at all.
  Probe();
  poll_.start();
}

bool BrowserEngine::LoadDecoded(std::string_view path, const QUrl& url, bool namedAsArchive) {
  // Qt WebEngine loads content as a data: URL of the escaped bytes, which Chromium takes up to
  // its limit on the length of a URL. Every two bytes of a page give at least one escaped
  // character, so a file of twice the limit is too large before it is read whole.
  // A page under an archive's name is always handed over: as its file, Chromium would take it
  // for an archive that it cannot read.
  const auto tooLarge = [&] {
    busy_ = false;
    const std::string how =
        namedAsArchive ? std::string("under a web archive's name") : "in " + inputEncoding_;
    return Error(fileNames_.FromUtf8("Cannot load page \"") + address_ +
                 fileNames_.FromUtf8("\". It is too large for the browser engine to read " + how +
                                     ": over 2 MiB escaped; the built-in engine reads it."));
  };
  std::string bytes;
  try {
    bytes = RealFileSystem().ReadFileStart(std::string(path), 2 * kMaxContentUrl + 1);
  } catch (const std::exception&) {
    return false;  // the load of the file says why it cannot be read, as for any page
  }
  const bool fits = bytes.size() <= 2 * static_cast<std::size_t>(kMaxContentUrl);
  std::string content;
  QString encoding = QStringLiteral("UTF-8");
  if (inputEncoding_.empty()) {
    // Chromium follows what the page declares, where our decoding reads UTF-8 text against it,
    // and misreads codes of GBK pages: those it is handed as GBK's superset gb18030, rewritten
    // where it still misreads them, so that its scripts and sheets are read in their page's
    // encoding as before. A page too large to hand over loads as its file, read as a browser
    // reads it: better mojibake than no text.
    if (!fits) {
      if (namedAsArchive) throw tooLarge();
      return false;
    }
    const std::optional<SniffResult> declared = DeclaredEncoding(bytes);
    if (declared && Utf8OverridesSniffing(*declared, bytes)) {
      content = DecodeToUtf8(bytes, "UTF-8");
    } else {
      const SniffResult page = PageEncoding(bytes, LocaleDefaultEncoding());
      std::optional<std::string> gbk;
      if (page.bomLength == 0) gbk = GbkBytesForChromium(bytes, page.encoding);
      if (gbk) {
        content = std::move(*gbk);
        encoding = QStringLiteral("gb18030");
      } else if (namedAsArchive) {
        content = DecodeToUtf8(std::string_view(bytes).substr(page.bomLength), page.encoding);
      } else {
        return false;
      }
    }
  } else {
    const SniffResult decoding = OverriddenEncoding(bytes, inputEncoding_);
    // Chromium reads it as its mark says.
    if (decoding.bomLength > 0 && !namedAsArchive) return false;
    if (!fits) throw tooLarge();
    content = DecodeToUtf8(std::string_view(bytes).substr(decoding.bomLength), decoding.encoding);
  }
  const QByteArray data(content.data(), static_cast<qsizetype>(content.size()));
  if (data.toPercentEncoding().size() + 64 > kMaxContentUrl) {
    if (inputEncoding_.empty() && !namedAsArchive) return false;
    throw tooLarge();
  }
  page_->setContent(data, QStringLiteral("text/html;charset=") + encoding, url);
  return true;
}

std::unique_ptr<BrowserEngine::Archive> BrowserEngine::OpenArchive(std::string_view path) {
  const std::string file(path);
  // A file that cannot be read is loaded all the same: the load says why, as for any page.
  std::string bytes;
  try {
    if (!IsWebArchive(RealFileSystem().ReadFileStart(file, kArchiveHeaderBytes))) return nullptr;
  } catch (const Error&) {
    return nullptr;
  }
  struct stat status {};
  if (stat(file.c_str(), &status) == 0 && status.st_size > kMaxArchiveBytes) {
    throw Error(fileNames_.FromUtf8("Cannot load page \"") + file +
                fileNames_.FromUtf8("\". It is a web archive over " +
                                    std::to_string(kMaxArchiveBytes >> 20) +
                                    " MiB, too large for the browser engine to read; the "
                                    "built-in engine reads it."));
  }
  try {
    bytes = RealFileSystem().ReadFile(file);
  } catch (const Error&) {
    return nullptr;
  }
  std::unique_ptr<Archive> archive;
  try {
    archive = std::make_unique<Archive>(Archive{WebArchive(bytes), nullptr, nullptr});
  } catch (const Error& e) {
    throw Error(fileNames_.FromUtf8("Cannot load page \"") + file +
                fileNames_.FromUtf8(std::string("\". ") + e.what()));
  }
  // Chromium knows an archive by its file's name (or a server's multipart/related type):
  // under another name, such as the page spooled from standard input, it would show its text.
  if (!NamedAsArchive(path)) {
    archive->copy = std::make_unique<TemporaryFile>("quorvel-", ".mhtml");
    if (!WriteAll(archive->copy->fd(), bytes.data(), bytes.size()) || !archive->copy->Close()) {
      throw Error("cannot write the temporary file \"" + archive->copy->path() +
                  "\": " + SystemReason(errno));
    }
  }
  return archive;
}

void BrowserEngine::LoadUnpackedArchive() {
  archive_->unpacked = std::make_unique<UnpackedArchive>(archive_->parts, inputEncoding_);
  // The load starts again, from the page's file: what the archive's document still answers is
  // stale.
  ++generation_;
  ourUrl_ = FileUrl(archive_->unpacked->RootFile());
  ourPage_ = PageOf(ourUrl_);
  ourLoadSent_ = started_ = false;
  blocker_->onlyFile.clear();
  blocker_->topPage = ourPage_;
  page_->load(ourUrl_);
}

bool BrowserEngine::AcceptNavigation(const QUrl& url, bool isMainFrame) {
  // The page's frames may load what the blocker lets through.
  if (!isMainFrame) return true;
  // Content is loaded by a data: URL, whose document takes the file's URL.
  const bool ours = ourContent_ ? url.scheme() == QLatin1String("data") : PageOf(url) == ourPage_;
  if (!ourLoadSent_ && ours) {
    // Its start may go unreported, after a page that left in the middle of its load.
    ourLoadSent_ = started_ = true;
    return true;
  }
  // Anything else is the page leaving, which stays where it is; its document has kept its text.
  if (busy_) Probe();
  return false;
}

void BrowserEngine::Probe() {
  const unsigned generation = generation_;
  const unsigned probe = ++probesSent_;
  lastProbe_ = std::chrono::steady_clock::now();
  page_->runJavaScript(
      QString::fromUtf16(kProbe)
          .arg(generation)
          .arg(keepMarkup_ ? QStringLiteral("true") : QStringLiteral("false"))
          .arg(kMaxMarkup)
          .arg(archive_ && scripts_ ? QStringLiteral("true") : QStringLiteral("false")),
      QWebEngineScript::ApplicationWorld,
      [this, generation, probe](const QVariant& answer) { Probed(generation, probe, answer); });
}

void BrowserEngine::Probed(unsigned generation, unsigned probe, const QVariant& answer) {
  probesAnswered_ = std::max(probesAnswered_, probe);
  if (generation != generation_ || !busy_) return;
  const QVariantList said = answer.toList();
  // Not done yet, read by an earlier load, or another page's document: a later report or the
  // poll asks again.
  if (said.size() != 2 && said.size() != 3) return;
  if (PageOf(QUrl(said[0].toString())) != ourPage_) return;
  document_->markup.clear();
  document_->markupTooLong.reset();
  if (said.size() == 3) KeepShownMarkup(said[2]);
  // An archive that Chromium shows nothing of (one it cannot read, the frames of one, which it
  // keeps from the page) is read unpacked instead.
  if (archive_ && !archive_->unpacked && (said[1].isNull() || said[1].toList().isEmpty())) {
    try {
      LoadUnpackedArchive();
      Probe();
    } catch (const Error& e) {
      Fail(e.what());
    }
    return;
  }
  if (said[1].isNull()) {
    Finish(std::nullopt);
    return;
  }
  // The texts of the documents shown, a line break between them.
  std::string text;
  bool first = true;
  for (const QVariant& shown : said[1].toList()) {
    const QVariantList urlEncodingText = shown.toList();
    if (urlEncodingText.size() != 3) continue;
    if (!first) text += '\n';
    first = false;
    text += InStandardCharacters(urlEncodingText[0].toString(), urlEncodingText[1].toString(),
                                 urlEncodingText[2].toString());
  }
  Finish(std::move(text));
}

std::string BrowserEngine::InStandardCharacters(const QString& url, const QString& encoding,
                                                const QString& text) const {
  const QUrl documentUrl(url);
  std::string utf8 = text.toStdString();
  // The page handed over from here holds no code that Chromium misreads.
  if ((!archive_ && !documentUrl.isLocalFile()) ||
      (ourContent_ && PageOf(documentUrl) == ourPage_)) {
    return utf8;
  }
  return RestoreMisreadCharacters(std::move(utf8), encoding.toStdString(),
                                  [&] { return DocumentBytes(documentUrl); });
}

const ArchivePart* BrowserEngine::ArchivePartOf(const QUrl& url) const {
  if (!archive_) return nullptr;
  const QByteArray page = PageOf(url);
  if (archive_->unpacked) return archive_->unpacked->PartOf(page.mid(7).toStdString());
  if (page == ourPage_) return &archive_->parts.Root();
  return archive_->parts.Find(url.toString().toStdString(), {});
}

std::optional<std::string> BrowserEngine::DocumentBytes(const QUrl& url) const {
  // An archive's documents are its parts, never files: a location in it may name one of the
  // machine's files.
  if (const ArchivePart* part = ArchivePartOf(url)) return part->body;
  if (archive_) return std::nullopt;
  try {
    return RealFileSystem().ReadFile(PageOf(url.adjusted(QUrl::RemoveQuery)).mid(7).toStdString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void BrowserEngine::KeepShownMarkup(const QVariant& documents) {
  if (documents.typeId() == QMetaType::Bool) {
    document_->markupTooLong =
        fileNames_.FromUtf8("Cannot load page \"") + address_ +
        fileNames_.FromUtf8("\". Its markup as its scripts left it is over " +
                            std::to_string(kMaxMarkup / 1'000'000) +
                            " million characters, too long to find its main content in.");
    return;
  }
  for (const QVariant& shown : documents.toList()) {
    const QVariantList urlMarkupEncoding = shown.toList();
    if (urlMarkupEncoding.size() != 3) continue;
    const QUrl url(urlMarkupEncoding[0].toString());
    ScriptedMarkup markup;
    markup.markup =
        InStandardCharacters(urlMarkupEncoding[0].toString(), urlMarkupEncoding[2].toString(),
                             urlMarkupEncoding[1].toString());
    if (archive_ && archive_->unpacked) {
      // Its links to the files it was unpacked into name their parts again: its sheets are the
      // archive's parts, never the machine's files, which a link of the page may name.
      const ArchivePart* part = ArchivePartOf(url);
      markup.markup = archive_->unpacked->WithPartAddresses(std::move(markup.markup));
      markup.archive = address_;
      markup.location = part != nullptr ? part->base : std::string();
    } else if (archive_) {
      // Its linked sheets are the archive's parts.
      const ArchivePart* part = ArchivePartOf(url);
      markup.archive = address_;
      markup.location = part != nullptr ? part->base : url.toString().toStdString();
    } else if (linkedFiles_ && url.isLocalFile()) {
      // Its linked sheets as they lie beside its file, unless the page may load no other file.
      markup.file = PageOf(url.adjusted(QUrl::RemoveQuery)).mid(7).toStdString();
    }
    markup.scripting = scripts_;
    document_->markup.push_back(std::move(markup));
  }
}

void BrowserEngine::Fail(const std::string& reason) {
  error_ =
      fileNames_.FromUtf8("Cannot load page \"") + address_ + fileNames_.FromUtf8("\". " + reason);
  ++generation_;  // an answer still on its way is stale now
  busy_ = false;
  poll_.stop();
  ReportDocumentComplete();
}

void BrowserEngine::Finish(std::optional<std::string> text) {
  document_->hasBody = text.has_value();
  document_->body.text = std::move(text).value_or(std::string());
  loaded_ = true;
  busy_ = false;
  poll_.stop();
  ReportDocumentComplete();
}

HtmlDocument* BrowserEngine::Document() {
  if (error_) throw Error(*error_);
  return loaded_ ? document_.get() : nullptr;
}

void BrowserEngine::Stop() {
  ++generation_;  // reports of the stopped load are stale now
  poll_.stop();
  // Its scripts may be running still, or for ever.
  if (busy_) EndPage();
  busy_ = false;
}

const std::vector<std::string>& BrowserEngine::BlockedRequests() const {
  return blocker_->blocked;
}

void BrowserEngine::SetScripts(bool allowed) {
  scripts_ = allowed;
  profile_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, allowed);
}

void BrowserEngine::SetInputEncoding(std::string_view encoding) {
  inputEncoding_ = std::string(encoding);
  // For what loads as a file; an empty name leaves Chromium's own default.
  profile_->settings()->setDefaultTextEncoding(QString::fromStdString(inputEncoding_));
}

void BrowserEngine::SetConsoleHandler(ConsoleHandler handler) {
  console_ = std::move(handler);
}

}  // namespace quorvel

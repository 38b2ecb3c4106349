#include "engine/browser/BrowserEngine.h"

#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "platform/Error.h"

namespace quorvel {

// Lets through what stays on this machine; blocks and notes everything else.
class BrowserEngine::Blocker final : public QWebEngineUrlRequestInterceptor {
 public:
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme == u"file" || scheme == u"data" || scheme == u"blob" || scheme == u"about") return;
    info.block(true);
    blocked.push_back(info.requestUrl().toString().toStdString());
  }
  std::vector<std::string> blocked;
};

// The page, with its ways out under the engine's control.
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
  bool hasBody = false;
  class Body body;
};

namespace {

// HTML standard, the innerText/outerText getter, on the body; null for a page without one.
constexpr char16_t kBodyText[] = u"document.body ? document.body.outerText : null";

// HTML standard, the navigate event: the page's own attempts to load another document are
// cancelled where they start, so that its parser goes on and its text stays whole. Changes of
// the fragment stay in the document and pass; a form's submission is left to the refusal of
// the navigation, since Chromium never reports the end of a load whose submission was
// cancelled here. Runs apart from the page's scripts, which cannot undo it.
constexpr char16_t kStayOnPage[] =
    u"if (self.navigation) navigation.addEventListener('navigate', (e) => {"
    u"  if (e.cancelable && !e.hashChange && !e.formData) e.preventDefault();"
    u"});";

}  // namespace

BrowserEngine::BrowserEngine(const CodePage& fileNames, bool chromiumRefusesRemote)
    : blocker_(std::make_unique<Blocker>()),
      profile_(std::make_unique<QWebEngineProfile>()),  // off the record: nothing stored
      document_(std::make_unique<LoadedPage>()),
      fileNames_(fileNames) {
  profile_->setUrlRequestInterceptor(blocker_.get());
  profile_->setHttpCacheType(QWebEngineProfile::NoCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  page_ = std::make_unique<Page>(profile_.get(), *this);
  QWebEngineScript stayOnPage;
  stayOnPage.setSourceCode(QString::fromUtf16(kStayOnPage));
  stayOnPage.setInjectionPoint(QWebEngineScript::DocumentCreation);
  stayOnPage.setWorldId(QWebEngineScript::ApplicationWorld);
  stayOnPage.setRunsOnSubFrames(false);
  page_->scripts().insert(stayOnPage);
  QWebEngineSettings* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);  // no text in pictures
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                         !chromiumRefusesRemote);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  // Reports count for the load of our page that started after the last Navigate, whatever its
  // fragment has become; reports of refused loads elsewhere, and late ones of an earlier load,
  // do not.
  QObject::connect(page_.get(), &QWebEnginePage::loadingChanged, page_.get(),
                   [this](const QWebEngineLoadingInfo& info) {
                     if (info.url().adjusted(QUrl::RemoveFragment) != ourUrl_) return;
                     if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                       started_ = true;
                       return;
                     }
                     if (!started_) return;
                     LoadEnded(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus,
                               info.status() == QWebEngineLoadingInfo::LoadStoppedStatus,
                               info.errorString().toStdString());
                   });
  // A page whose process dies (crashed, killed, out of memory) will never finish loading.
  QObject::connect(page_.get(), &QWebEnginePage::renderProcessTerminated, page_.get(),
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     if (!busy_) return;
                     const char* how =
                         status == QWebEnginePage::CrashedTerminationStatus  ? "crashed"
                         : status == QWebEnginePage::KilledTerminationStatus ? "was killed"
                                                                             : "ended";
                     Fail(std::string("The browser's page process ") + how + " (status " +
                          std::to_string(exitCode) + ")");
                   });
}

BrowserEngine::~BrowserEngine() {
  // A text still on its way may come while the page goes; it finds nothing to report to.
  ++generation_;
  busy_ = false;
  SetOnDocumentComplete(nullptr);
  page_.reset();
  profile_.reset();
}

void BrowserEngine::Navigate(std::string_view address) {
  ++generation_;
  address_ = address;
  busy_ = true;
  loaded_ = false;
  error_.reset();
  const bool file = address.starts_with('/');
  ourUrl_ = file ? QUrl::fromLocalFile(
                       QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())))
                 : QUrl(QStringLiteral("about:blank"));
  ourLoadSent_ = false;
  started_ = false;
  reading_ = false;
  page_->load(ourUrl_);
}

bool BrowserEngine::AcceptNavigation(const QUrl& url, bool isMainFrame) {
  // The page's frames may load what the blocker lets through.
  if (!isMainFrame) return true;
  if (!ourLoadSent_ && url.adjusted(QUrl::RemoveFragment) == ourUrl_) {
    // Its start may go unreported, after a page that left in the middle of its load.
    ourLoadSent_ = started_ = true;
    return true;
  }
  // Anything else is the page leaving, which the page loaded stops for (its parser too): its
  // text is read now, as it stands.
  if (busy_ && !reading_) ReadText();
  return false;
}

void BrowserEngine::LoadEnded(bool succeeded, bool stopped, std::string reason) {
  if (!busy_ || reading_) return;
  // A load that the page itself stopped (window.stop(), or a form it submitted before its
  // refusal came) keeps the text it has; our own stop makes this report stale.
  if (!succeeded && !stopped) {
    Fail(reason.empty() ? std::string("The load failed") : reason);
    return;
  }
  // The text is read now, while the page stands as loaded.
  ReadText();
}

void BrowserEngine::ReadText() {
  reading_ = true;
  const unsigned generation = generation_;
  page_->runJavaScript(QString::fromUtf16(kBodyText), QWebEngineScript::ApplicationWorld,
                       [this, generation](const QVariant& result) {
                         if (result.isNull() || !result.isValid()) {
                           TextRead(generation, std::nullopt);
                         } else {
                           TextRead(generation, result.toString().toStdString());
                         }
                       });
}

void BrowserEngine::Fail(const std::string& reason) {
  error_ = fileNames_.FromUtf8("Cannot load page \"" + address_ + "\". " + reason);
  ++generation_;  // a text still on its way is stale now
  busy_ = false;
  ReportDocumentComplete();
}

void BrowserEngine::TextRead(unsigned generation, std::optional<std::string> text) {
  if (generation != generation_ || !busy_) return;
  document_->hasBody = text.has_value();
  document_->body.text = text.value_or(std::string());
  loaded_ = true;
  busy_ = false;
  ReportDocumentComplete();
}

HtmlDocument* BrowserEngine::Document() {
  if (error_) throw Error(*error_);
  return loaded_ ? document_.get() : nullptr;
}

void BrowserEngine::Stop() {
  ++generation_;  // reports of the stopped load are stale now
  busy_ = false;
  page_->triggerAction(QWebEnginePage::Stop);
}

const std::vector<std::string>& BrowserEngine::BlockedRequests() const {
  return blocker_->blocked;
}

void BrowserEngine::SetConsoleHandler(ConsoleHandler handler) {
  console_ = std::move(handler);
}

}  // namespace quorvel

#include "browser/BrowserEngine.h"

#include <algorithm>

#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "engine/Viewport.h"
#include "platform/Error.h"

namespace quorvel {

// Lets through what stays on this machine; blocks and notes everything else.
class BrowserEngine::Blocker final : public QWebEngineUrlRequestInterceptor {
 public:
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme();
    const bool file = scheme == u"file";
    const bool otherFile = file && !onlyFile.isEmpty() &&
                           url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) != onlyFile;
    if (!otherFile && (file || scheme == u"data" || scheme == u"blob" || scheme == u"about")) {
      return;
    }
    info.block(true);
    blocked.push_back(url.toString().toStdString());
  }
  std::vector<std::string> blocked;
  QUrl onlyFile;  // when set, the one file that may load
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

// Whether the document is done, for the load numbered by the argument: [URL] while it is not,
// or when an earlier load has read it; [URL, text] once it has loaded, stopped or tried to
// leave, the text null without a body. A document answers for one load only, so that the one
// still shown when the next load starts is not taken for the next page.
constexpr char16_t kProbe[] =
    u"((load) => {"
    u"  const page = self.quorvelPage || (self.quorvelPage = {});"
    u"  if (page.load !== undefined && page.load !== load) return [document.URL];"
    u"  const left = 'left' in page;"
    u"  if (!left && document.readyState !== 'complete') return [document.URL];"
    u"  page.load = load;"
    u"  return [document.URL, left ? page.left : document.body ? document.body.outerText : null];"
    u"})(%1)";

// How often the document is asked while no report comes, and how long an unanswered question
// holds back the next (its document may have gone with the answer).
constexpr auto kPollPeriod = std::chrono::milliseconds(50);
constexpr auto kUnanswered = std::chrono::seconds(1);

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
  // A page without a view is laid out in no room at all (0x0), where a site's rules for the
  // narrowest phones apply. A view that is never shown gives it a desktop's window, the one
  // the built-in engine lays pages out for; the page stays hidden, as before.
  view_ = std::make_unique<QWebEngineView>();
  view_->setPage(page_.get());
  view_->resize(kViewportWidth, kViewportHeight);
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
  // A report names the URL the page had last, which may be another load's: any end of a load
  // only has the document asked. A failure of our page's load, after its start since the last
  // Navigate, fails it; refused loads elsewhere, and late ones of an earlier load, do not.
  QObject::connect(page_.get(), &QWebEnginePage::loadingChanged, page_.get(),
                   [this](const QWebEngineLoadingInfo& info) {
                     const bool ours = info.url().adjusted(QUrl::RemoveFragment) == ourUrl_;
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
  poll_.setInterval(kPollPeriod);
  QObject::connect(&poll_, &QTimer::timeout, page_.get(), [this] {
    if (probesAnswered_ == probesSent_ ||
        std::chrono::steady_clock::now() - lastProbe_ >= kUnanswered)
      Probe();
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
  poll_.stop();
  SetOnDocumentComplete(nullptr);
  view_.reset();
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
  blocker_->onlyFile = linkedFiles_ ? QUrl() : ourUrl_;
  page_->load(ourUrl_);
  // Asked at once, the document still shown answers for an earlier load, or not at all.
  Probe();
  poll_.start();
}

bool BrowserEngine::AcceptNavigation(const QUrl& url, bool isMainFrame) {
  // The page's frames may load what the blocker lets through.
  if (!isMainFrame) return true;
  if (!ourLoadSent_ && url.adjusted(QUrl::RemoveFragment) == ourUrl_) {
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
      QString::fromUtf16(kProbe).arg(generation), QWebEngineScript::ApplicationWorld,
      [this, generation, probe](const QVariant& answer) { Probed(generation, probe, answer); });
}

void BrowserEngine::Probed(unsigned generation, unsigned probe, const QVariant& answer) {
  probesAnswered_ = std::max(probesAnswered_, probe);
  if (generation != generation_ || !busy_) return;
  const QVariantList said = answer.toList();
  // Not done yet, read by an earlier load, or another page's document: a later report or the
  // poll asks again.
  if (said.size() != 2) return;
  if (QUrl(said[0].toString()).adjusted(QUrl::RemoveFragment) != ourUrl_) return;
  if (said[1].isNull()) {
    Finish(std::nullopt);
  } else {
    Finish(said[1].toString().toStdString());
  }
}

void BrowserEngine::Fail(const std::string& reason) {
  error_ = fileNames_.FromUtf8("Cannot load page \"" + address_ + "\". " + reason);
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
  busy_ = false;
  poll_.stop();
  page_->triggerAction(QWebEnginePage::Stop);
}

const std::vector<std::string>& BrowserEngine::BlockedRequests() const {
  return blocker_->blocked;
}

void BrowserEngine::SetScripts(bool allowed) {
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, allowed);
}

void BrowserEngine::SetConsoleHandler(ConsoleHandler handler) {
  console_ = std::move(handler);
}

}  // namespace quorvel

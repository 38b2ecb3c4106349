#include "engine/browser/BrowserEngine.h"

#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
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

}  // namespace

BrowserEngine::BrowserEngine(bool chromiumRefusesRemote)
    : blocker_(std::make_unique<Blocker>()),
      profile_(std::make_unique<QWebEngineProfile>()),  // off the record: nothing stored
      document_(std::make_unique<LoadedPage>()) {
  profile_->setUrlRequestInterceptor(blocker_.get());
  profile_->setHttpCacheType(QWebEngineProfile::NoCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  page_ = std::make_unique<QWebEnginePage>(profile_.get());
  QWebEngineSettings* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);  // no text in pictures
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                         !chromiumRefusesRemote);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  // Reports count for the load that started after the last Navigate (a page that sends itself
  // elsewhere while loading starts another); a late report of an earlier load does not.
  QObject::connect(page_.get(), &QWebEnginePage::loadingChanged, page_.get(),
                   [this](const QWebEngineLoadingInfo& info) {
                     const std::string url = info.url().toString().toStdString();
                     if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                       currentLoad_ = url;
                       return;
                     }
                     if (url != currentLoad_) return;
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
  currentLoad_.clear();
  const bool file = address.starts_with('/');
  page_->load(file ? QUrl::fromLocalFile(
                         QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())))
                   : QUrl(QStringLiteral("about:blank")));
}

void BrowserEngine::LoadEnded(bool succeeded, bool stopped, std::string reason) {
  if (!busy_) return;
  if (!succeeded) {
    Fail(stopped          ? std::string("The load was stopped")
         : reason.empty() ? std::string("The load failed")
                          : reason);
    return;
  }
  const unsigned generation = generation_;
  // The text is read now, while the page stands as loaded; the load counts as finished when it
  // has come.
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
  error_ = "Cannot load page \"" + address_ + "\". " + reason;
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

}  // namespace quorvel

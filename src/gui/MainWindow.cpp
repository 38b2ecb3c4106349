// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "gui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>
#include <utility>

#include "core/ConfigIni.h"
#include "core/PooledEngine.h"
#include "core/Settings.h"
#include "core/TextCleanup.h"
#include "gui/WindowTexts.h"
#include "platform/Ascii.h"
#include "platform/Error.h"
#include "platform/Path.h"
#if QUORVEL_HAVE_BROWSER
#include "browser/BrowserEngine.h"
#endif

namespace quorvel {
namespace {

// The instant-messaging client's own scheme for opening a chat with an account.
constexpr const char* kContactLinkPrefix = "tencent://message/?uin=";

// The desktop's own face for the window's texts, with a sans-serif CJK face for its Chinese:
// left to the fallback, Chinese may come in a serif face or one with Japanese forms.
QFont WindowFont(qreal pointSize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  families << QStringLiteral("Noto Sans CJK SC");
  font.setFamilies(families);
  font.setPointSizeF(pointSize);
  return font;
}

// The design's sizes: 12 and 14 pixels at 96 dots per inch.
constexpr qreal kWindowPointSize = 9;
constexpr qreal kStatusPointSize = 10.5;

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

QPlainTextEdit* MakeMemo(QGroupBox* group) {
  auto* memo = new QPlainTextEdit(group);
  memo->setMinimumSize(306, 189);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setTabChangesFocus(true);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(memo);
  return memo;
}

// The width of the status label when it shows a percentage.
constexpr int kStatusWidth = 88;

// How often the status strip shows the run's progress: ten times a second reads as smooth,
// and each paint of it costs the run's thread as much as several pages.
constexpr std::chrono::milliseconds kStatusPaintPeriod{100};

// The wait for a page on pbGetTxt: from empty to full in twenty steps, then again. A page
// read sooner than kWaitShownAfter leaves the bar full: most take a millisecond, and a bar
// emptied and filled for each of them would only flicker.
constexpr int kWaitMax = 100;
constexpr int kWaitStep = 5;
constexpr std::chrono::milliseconds kWaitShownAfter{100};

// The property of an option box that holds the value the settings store for it.
constexpr const char* kTag = "Tag";

// Each option box and the settings' value it keeps in its Tag.
struct BoxSetting {
  QCheckBox* MainWindow::*box;
  std::int32_t Settings::*value;
};
constexpr BoxSetting kBoxSettings[] = {
    {&MainWindow::chk1, &Settings::htmlEquateTxt},
    {&MainWindow::chk2, &Settings::htmlTotalTxt},
    {&MainWindow::chk3, &Settings::autoCall},
    {&MainWindow::chkAutoDelRow, &Settings::autoDelRow},
    {&MainWindow::chkNaturalOrder, &Settings::naturalOrder},
    {&MainWindow::chkMainContent, &Settings::mainContent},
};

// PageTimeout=SECONDS in the Main section: 0 (the default, as the wait has none) to a day.
std::chrono::milliseconds PageTimeoutSetting(const ConfigLocation& config) {
  const std::int32_t seconds = ReadConfigInteger("Main", "PageTimeout", 0, config);
  return std::chrono::seconds(std::clamp<std::int32_t>(seconds, 0, 86400));
}

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

MainWindow::MainWindow() : MainWindow(Environment{}) {}

MainWindow::MainWindow(Environment environment) : env_(std::move(environment)) {
  if (!env_.requestQuit) env_.requestQuit = [] { QCoreApplication::exit(0); };
  if (!env_.openUrl) env_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  setWindowTitle(Text(texts::kCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(WindowFont(kWindowPointSize));
  // The window's message boxes and folder picker take its font.
  setAttribute(Qt::WA_WindowPropagation);

  // Each control takes the room its text needs in the fonts and scale at hand; the design's
  // sizes are the least it gets.
  lbl1 = new QLabel(Text(texts::kLbl1), this);
  edtHtmlDir = new QLineEdit(this);
  edtHtmlDir->setMinimumWidth(361);
  // A drop on the folder text is the window's: a folder's path, not the dragged text.
  edtHtmlDir->setAcceptDrops(false);
  setAcceptDrops(true);
  btnSelDir = new QToolButton(this);
  btnSelDir->setText(Text(texts::kBtnSelDir));
  btnSelDir->setMinimumWidth(49);
  btnSelDir->setFocusPolicy(Qt::NoFocus);
  lbl2 = new QLabel(Text(texts::kLbl2), this);
  SetTextColour(lbl2, QColor(0, 0, 128));
  lbl3 = new QLabel(Text(texts::kLbl3), this);
  SetTextColour(lbl3, Qt::red);
  lbl4 = new ClickLabel(Text(texts::kLbl4), this);
  SetTextColour(lbl4, Qt::red);
  QFont underlined = font();
  underlined.setUnderline(true);
  lbl4->setFont(underlined);
  lbl4->setCursor(Qt::PointingHandCursor);
  auto* contact = new QHBoxLayout;
  contact->setSpacing(0);
  contact->addStretch();
  contact->addWidget(lbl3);
  contact->addWidget(lbl4);
  contact->addStretch();
  auto* folderRow = new QGridLayout;
  folderRow->setHorizontalSpacing(12);
  folderRow->setVerticalSpacing(2);
  folderRow->addWidget(lbl1, 0, 0);
  folderRow->addWidget(edtHtmlDir, 1, 0);
  folderRow->addWidget(btnSelDir, 1, 1);
  folderRow->addLayout(contact, 0, 2);
  folderRow->addWidget(lbl2, 1, 2);
  folderRow->setColumnStretch(0, 1);

  grp1 = new QGroupBox(Text(texts::kGrp1), this);
  chk1 = new QCheckBox(Text(texts::kChk1), grp1);
  chk2 = new QCheckBox(Text(texts::kChk2), grp1);
  chk3 = new QCheckBox(Text(texts::kChk3), grp1);
  chk3->setChecked(true);
  chk3->setEnabled(false);
  chkAutoDelRow = new QCheckBox(Text(texts::kChkAutoDelRow), grp1);
  chkNaturalOrder = new QCheckBox(Text(texts::kChkNaturalOrder), grp1);
  chkMainContent = new QCheckBox(Text(texts::kChkMainContent), grp1);
  auto* options = new QGridLayout(grp1);
  options->setContentsMargins(13, 4, 6, 4);
  options->setHorizontalSpacing(12);
  options->setVerticalSpacing(4);
  options->addWidget(chk1, 0, 0);
  options->addWidget(chk2, 0, 1);
  options->addWidget(chk3, 1, 0);
  options->addWidget(chkAutoDelRow, 1, 1);
  options->addWidget(chkMainContent, 2, 0);
  options->addWidget(chkNaturalOrder, 2, 1);

  grp2 = new QGroupBox(Text(texts::kGrp2), this);
  mmoBegin = MakeMemo(grp2);
  grp3 = new QGroupBox(Text(texts::kGrp3), this);
  mmoEnd = MakeMemo(grp3);
  auto* memos = new QHBoxLayout;
  memos->setSpacing(7);
  memos->addWidget(grp2, 1);
  memos->addWidget(grp3, 1);

  btnStartSwith = new QPushButton(Text(texts::kBtnStartSwith), this);
  btnStartSwith->setMinimumSize(75, 41);
  btnStartSwith->setAutoDefault(false);
  btnClose = new QPushButton(Text(texts::kBtnClose), this);
  btnClose->setMinimumSize(75, 41);
  btnClose->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addSpacing(61);
  buttons->addWidget(btnStartSwith);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  buttons->addSpacing(97);

  pnl1 = new QFrame(this);
  pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  lblPercent = new QLabel(pnl1);
  lblPercent->setFixedWidth(kStatusWidth);
  lblPercent->setMinimumHeight(21);
  lblPercent->setAlignment(Qt::AlignCenter);
  lblPercent->setFont(WindowFont(kStatusPointSize));
  pbSwith = new QProgressBar(pnl1);
  pbSwith->setTextVisible(false);
  pbSwith->setValue(0);
  pbGetTxt = new QProgressBar(pnl1);
  pbGetTxt->setTextVisible(false);
  pbGetTxt->setValue(0);
  auto* status = new QHBoxLayout(pnl1);
  status->setContentsMargins(2, 2, 2, 2);
  status->setSpacing(0);
  status->addWidget(lblPercent);
  status->addWidget(pbSwith, 1);
  status->addWidget(pbGetTxt, 1);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(3, 6, 3, 6);
  body->setSpacing(6);
  body->addLayout(folderRow);
  body->addWidget(grp1);
  body->addLayout(memos, 1);
  body->addLayout(buttons);
  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addLayout(body, 1);
  form->addWidget(pnl1);
  // Not resizable: the size its texts need, at least the design's.
  setFixedSize(sizeHint().expandedTo(QSize(631, 425)));

  setTabOrder(edtHtmlDir, chk1);
  setTabOrder(chk1, chk2);
  setTabOrder(chk2, chk3);
  setTabOrder(chk3, chkAutoDelRow);
  setTabOrder(chkAutoDelRow, chkNaturalOrder);
  setTabOrder(chkNaturalOrder, chkMainContent);
  setTabOrder(chkMainContent, btnStartSwith);
  setTabOrder(btnStartSwith, btnClose);
  setTabOrder(btnClose, mmoBegin);
  setTabOrder(mmoBegin, mmoEnd);

  connect(btnSelDir, &QToolButton::clicked, this, [this] { btnSelDirClick(); });
  // A click is a press let go. One pressed during a run that has ended since, its last page
  // read under the held button, was meant to stop it: it starts nothing.
  connect(btnStartSwith, &QPushButton::pressed, this, [this] { pressedInRun_ = running_; });
  connect(btnStartSwith, &QPushButton::clicked, this, [this] {
    if (std::exchange(pressedInRun_, false) && !running_) return;
    btnStartSwithClick();
  });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(lbl4, &ClickLabel::clicked, this, [this] { lbl4Click(); });
  statusPaint_.setInterval(kStatusPaintPeriod);
  pnl1->installEventFilter(this);
  connect(&statusPaint_, &QTimer::timeout, this, [this] { PaintStatusNow(); });
  // Every change of state, also one the program makes, runs the click handler.
  for (QCheckBox* box : {chk1, chk2, chk3, chkAutoDelRow, chkNaturalOrder, chkMainContent}) {
    connect(box, &QCheckBox::toggled, this, [this, box] { chk1Click(box); });
  }

  // Keys of their own choose the engine, scripts and the text's encoding; the settings written
  // at close leave their lines alone. An encoding the window does not know leaves the locale's.
  encoding_ = TextEncodingNamed(ReadConfigString("Main", "Encoding", "", env_.config))
                  .value_or(TextEncoding::Locale);
  // Scripts=0 reads pages as saved: no script runs, noscript shows.
  const bool scripts = ReadConfigInteger("Main", "Scripts", 1, env_.config) != 0;
  // InputEncoding=NAME reads every page in that encoding whatever it declares, as
  // --input-encoding does; a name the window does not know leaves each page its own.
  const std::string inputEncoding(
      PageEncodingNamed(ReadConfigString("Main", "InputEncoding", "", env_.config)).value_or(""));
  // KeepGoing=1 reads on past a page that cannot be read; PageTimeout=SECONDS (0, the default:
  // none) gives up a page that takes longer, so that a run with both passes a runaway page by
  // itself.
  keepGoing_ = ReadConfigInteger("Main", "KeepGoing", 0, env_.config) != 0;
  pageTimeout_ = PageTimeoutSetting(env_.config);
  // Mht=1 reads web archives as pages, as --mht does.
  webArchives_ = ReadConfigInteger("Main", "Mht", 0, env_.config) != 0;
#if QUORVEL_HAVE_BROWSER
  if (AsciiLowerCase(ReadConfigString("Main", "Engine", "", env_.config)) == "browser") {
    auto browser = std::make_unique<BrowserEngine>(env_.cp);
    browser->SetScripts(scripts);
    browser->SetInputEncoding(inputEncoding);
    wbMain_ = std::move(browser);
  }
#endif
  if (!wbMain_) {
    // Pages are read by worker processes, ahead of the run, so a slow page never freezes the
    // window. Its wait keeps no time limit; the memory limit stays.
    PagePool::Options pool;
    pool.executable = env_.workerProgram.empty() ? path::RunningProgram() : env_.workerProgram;
    pool.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    pool.pageTimeout = pageTimeout_;
    pool.scripting = scripts;
    pool.inputEncoding = inputEncoding;
    auto pooled = std::make_unique<PooledEngine>(events_, pool, env_.cp);
    pooled_ = pooled.get();
    wbMain_ = std::move(pooled);
  }
  pbGetTxtBar_ = std::make_unique<QtProgressBar>(pbGetTxt);
  pbSwithBar_ = std::make_unique<QtProgressBar>(pbSwith);
  reader_ = std::make_unique<PageReader>(*wbMain_, events_, env_.cp,
                                         [this](PageWait wait) { PageWaitReport(wait); });
  if (pooled_ == nullptr) reader_->SetPageTimeout(pageTimeout_);
  // A stop ends the page under way at once, however long that page would take.
  reader_->SetStopRequested([this] { return stopRequested_; });
  wbMain_->SetOnDocumentComplete([this] { wbMainDocumentComplete(); });

  // Centred, with its title bar on the screen however large the scale makes it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    const QPoint centred = available.center() - rect().center();
    move(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
  }
  FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate() {
  const Settings settings = LoadSettings(env_.config);
  edtHtmlDir->setText(Wide(settings.htmlDir));
  for (const BoxSetting& setting : kBoxSettings) {
    QCheckBox* box = this->*setting.box;
    const std::int32_t value = settings.*setting.value;
    // The Tag keeps what was stored unless the state changes, which runs the click handler.
    box->setProperty(kTag, value);
    box->setChecked(value == 1);
  }
  reader_->LoadStartPage();
}

namespace {

// Qt's folder dialog, showing the page files beside the folders. A page chosen stands for its
// folder, as a dropped one does. It also takes a folder whose name it could not decode: its own
// check looks for the name with U+FFFD in place of the bytes and finds nothing.
class FolderDialog final : public QFileDialog {
 public:
  // folderOf gives the folder a chosen path stands for, if any.
  FolderDialog(QWidget* parent, const QString& title, const QString& start, const char* filter,
               std::function<std::optional<QString>(const QString&)> folderOf)
      : QFileDialog(parent, title, start), folderOf_(std::move(folderOf)) {
    // Qt's own dialog: a desktop's may neither show the pages nor take a name it cannot decode.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setNameFilter(QString::fromUtf8(filter));
  }

  // The folder accepted.
  const QString& Chosen() const { return chosen_; }

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
      if (std::optional<QString> folder = folderOf_(files.front())) {
        chosen_ = *std::move(folder);
        QDialog::accept();
        return;
      }
    }
    // Qt's own word on a name that is no folder.
    QFileDialog::accept();
  }

 private:
  std::function<std::optional<QString>(const QString&)> folderOf_;
  QString chosen_;
};

}  // namespace

void MainWindow::btnSelDirClick() {
  const std::string text = FolderText();
  const QString start = env_.fs.IsFolder(text) ? Wide(text) : QDir::homePath();
  FolderDialog dialog(this, Text(texts::kSelectFolder), start,
                      webArchives_ ? texts::kPageAndArchiveFilesFilter : texts::kPageFilesFilter,
                      [this](const QString& chosen) { return FolderOf(ChosenFolder(chosen)); });
  if (dialog.exec() != QDialog::Accepted) return;
  edtHtmlDir->setText(dialog.Chosen());
}

std::optional<QString> MainWindow::FolderOf(const std::string& path) const {
  if (env_.fs.IsFolder(path)) return Wide(path);
  if (env_.fs.IsFile(path) && (IsPageFile(path) || (webArchives_ && IsWebArchiveFile(path)))) {
    return Wide(std::string(path::Parent(env_.cp, path)));
  }
  return std::nullopt;
}

// Qt's dialog names files as QFile::decodeName gives them, which puts U+FFFD for the bytes of a
// name that the locale cannot decode: such a folder is found again by matching each such name
// against its folder's entries, decoded the same way.
std::string MainWindow::ChosenFolder(const QString& chosen) const {
  const std::string narrow = Narrow(chosen);
  if (env_.fs.IsFolder(narrow) || !chosen.contains(QChar::ReplacementCharacter)) return narrow;
  std::string path;
  for (const QString& part : chosen.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (!part.contains(QChar::ReplacementCharacter)) {
      path += "/" + Narrow(part);
      continue;
    }
    std::optional<std::string> found;
    for (const FileSystem::Entry& entry : env_.fs.List(path.empty() ? "/" : path).entries) {
      const QByteArray bytes(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
      if (QFile::decodeName(bytes) != part) continue;
      if (found) return narrow;  // two names read alike: neither is taken for the other
      found = entry.name;
    }
    if (!found) return narrow;
    path += "/" + *found;
  }
  return path;
}

void MainWindow::btnStartSwithClick() {
  // During a run the button stops it: the run, on the stack below, asks before each page.
  if (running_) {
    stopRequested_ = true;
    return;
  }
  // The workers find the main content themselves; the browser's pages get our pass over the
  // document their scripts built.
  if (pooled_ != nullptr) pooled_->SetMainContent(chkMainContent->isChecked());
  reader_->SetMainContent(chkMainContent->isChecked());
  running_ = true;
  stopRequested_ = false;
  try {
    RunConversion(*this, *reader_, env_.fs, env_.cp);
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
  running_ = false;
}

void MainWindow::wbMainDocumentComplete() {
  reader_->DocumentComplete();
}

void MainWindow::FormClose() {
  Settings settings;
  settings.htmlDir = FolderText();
  for (const BoxSetting& setting : kBoxSettings) {
    settings.*setting.value = (this->*setting.box)->property(kTag).toInt();
  }
  SaveSettings(settings, env_.config);
}

void MainWindow::chk1Click(QCheckBox* sender) {
  sender->setProperty(kTag, sender->isChecked() ? 1 : 0);
}

void MainWindow::btnCloseClick() {
  close();
}

bool MainWindow::FormCloseQuery() {
  return AskYesNo(this, Text(texts::kQuestion), Text(texts::kConfirmExit));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close confirmed during a run waits for the run's end, which ends the program.
  if (closing_) {
    event->ignore();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  env_.requestQuit();
  // The window stays on the screen until the program ends. The run goes on with all its
  // pages, but none may now hold the end of the program for good.
  if (running_) {
    const std::chrono::milliseconds limit = pageTimeout_.count() > 0
                                                ? std::min(pageTimeout_, env_.closingPageTimeout)
                                                : env_.closingPageTimeout;
    if (pooled_ != nullptr) {
      pooled_->SetPageTimeout(limit);
    } else {
      reader_->SetPageTimeout(limit);
    }
    event->ignore();
  } else {
    event->accept();
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (running_ && event->key() == Qt::Key_Escape) {
    stopRequested_ = true;
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

std::optional<QString> MainWindow::DroppedFolder(const QMimeData* data) const {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return std::nullopt;
  // The path's own bytes, from the URL's escapes: toLocalFile() would decode them as UTF-8 and
  // lose those of a name in another code page.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  std::string dropped(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  while (dropped.size() > 1 && dropped.ends_with('/')) dropped.pop_back();
  return FolderOf(dropped);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // The inputs are locked during a run.
  if (!running_ && DroppedFolder(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> folder = running_ ? std::nullopt : DroppedFolder(event->mimeData());
  if (!folder) {
    event->ignore();
    return;
  }
  edtHtmlDir->setText(*folder);
  event->acceptProposedAction();
}

QUrl MainWindow::ContactLink() const {
  return QUrl(QString::fromUtf8(kContactLinkPrefix) + lbl4->text() + QStringLiteral("&Menu=yes"));
}

void MainWindow::lbl4Click() {
  env_.openUrl(ContactLink());
}

void MainWindow::ShowException(const std::string& message) {
  // The program is ending: nobody is there to answer a box.
  if (closing_) return;
  ShowMessageBox(this, QMessageBox::Critical, Text(texts::kApplicationTitle),
                 texts::ErrorDisplayText(Wide(message)));
}

std::string MainWindow::FolderText() {
  return Narrow(edtHtmlDir->text());
}

void MainWindow::FolderCorrected(const std::string& folder) {
  edtHtmlDir->setText(Wide(folder));
}

void MainWindow::WrongFolder(const std::string& folder, WrongFolderReason reason) {
  ShowMessageBox(this, QMessageBox::Warning, Text(texts::kWarning), Text(texts::kWrongFolder),
                 QMessageBox::Ok, QMessageBox::NoButton,
                 texts::WrongFolderDetails(Wide(folder), reason));
}

void MainWindow::Locked() {
  SetEnabledInputs(false);
  // The one control left during a run: it stops the run.
  btnStartSwith->setEnabled(true);
  btnStartSwith->setText(Text(texts::kBtnStop));
  unreadFolders_.clear();
  runNotes_.clear();
  // Pages come by hundreds a second: painting the strip for each would cost the run more than
  // the eye can see.
  for (QWidget* part : StatusParts()) part->setUpdatesEnabled(false);
  statusPainted_ = {};
  statusPaint_.start();
}

void MainWindow::Unlocked() {
  SetEnabledInputs(true);
  btnStartSwith->setText(Text(texts::kBtnStartSwith));
  statusPaint_.stop();
  for (QWidget* part : StatusParts()) part->setUpdatesEnabled(true);
}

bool MainWindow::StopRequested() {
  return stopRequested_;
}

// Asked at the start of a run that found pages only directly in the chosen folder: a folder
// chosen by a dropped page, or the folder of a single saved book.
bool MainWindow::ConvertTopPages(int pages) {
  return AskYesNo(this, Text(texts::kQuestion), texts::TopPagesQuestion(pages));
}

void MainWindow::PaintStatusNow() {
  const std::array<QWidget*, 3> parts = StatusParts();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Shown shown;
    shown.geometry = parts[i]->geometry();
    if (const auto* bar = qobject_cast<const QProgressBar*>(parts[i])) {
      shown.value = bar->value();
      shown.maximum = bar->maximum();
    } else {
      shown.text = lblPercent->text();
      shown.colour = lblPercent->palette().color(QPalette::WindowText).rgba();
    }
    // A bar drawn again costs the run's thread as much as a few pages: the wait's indicator
    // mostly stands full, and the percentage changes only every hundredth of the pages.
    if (statusPainted_[i] == shown) continue;
    paintingStatus_ = true;
    parts[i]->setUpdatesEnabled(true);
    parts[i]->repaint();
    parts[i]->setUpdatesEnabled(false);
    paintingStatus_ = false;
    statusPainted_[i] = shown;
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The strip painted for another reason (the window activated or uncovered, a box closed over
  // it) was painted without the parts whose updates a run holds: they are painted again at the
  // next tick.
  if (watched == pnl1 && event->type() == QEvent::Paint && !paintingStatus_) {
    statusPainted_ = {};
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::SetEnabledInputs(bool enabled) {
  for (QWidget* input : std::initializer_list<QWidget*>{
           btnStartSwith, btnClose, btnSelDir, edtHtmlDir, chk1, chk2, chk3, chkAutoDelRow,
           chkNaturalOrder, chkMainContent, mmoBegin, mmoEnd}) {
    input->setEnabled(enabled);
  }
}

RunOptions MainWindow::Options() {
  RunOptions options;
  options.perPage = chk1->isChecked();
  options.merged = chk2->isChecked();
  options.collapseBlankLines = chkAutoDelRow->isChecked();
  options.header = MemoText(mmoBegin);
  options.footer = MemoText(mmoEnd);
  options.headerFooterInUtf8 = true;
  options.naturalOrder = chkNaturalOrder->isChecked();
  options.encoding = encoding_;
  options.keepGoing = keepGoing_;
  options.webArchives = webArchives_;
  return options;
}

void MainWindow::FoldersNotRead(const std::vector<UnreadFolder>& folders) {
  // The status says how many; the label's tip says which, and why.
  QStringList lines;
  for (const UnreadFolder& f : folders) {
    lines << texts::FolderNotReadTip(Wide(f.path), Wide(SystemReason(f.error)));
  }
  unreadFolders_ = lines.join(QLatin1Char('\n'));
}

// The run's notes, then the folders not read; a long list ends in how many more there are.
QString MainWindow::RunTip() const {
  constexpr qsizetype kMaxLines = 20;
  QStringList tip = runNotes_.mid(0, kMaxLines);
  if (runNotes_.size() > kMaxLines) tip << texts::MoreNotes(runNotes_.size() - kMaxLines);
  if (!unreadFolders_.isEmpty()) tip << unreadFolders_;
  return tip.join(QLatin1Char('\n'));
}

void MainWindow::PageNotRead(const UnreadPage& page) {
  runNotes_ << texts::PageNotReadTip(Wide(page.page), Wide(page.reason));
}

void MainWindow::TextReplaced(const ReplacedText& replaced) {
  runNotes_ << texts::TextReplacedTip(Wide(replaced.file), Wide(replaced.earlier),
                                      replaced.byMergedText ? QString() : Wide(replaced.later));
}

void MainWindow::ProgressStart(int pages) {
  pbSwithBar_->SetMax(pages);
  pbSwithBar_->SetPosition(0);
  pbSwithBar_->SetStep(1);
}

void MainWindow::ProgressStep() {
  pbSwithBar_->StepIt();
}

void MainWindow::Status(const RunStatus& status) {
  // Most pages leave the percentage as it was: nothing to write, measure, lay out or paint.
  const bool percent = status.kind == RunStatus::Kind::Percent;
  if (percent && status.percent == shownPercent_) return;
  shownPercent_ = percent ? status.percent : -1;
  lblPercent->setText(texts::StatusText(status));
  // The tip goes with the status it explains: a run that shows none leaves both as they were.
  // It changes only where the run's notes can have: not at every page.
  if (status.kind != RunStatus::Kind::Percent) lblPercent->setToolTip(RunTip());
  FitStatus();
  if (const std::optional<QColor> colour = texts::StatusColour(status)) {
    SetTextColour(lblPercent, *colour);
  }
}

// The label keeps its width for the percentage and grows over the bars only for a longer
// status, so that it is read whole.
void MainWindow::FitStatus() {
  // Not the size hint: that of a label is never less than its fixed width.
  const int text = lblPercent->fontMetrics().horizontalAdvance(lblPercent->text());
  const int wanted = std::max(kStatusWidth, text + 2 * lblPercent->frameWidth() + 8);
  lblPercent->setFixedWidth(std::min(wanted, std::max(kStatusWidth, pnl1->contentsRect().width())));
  // At once: the strip is painted during a run without waiting for the event loop.
  pnl1->layout()->activate();
}

void MainWindow::ProgressEnd(int pages) {
  pbSwithBar_->SetPosition(pages);
}

void MainWindow::PageWaitReport(PageWait wait) {
  switch (wait) {
    case PageWait::Started:
      pbGetTxtBar_->SetMax(kWaitMax);
      pbGetTxtBar_->SetStep(kWaitStep);
      waitStarted_ = std::chrono::steady_clock::now();
      waitShown_ = false;
      break;
    case PageWait::Step:
      if (!waitShown_) {
        if (std::chrono::steady_clock::now() - waitStarted_ < kWaitShownAfter) break;
        waitShown_ = true;
        pbGetTxtBar_->SetPosition(0);
      }
      pbGetTxtBar_->StepIt();
      break;
    case PageWait::Ended:
      pbGetTxtBar_->SetPosition(kWaitMax);
      break;
  }
}

QString MainWindow::Wide(const std::string& narrow) const {
  return QStringFromEscapedUtf8(env_.cp.ToUtf8(narrow));
}

std::string MainWindow::Narrow(const QString& text) const {
  return env_.cp.FromUtf8(EscapedUtf8FromQString(text));
}

std::string MainWindow::MemoText(const QPlainTextEdit* memo) const {
  return WithCrLf(memo->toPlainText().toStdString());
}

}  // namespace quorvel

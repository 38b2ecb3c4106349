// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/ConfigIni.h"
#include "core/ConversionRun.h"
#include "core/PageReader.h"
#include "core/PooledEngine.h"
#include "core/TextEncoding.h"
#include "engine/HtmlEngine.h"
#include "gui/QtAdapters.h"
#include "gui/QtEventQueue.h"
#include "platform/FileSystem.h"

namespace quorvel {

// The one window: folder, options, header and footer, start and exit, progress.
class MainWindow final : public QWidget, private RunView {
  Q_OBJECT

 public:
  // What the window uses of the world; tests put their own in.
  struct Environment {
    FileSystem& fs = RealFileSystem();
    ConfigLocation config = ConfigLocation::Program();
    CodePage cp = CodePage::Ansi();
    // Asks the program to end once control is back in the main loop.
    std::function<void()> requestQuit;
    // Hands a link to the desktop's handler; false when none took it.
    std::function<bool(const QUrl&)> openUrl;
    // The program whose worker processes read the pages; this one when empty.
    std::string workerProgram;
    // The time limit on each page still to read once a close is confirmed during a run.
    std::chrono::milliseconds closingPageTimeout{60000};
  };

  MainWindow();
  explicit MainWindow(Environment environment);
  ~MainWindow() override;

  // The controls, by the names the program knows them by.
  QLabel* lbl1;
  QLineEdit* edtHtmlDir;
  QGroupBox* grp1;
  QToolButton* btnSelDir;
  QCheckBox* chk1;
  QCheckBox* chk2;
  QCheckBox* chk3;
  QPushButton* btnStartSwith;
  QPushButton* btnClose;
  QGroupBox* grp2;
  QPlainTextEdit* mmoBegin;
  QGroupBox* grp3;
  QPlainTextEdit* mmoEnd;
  QFrame* pnl1;
  QProgressBar* pbGetTxt;
  QProgressBar* pbSwith;
  QLabel* lblPercent;
  QCheckBox* chkAutoDelRow;
  QCheckBox* chkNaturalOrder;
  QCheckBox* chkMainContent;
  QLabel* lbl2;
  QLabel* lbl3;
  ClickLabel* lbl4;

  // The engine in place of the browser control: the built-in engine, or the real browser when
  // Config.ini says Engine=browser in its Main section (and this build has it).
  HtmlEngine& wbMain() { return *wbMain_; }
  bool UsesBrowserEngine() const { return pooled_ == nullptr; }

  // Handlers.
  void btnSelDirClick();
  void btnStartSwithClick();
  void FormCreate();
  void wbMainDocumentComplete();
  void FormClose();
  void chk1Click(QCheckBox* sender);
  void btnCloseClick();
  bool FormCloseQuery();
  void lbl4Click();

  // The link that lbl4 opens.
  QUrl ContactLink() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Notes when the status strip was painted other than by PaintStatusNow.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc during a run stops it, as the start button does then.
  void keyPressEvent(QKeyEvent* event) override;
  // A folder, or a page file (.htm, .html; .mht, .mhtml with Mht=1) for its folder, dropped on
  // the window goes into edtHtmlDir; anything else is refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The general error display for an error that reached the window.
  void ShowException(const std::string& message);

  // RunView: the run's reports in the window's words.
  std::string FolderText() override;
  RunOptions Options() override;
  void FolderCorrected(const std::string& folder) override;
  void WrongFolder(const std::string& folder, WrongFolderReason reason) override;
  void Locked() override;
  void FoldersNotRead(const std::vector<UnreadFolder>& folders) override;
  void ProgressStart(int pages) override;
  void ProgressStep() override;
  void PageNotRead(const UnreadPage& page) override;
  void TextReplaced(const ReplacedText& replaced) override;
  void Status(const RunStatus& status) override;
  void ProgressEnd(int pages) override;
  void Unlocked() override;
  bool StopRequested() override;
  bool ConvertTopPages(int pages) override;

  // The wait for a page, on pbGetTxt.
  void PageWaitReport(PageWait wait);
  void SetEnabledInputs(bool enabled);
  // The folder a drop names: a local folder, or the folder of a local page file; none
  // otherwise.
  std::optional<QString> DroppedFolder(const QMimeData* data) const;
  // The folder a path stands for: itself, or the folder of a page file.
  std::optional<QString> FolderOf(const std::string& path) const;
  void FitStatus();
  // During a run the status strip is painted a few times a second, not at every page, and only
  // the parts of it that changed.
  void PaintStatusNow();
  // The status strip's parts that a run changes, painted by PaintStatusNow.
  std::array<QWidget*, 3> StatusParts() const { return {lblPercent, pbSwith, pbGetTxt}; }
  QString RunTip() const;
  // The folder a dialog's path names, bytes that Qt could not decode included.
  std::string ChosenFolder(const QString& chosen) const;
  QString Wide(const std::string& narrow) const;
  std::string Narrow(const QString& text) const;
  // A memo's text in UTF-8, with its line breaks as the run writes them: the run narrows it to
  // the text's encoding, which may hold more than the locale's code page.
  std::string MemoText(const QPlainTextEdit* memo) const;

  Environment env_;
  QtEventQueue events_;
  std::unique_ptr<HtmlEngine> wbMain_;
  PooledEngine* pooled_ = nullptr;  // wbMain_ when it is the built-in engine's pool
  // Of the text the runs write: Encoding=… in the Main section of Config.ini (read only, as
  // Engine is), else the locale's code page.
  TextEncoding encoding_ = TextEncoding::Locale;
  // KeepGoing=1 and PageTimeout=SECONDS in the Main section of Config.ini, read only as well.
  bool keepGoing_ = false;
  std::chrono::milliseconds pageTimeout_{0};
  // Mht=1, read only too: web archives (.mht, .mhtml) are pages of the runs.
  bool webArchives_ = false;
  std::unique_ptr<QtProgressBar> pbGetTxtBar_;
  // The wait for the page under way began then; the bar shows it only once it lasts.
  std::chrono::steady_clock::time_point waitStarted_;
  bool waitShown_ = false;
  int shownPercent_ = -1;  // the percentage lblPercent shows; -1: another status
  std::unique_ptr<QtProgressBar> pbSwithBar_;
  std::unique_ptr<PageReader> reader_;
  QTimer statusPaint_;
  // What each of StatusParts showed when last painted.
  struct Shown {
    QString text;
    QRgb colour = 0;
    int value = 0;
    int maximum = 0;
    QRect geometry;
    bool operator==(const Shown&) const = default;
  };
  std::array<std::optional<Shown>, 3> statusPainted_;
  bool paintingStatus_ = false;  // PaintStatusNow is under way
  QString unreadFolders_;        // of the run under way: which, and why
  QStringList runNotes_;         // of the run under way: pages not read and texts replaced, and why
  bool running_ = false;
  bool stopRequested_ = false;  // the run under way is asked to stop before its next page
  bool pressedInRun_ = false;   // btnStartSwith's press, not let go yet, came during a run
  bool closing_ = false;        // a close has been confirmed
};

}  // namespace quorvel

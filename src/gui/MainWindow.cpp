#include "gui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <thread>

#include "core/ConfigIni.h"
#include "core/PooledEngine.h"
#include "platform/Ascii.h"
#include "platform/Error.h"
#include "platform/Path.h"
#if QUORVEL_HAVE_BROWSER
#include "browser/BrowserEngine.h"
#endif

namespace quorvel {
namespace {

constexpr const char* kContactMail = "support@quorvel.cn";
constexpr const char* kContactNumber = "800018862";
// The instant-messaging client's own scheme for opening a chat with an account.
constexpr const char* kContactLinkPrefix = "tencent://message/?uin=";

// The face the window is designed in, then its nearest kin among the CJK fonts here.
QFont WindowFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelSize);
  return font;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// A label at its place, sized to its text.
template <typename Label>
Label* MakeLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new Label(text, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& text, QRect geometry) {
  auto* box = new QCheckBox(text, parent);
  box->setGeometry(geometry);
  return box;
}

QPlainTextEdit* MakeMemo(QGroupBox* group) {
  auto* memo = new QPlainTextEdit(group);
  memo->setGeometry(2, 14, 306, 189);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setTabChangesFocus(true);
  return memo;
}

// How often the status strip shows the run's progress.
constexpr std::chrono::milliseconds kStatusPaintPeriod{40};

// Line breaks as the platform's memo holds them.
QString WithCrLf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

}  // namespace

// The settings' view of the window's folder text and option boxes.
class MainWindow::Settings final : public SettingsControls {
 public:
  explicit Settings(MainWindow& form)
      : form_(form),
        boxes_{QtOptionBox(form.chk1), QtOptionBox(form.chk2), QtOptionBox(form.chk3),
               QtOptionBox(form.chkAutoDelRow), QtOptionBox(form.chkNaturalOrder)} {}

  std::string FolderText() override { return form_.FolderText(); }
  void SetFolderText(const std::string& text) override { form_.SetFolderText(text); }
  OptionBox& chk1() override { return boxes_[0]; }
  OptionBox& chk2() override { return boxes_[1]; }
  OptionBox& chk3() override { return boxes_[2]; }
  OptionBox& chkAutoDelRow() override { return boxes_[3]; }
  OptionBox& chkNaturalOrder() override { return boxes_[4]; }

 private:
  MainWindow& form_;
  QtOptionBox boxes_[5];
};

MainWindow::MainWindow() : MainWindow(Environment{}) {}

MainWindow::MainWindow(Environment environment) : env_(std::move(environment)) {
  if (!env_.requestQuit) env_.requestQuit = [] { QCoreApplication::exit(0); };
  if (!env_.openUrl) env_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(631, 401);
  setFont(WindowFont(12));

  lbl1 = MakeLabel<QLabel>(this, QStringLiteral("请选择HTML文件目录"), 3, 8);
  edtHtmlDir = new QLineEdit(this);
  edtHtmlDir->setGeometry(3, 24, 361, 20);
  btnSelDir = new QToolButton(this);
  btnSelDir->setText(QStringLiteral("浏览"));
  btnSelDir->setGeometry(376, 21, 49, 22);
  btnSelDir->setFocusPolicy(Qt::NoFocus);
  lbl2 = MakeLabel<QLabel>(this, QStringLiteral("联系邮箱：") + QString::fromUtf8(kContactMail),
                           440, 32);
  SetTextColour(lbl2, QColor(0, 0, 128));
  lbl3 = MakeLabel<QLabel>(this, QStringLiteral("联系QQ："), 464, 16);
  SetTextColour(lbl3, Qt::red);
  lbl4 = MakeLabel<ClickLabel>(this, QString::fromUtf8(kContactNumber), 512, 16);
  SetTextColour(lbl4, Qt::red);
  QFont underlined = font();
  underlined.setUnderline(true);
  lbl4->setFont(underlined);
  lbl4->adjustSize();
  lbl4->setCursor(Qt::PointingHandCursor);

  grp1 = new QGroupBox(QStringLiteral("选项"), this);
  grp1->setGeometry(3, 48, 626, 65);
  chk1 = MakeCheckBox(grp1, QStringLiteral("将html转换为相同数目的txt。"), {16, 19, 297, 17});
  chk2 = MakeCheckBox(grp1, QStringLiteral("将各子目录内的若干htm文件转换成1个txt文件。"),
                      {296, 19, 305, 17});
  chk3 = MakeCheckBox(grp1, QStringLiteral("自动命名转出来的TXT文件名为子目录文件夹名。"),
                      {16, 43, 273, 17});
  chk3->setChecked(true);
  chk3->setEnabled(false);
  chkAutoDelRow =
      MakeCheckBox(grp1, QStringLiteral("删除大于等于4行的空行为1行"), {296, 43, 193, 17});
  chkNaturalOrder = MakeCheckBox(grp1, QStringLiteral("按数字顺序排列文件"), {492, 43, 130, 17});

  btnStartSwith = new QPushButton(QStringLiteral("开始转换"), this);
  btnStartSwith->setGeometry(64, 330, 75, 41);
  btnStartSwith->setAutoDefault(false);
  btnClose = new QPushButton(QStringLiteral("退出"), this);
  btnClose->setGeometry(456, 330, 75, 41);
  btnClose->setAutoDefault(false);

  grp2 = new QGroupBox(QStringLiteral("添加文件头注释"), this);
  grp2->setGeometry(3, 120, 310, 205);
  mmoBegin = MakeMemo(grp2);
  grp3 = new QGroupBox(QStringLiteral("添加文件尾注释"), this);
  grp3->setGeometry(320, 120, 310, 205);
  mmoEnd = MakeMemo(grp3);

  pnl1 = new QFrame(this);
  pnl1->setGeometry(0, 376, 631, 25);
  pnl1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  lblPercent = new QLabel(pnl1);
  lblPercent->setGeometry(2, 2, 88, 21);
  lblPercent->setAlignment(Qt::AlignCenter);
  lblPercent->setFont(WindowFont(14));
  pbSwith = new QProgressBar(pnl1);
  pbSwith->setGeometry(90, 2, 270, 21);
  pbSwith->setTextVisible(false);
  pbSwith->setValue(0);
  pbGetTxt = new QProgressBar(pnl1);
  pbGetTxt->setGeometry(360, 2, 269, 21);
  pbGetTxt->setTextVisible(false);
  pbGetTxt->setValue(0);

  setTabOrder(edtHtmlDir, chk1);
  setTabOrder(chk1, chk2);
  setTabOrder(chk2, chk3);
  setTabOrder(chk3, chkAutoDelRow);
  setTabOrder(chkAutoDelRow, chkNaturalOrder);
  setTabOrder(chkNaturalOrder, btnStartSwith);
  setTabOrder(btnStartSwith, btnClose);
  setTabOrder(btnClose, mmoBegin);
  setTabOrder(mmoBegin, mmoEnd);

  connect(btnSelDir, &QToolButton::clicked, this, [this] { btnSelDirClick(); });
  connect(btnStartSwith, &QPushButton::clicked, this, [this] { btnStartSwithClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(lbl4, &ClickLabel::clicked, this, [this] { lbl4Click(); });
  statusPaint_.setInterval(kStatusPaintPeriod);
  connect(&statusPaint_, &QTimer::timeout, this, [this] { PaintStatusNow(); });
  // Every change of state, also one the program makes, runs the click handler.
  for (QCheckBox* box : {chk1, chk2, chk3, chkAutoDelRow, chkNaturalOrder}) {
    connect(box, &QCheckBox::toggled, this, [this, box] { chk1Click(box); });
  }

  // A key of its own chooses the engine; the settings written at close leave its line alone.
#if QUORVEL_HAVE_BROWSER
  if (AsciiLowerCase(ReadConfigString("Main", "Engine", "", env_.config)) == "browser") {
    wbMain_ = std::make_unique<BrowserEngine>(env_.cp);
  }
#endif
  if (!wbMain_) {
    // Pages are read by worker processes, ahead of the run, so a slow page never freezes the
    // window. Its wait keeps no time limit; the memory limit stays.
    PagePool::Options pool;
    pool.executable = env_.workerProgram.empty() ? path::ExecutablePath() : env_.workerProgram;
    pool.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    pool.pageTimeout = std::chrono::milliseconds(0);
    auto pooled = std::make_unique<PooledEngine>(events_, pool, env_.cp);
    pooled_ = pooled.get();
    wbMain_ = std::move(pooled);
  }
  pbGetTxtBar_ = std::make_unique<QtProgressBar>(pbGetTxt);
  pbSwithBar_ = std::make_unique<QtProgressBar>(pbSwith);
  reader_ = std::make_unique<PageReader>(*wbMain_, events_, *pbGetTxtBar_, env_.cp);
  wbMain_->SetOnDocumentComplete([this] { wbMainDocumentComplete(); });
  settings_ = std::make_unique<Settings>(*this);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate() {
  LoadSettings(*settings_, env_.config);
  reader_->LoadStartPage();
}

void MainWindow::btnSelDirClick() {
  const std::string text = FolderText();
  const QString start = env_.fs.IsFolder(text) ? Wide(text) : QStringLiteral("/");
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择目录"),
                                                           start, QFileDialog::ShowDirsOnly);
  if (!chosen.isEmpty()) edtHtmlDir->setText(chosen);
}

void MainWindow::btnStartSwithClick() {
  running_ = true;
  try {
    RunConversion(*this, *reader_, env_.fs, env_.cp);
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
  running_ = false;
}

std::string MainWindow::GetPageText(const std::string& path) {
  return reader_->GetPageText(path);
}

void MainWindow::wbMainDocumentComplete() {
  reader_->DocumentComplete();
}

void MainWindow::FormClose() {
  SaveSettings(*settings_, env_.config);
}

void MainWindow::chk1Click(QCheckBox* sender) {
  sender->setProperty("Tag", sender->isChecked() ? 1 : 0);
}

void MainWindow::btnCloseClick() {
  close();
}

bool MainWindow::FormCloseQuery() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("确定退出？"),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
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
    if (pooled_ != nullptr) {
      pooled_->SetPageTimeout(env_.closingPageTimeout);
    } else {
      reader_->SetPageTimeout(env_.closingPageTimeout);
    }
    event->ignore();
  } else {
    event->accept();
  }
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
  QString text = Wide(message);
  // A full stop unless the message ends in one or in a sign below it.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    text += QLatin1Char('.');
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text,
                  QMessageBox::Ok, this);
  box.exec();
}

std::string MainWindow::FolderText() {
  return Narrow(edtHtmlDir->text());
}

void MainWindow::SetFolderText(const std::string& text) {
  edtHtmlDir->setText(Wide(text));
}

void MainWindow::ShowWarning(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(caption), QString::fromUtf8(text),
                  QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::LockInputs() {
  SetEnabledInputs(false);
  unreadFolders_.clear();
  // Pages come by hundreds a second: painting the strip for each would cost the run more than
  // the eye can see.
  pnl1->setUpdatesEnabled(false);
  statusPaint_.start();
}

void MainWindow::UnlockInputs() {
  SetEnabledInputs(true);
  statusPaint_.stop();
  pnl1->setUpdatesEnabled(true);
}

void MainWindow::PaintStatusNow() {
  pnl1->setUpdatesEnabled(true);
  pnl1->repaint();
  pnl1->setUpdatesEnabled(false);
}

void MainWindow::SetEnabledInputs(bool enabled) {
  for (QWidget* input :
       std::initializer_list<QWidget*>{btnStartSwith, btnClose, btnSelDir, edtHtmlDir, chk1, chk2,
                                       chk3, chkAutoDelRow, chkNaturalOrder, mmoBegin, mmoEnd}) {
    input->setEnabled(enabled);
  }
}

RunOptions MainWindow::Options() {
  return RunOptions{chk1->isChecked(),
                    chk2->isChecked(),
                    chkAutoDelRow->isChecked(),
                    Narrow(WithCrLf(mmoBegin->toPlainText())),
                    Narrow(WithCrLf(mmoEnd->toPlainText())),
                    chkNaturalOrder->isChecked()};
}

void MainWindow::FoldersNotRead(const std::vector<UnreadFolder>& folders) {
  // The status says how many; the label's tip says which, and why.
  QStringList lines;
  for (const UnreadFolder& f : folders) {
    lines << Wide(f.path) + QStringLiteral("：") + Wide(SystemReason(f.error));
  }
  unreadFolders_ = lines.join(QLatin1Char('\n'));
}

void MainWindow::ProgressStart(int n) {
  pbSwithBar_->SetMax(n);
  pbSwithBar_->SetPosition(0);
  pbSwithBar_->SetStep(1);
}

void MainWindow::ProgressStep() {
  pbSwithBar_->StepIt();
}

void MainWindow::ShowStatus(const std::string& caption, std::optional<Rgb> colour) {
  lblPercent->setText(QString::fromUtf8(caption));
  // The tip goes with the status it explains: a run that shows none leaves both as they were.
  lblPercent->setToolTip(unreadFolders_);
  FitStatus();
  if (colour) SetTextColour(lblPercent, QColor(colour->r, colour->g, colour->b));
}

// The label keeps its width for the percentage and grows over the run's bar only for a longer
// status, so that it is read whole.
void MainWindow::FitStatus() {
  const int width = std::max(88, lblPercent->sizeHint().width() + 8);
  if (width == lblPercent->width()) return;
  lblPercent->setGeometry(2, 2, width, 21);
  pbSwith->setGeometry(2 + width, 2, std::max(0, 358 - width), 21);
}

void MainWindow::ProgressEnd(int n) {
  pbSwithBar_->SetPosition(n);
}

QString MainWindow::Wide(const std::string& narrow) const {
  return QString::fromStdString(env_.cp.ToUtf8(narrow));
}

std::string MainWindow::Narrow(const QString& text) const {
  return env_.cp.FromUtf8(text.toStdString());
}

}  // namespace quorvel

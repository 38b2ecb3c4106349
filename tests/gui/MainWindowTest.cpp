// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "gui/MainWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#if QUORVEL_HAVE_BROWSER
#include "browser/BrowserEnvironment.h"
#endif
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QRawFont>
#include <QStyleOption>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "gui/QtAdapters.h"
#include "gui/QtEventQueue.h"
#include "gui/WindowTexts.h"
#include "platform/StringList.h"
#include "support/CaseName.h"
#include "support/Program.h"
#include "support/SlowPage.h"
#include "support/TempDir.h"
#include "support/WebArchiveFile.h"

namespace quorvel {
namespace {

// What a message box showed, and the button it was answered with.
struct Box {
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QStringList buttons;  // their texts, sorted
  QString details;      // the informative text under the text
};

// Answers the next message box that opens with button, and records it.
std::shared_ptr<Box> AnswerNextBox(QMessageBox::StandardButton button) {
  auto seen = std::make_shared<Box>();
  // The pending timers own the poll; the poll itself holds it weakly, so nothing is left.
  auto poll = std::make_shared<std::function<void(int)>>();
  *poll = [seen, button, weak = std::weak_ptr<std::function<void(int)>>(poll)](int attempts) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (const auto again = weak.lock(); again && attempts > 0) {
        QTimer::singleShot(5, [again, attempts] { (*again)(attempts - 1); });
      }
      return;
    }
    seen->seen = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->details = box->informativeText();
    seen->icon = box->icon();
    seen->defaultButton = box->standardButton(box->defaultButton());
    for (QAbstractButton* shown : box->buttons()) seen->buttons << shown->text();
    seen->buttons.sort();
    box->button(button)->click();
  };
  QTimer::singleShot(0, [poll] { (*poll)(400); });
  return seen;
}

// A window over a settings file of the test's own; a quit request is only counted.
struct Window {
  test::TempDir dir;
  int quitRequests = 0;
  std::vector<QUrl> opened;
  std::unique_ptr<MainWindow> form;

  explicit Window(const std::string& config = {},
                  std::chrono::milliseconds closingPageTimeout = std::chrono::seconds(60),
                  FileSystem& fs = RealFileSystem(), const CodePage& cp = CodePage::Utf8()) {
    if (!config.empty()) dir.Write("Config.ini", config);
    form = std::make_unique<MainWindow>(MainWindow::Environment{
        .fs = fs,
        .config = ConfigLocation{RealFileSystem(), [this] { return dir / "Config.ini"; },
                                 CodePage::Utf8()},
        .cp = cp,
        .requestQuit = [this] { ++quitRequests; },
        .openUrl =
            [this](const QUrl& url) {
              opened.push_back(url);
              return false;
            },
        .workerProgram = QUORVEL_PAGE_WORKER,  // as the program gives its window
        .closingPageTimeout = closingPageTimeout,
    });
    form->show();
  }
  std::string Config() const { return dir.Read("Config.ini"); }
  std::vector<QWidget*> Inputs() const {
    return {form->btnStartSwith,  form->btnClose,      form->btnSelDir,
            form->edtHtmlDir,     form->chk1,          form->chk2,
            form->chk3,           form->chkAutoDelRow, form->chkNaturalOrder,
            form->chkMainContent, form->mmoBegin,      form->mmoEnd};
  }
  // The parts of the status strip that a run paints a few times a second, itself.
  bool StatusPaintedByTheRun() const {
    for (QWidget* part :
         {static_cast<QWidget*>(form->lblPercent), static_cast<QWidget*>(form->pbSwith),
          static_cast<QWidget*>(form->pbGetTxt)}) {
      if (part->updatesEnabled()) return false;
    }
    return true;
  }
  // Outside a run the window paints the status strip as any other control.
  bool AllInputs(bool enabled) const {
    for (QWidget* w : Inputs()) {
      if (w->isEnabled() != enabled) return false;
    }
    return !enabled || (form->lblPercent->updatesEnabled() && form->pbSwith->updatesEnabled() &&
                        form->pbGetTxt->updatesEnabled());
  }
  // During a run only the start button is left, and it reads "停止".
  bool LockedForARun() const {
    for (QWidget* w : Inputs()) {
      if (w->isEnabled() != (w == form->btnStartSwith)) return false;
    }
    return form->btnStartSwith->text() == QStringLiteral("停止") && StatusPaintedByTheRun();
  }
};

constexpr std::string_view kParadeProse =
    "The parade began early in the morning, when the rain had just stopped, and the streets "
    "were still wet. Everyone came out to see it, and by noon the square was full.";

// A news page with a menu and a footer around its article: with the main content checked the
// run writes the article alone, and the next run without it the whole page again.
void ExpectMainContentKeepsTheArticleAndTheNextRunDropsIt(Window& w, const std::string& page) {
  w.dir.Write("site/news/story.html", page);
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  ASSERT_TRUE(w.form->chkMainContent->isEnabled());
  w.form->chkMainContent->setChecked(true);
  w.form->btnStartSwith->click();
  std::string text = w.dir.Read("site/news/story.txt");
  EXPECT_NE(text.find("The parade began"), std::string::npos) << text;
  EXPECT_EQ(text.find("Home"), std::string::npos) << text;
  EXPECT_EQ(text.find("Copyright"), std::string::npos) << text;
  EXPECT_TRUE(w.AllInputs(true));
  w.form->chkMainContent->setChecked(false);
  w.form->btnStartSwith->click();
  text = w.dir.Read("site/news/story.txt");
  EXPECT_NE(text.find("The parade began"), std::string::npos) << text;
  EXPECT_NE(text.find("Home"), std::string::npos) << text;
  EXPECT_NE(text.find("Copyright"), std::string::npos) << text;
}

// Drags data over the window and drops it there; true when both were accepted.
bool DragAndDrop(MainWindow& form, const QMimeData& data) {
  const QPoint at = form.edtHtmlDir->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
  return drop.isAccepted();
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// The window's controls by the names the program knows them by.
std::vector<std::pair<const char*, QWidget*>> Controls(MainWindow& f) {
  return {{"lbl1", f.lbl1},
          {"edtHtmlDir", f.edtHtmlDir},
          {"btnSelDir", f.btnSelDir},
          {"lbl2", f.lbl2},
          {"lbl3", f.lbl3},
          {"lbl4", f.lbl4},
          {"grp1", f.grp1},
          {"chk1", f.chk1},
          {"chk2", f.chk2},
          {"chk3", f.chk3},
          {"chkAutoDelRow", f.chkAutoDelRow},
          {"chkNaturalOrder", f.chkNaturalOrder},
          {"chkMainContent", f.chkMainContent},
          {"btnStartSwith", f.btnStartSwith},
          {"btnClose", f.btnClose},
          {"grp2", f.grp2},
          {"mmoBegin", f.mmoBegin},
          {"grp3", f.grp3},
          {"mmoEnd", f.mmoEnd},
          {"pnl1", f.pnl1},
          {"lblPercent", f.lblPercent},
          {"pbSwith", f.pbSwith},
          {"pbGetTxt", f.pbGetTxt}};
}

// A control's place in the window's coordinates.
QRect InWindow(const QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Each control right of the one before it, on the same line.
void ExpectRow(std::initializer_list<const QWidget*> row) {
  const QWidget* before = nullptr;
  for (const QWidget* widget : row) {
    if (before != nullptr) {
      const QRect a = InWindow(before);
      const QRect b = InWindow(widget);
      EXPECT_GE(b.left(), a.right()) << widget->objectName().toStdString();
      EXPECT_TRUE(b.top() <= a.bottom() && a.top() <= b.bottom()) << b.top() << " " << a.top();
    }
    before = widget;
  }
}

void ExpectBelow(const QWidget* upper, const QWidget* lower) {
  EXPECT_GE(InWindow(lower).top(), InWindow(upper).bottom());
}

// The design's arrangement: its controls in its rows and no smaller than it drew them, in a
// window that cannot be resized.
TEST(MainWindowTest, LayoutAsDesigned) {
  Window w;
  MainWindow& f = *w.form;
  for (const auto& [name, widget] : Controls(f)) widget->setObjectName(QString::fromUtf8(name));
  EXPECT_EQ(f.windowTitle(), "DravikQuorvel v1.0");
  EXPECT_GE(f.width(), 631);
  EXPECT_GE(f.height(), 425);
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(f.font().pointSizeF(), 9);  // 12 pixels at 96 dots per inch
  struct Least {
    QWidget* widget;
    QSize size;
    const char* text;
  };
  const Least table[] = {
      {f.edtHtmlDir, {361, 0}, ""},
      {f.btnSelDir, {49, 0}, "浏览"},
      {f.grp1, {0, 0}, "选项"},
      {f.chk1, {0, 0}, "将html转换为相同数目的txt。"},
      {f.chk2, {0, 0}, "将各子目录内的若干htm文件转换成1个txt文件。"},
      {f.chk3, {0, 0}, "自动命名转出来的TXT文件名为子目录文件夹名。"},
      {f.chkAutoDelRow, {0, 0}, "删除大于等于4行的空行为1行"},
      {f.chkNaturalOrder, {0, 0}, "按数字顺序排列文件"},
      {f.chkMainContent, {0, 0}, "只保留正文（去掉导航、广告等）"},
      {f.btnStartSwith, {75, 41}, "开始转换"},
      {f.btnClose, {75, 41}, "退出"},
      {f.grp2, {0, 0}, "添加文件头注释"},
      {f.mmoBegin, {306, 189}, ""},
      {f.grp3, {0, 0}, "添加文件尾注释"},
      {f.mmoEnd, {306, 189}, ""},
      {f.lblPercent, {88, 21}, ""},
      {f.pbSwith, {0, 0}, ""},
      {f.pbGetTxt, {0, 0}, ""},
  };
  for (const Least& c : table) {
    const std::string name = c.widget->objectName().toStdString();
    EXPECT_GE(c.widget->width(), c.size.width()) << name;
    EXPECT_GE(c.widget->height(), c.size.height()) << name;
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) text = b->text();
    if (auto* gb = qobject_cast<QGroupBox*>(c.widget)) text = gb->title();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << name;
  }
  EXPECT_EQ(f.lblPercent->width(), 88);
  ExpectRow({f.lbl3, f.lbl4});
  ExpectRow({f.edtHtmlDir, f.btnSelDir, f.lbl2});
  ExpectBelow(f.lbl1, f.edtHtmlDir);
  ExpectBelow(f.lbl4, f.lbl2);
  ExpectBelow(f.edtHtmlDir, f.grp1);
  ExpectRow({f.chk1, f.chk2});
  ExpectRow({f.chk3, f.chkAutoDelRow});
  ExpectRow({f.chkMainContent, f.chkNaturalOrder});
  ExpectBelow(f.chk1, f.chk3);
  ExpectBelow(f.chk3, f.chkMainContent);
  ExpectBelow(f.grp1, f.grp2);
  ExpectRow({f.grp2, f.grp3});
  ExpectBelow(f.grp2, f.btnStartSwith);
  ExpectRow({f.btnStartSwith, f.btnClose});
  ExpectBelow(f.btnStartSwith, f.pnl1);
  ExpectRow({f.lblPercent, f.pbSwith, f.pbGetTxt});
  // The status strip lies along the window's bottom.
  EXPECT_EQ(f.pnl1->geometry(),
            QRect(0, f.height() - f.pnl1->height(), f.width(), f.pnl1->height()));
  EXPECT_EQ(f.lbl1->text(), "请选择HTML文件目录");
  EXPECT_EQ(f.lbl3->text(), "联系QQ：");
  EXPECT_TRUE(f.lbl2->text().startsWith("联系邮箱："));
  EXPECT_TRUE(f.lbl4->font().underline());
  EXPECT_EQ(f.lbl4->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(f.lbl2->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(f.lblPercent->font().pointSizeF(), 10.5);  // 14 pixels at 96 dots per inch
  EXPECT_EQ(f.btnSelDir->focusPolicy(), Qt::NoFocus);
  // The tab order.
  const std::vector<QWidget*> order = {
      f.edtHtmlDir,     f.chk1,          f.chk2,     f.chk3,     f.chkAutoDelRow, f.chkNaturalOrder,
      f.chkMainContent, f.btnStartSwith, f.btnClose, f.mmoBegin, f.mmoEnd};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus || !next->isVisibleTo(&f)) {
      next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, order[i + 1]) << i;
  }
}

// The text a control shows and the room it gives the text, in the control's coordinates, as
// its style lays it out: beside a check box's indicator, inside a button's bevel.
struct TextRoom {
  QString text;
  QRect room;
};
std::optional<TextRoom> TextRoomOf(const QWidget* widget) {
  const QStyle* style = widget->style();
  if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.iconSize = box->iconSize();
    return TextRoom{box->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &option, box)};
  }
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return TextRoom{button->text(),
                    style->subElementRect(QStyle::SE_PushButtonContents, &option, button)};
  }
  if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return TextRoom{button->text(), button->rect().adjusted(frame, frame, -frame, -frame)};
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    const int margin = label->margin();
    return TextRoom{label->text(),
                    label->contentsRect().adjusted(margin, margin, -margin, -margin)};
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return TextRoom{group->title(), style->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, group)};
  }
  return std::nullopt;
}

// Every control shows its whole text, lies inside its parent and the window, and covers no
// other: in the fonts and at the scale at hand (QT_SCALE_FACTOR, which ctest sets to 1, 1.5
// and 2 under a real X server).
TEST(MainWindowTest, EveryTextShowsWholeInsideTheWindow) {
  Window w;
  MainWindow& f = *w.form;
  if (const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR"); !scale.isEmpty()) {
    EXPECT_EQ(f.devicePixelRatioF(), scale.toDouble());
  }
  // The longest percentage the status shows in its own width; longer ones widen it.
  f.lblPercent->setText(QStringLiteral("已完成100%"));
  const auto controls = Controls(f);
  for (const auto& [name, widget] : controls) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(f.rect().contains(InWindow(widget)));
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
    for (const auto& [otherName, other] : controls) {
      if (other != widget && other->parentWidget() == widget->parentWidget()) {
        EXPECT_FALSE(widget->geometry().intersects(other->geometry())) << otherName;
      }
    }
    const std::optional<TextRoom> text = TextRoomOf(widget);
    if (!text || text->text.isEmpty()) continue;
    const QFontMetrics metrics = widget->fontMetrics();
    EXPECT_LE(metrics.horizontalAdvance(text->text), text->room.width())
        << text->text.toStdString();
    EXPECT_LE(metrics.height(), text->room.height()) << text->text.toStdString();
    EXPECT_TRUE(widget->rect().contains(text->room));
    // Nothing inside a group box lies over its title.
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      EXPECT_FALSE(child->geometry().intersects(text->room)) << text->text.toStdString();
    }
  }
}

// The faces a text is drawn in with a font.
QStringList FacesOf(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
  return faces;
}

// The window's Chinese, and that of the status, comes in the sans-serif CJK face, not in a
// serif one that the fallback may find first.
TEST(MainWindowTest, TheWindowShowsChineseInACjkFont) {
  Window w;
  for (const QWidget* widget :
       std::initializer_list<const QWidget*>{w.form.get(), w.form->lblPercent}) {
    EXPECT_EQ(FacesOf(QStringLiteral("添加文件头注释"), widget->font()),
              QStringList{QStringLiteral("Noto Sans CJK SC")});
  }
  if (const char* path = std::getenv("QUORVEL_SCREENSHOT")) {
    w.form->lblPercent->setText(QStringLiteral("已完成100%"));
    ASSERT_TRUE(w.form->grab().save(QString::fromUtf8(path)));
  }
}

TEST(MainWindowTest, SettingsLoadIntoTheBoxes) {
  struct Case {
    std::string config;
    bool checked[4];
    int tags[4];
  };
  const Case cases[] = {
      {"", {true, false, true, false}, {1, 0, 1, 0}},
      {"[Main]\nHtmlDir=/site\nHtmlEquateTxt=0x1\nHtmlTotalTxt=2\nAutoCall=2\nAutoDelRow=$1\n",
       {true, false, false, true},
       {1, 2, 0, 1}},
      {"[main]\nhtmlequatetxt=yes\nhtmltotaltxt=abc\n", {true, false, true, false}, {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    Window w(c.config);
    QCheckBox* boxes[] = {w.form->chk1, w.form->chk2, w.form->chk3, w.form->chkAutoDelRow};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(boxes[i]->isChecked(), c.checked[i]) << c.config << i;
      EXPECT_EQ(boxes[i]->property("Tag").toInt(), c.tags[i]) << c.config << i;
    }
    // A click puts the Tag in step with the box.
    w.form->chk2->click();
    EXPECT_EQ(w.form->chk2->property("Tag").toInt(), w.form->chk2->isChecked() ? 1 : 0);
  }
  Window loaded("[Main]\nHtmlDir=/site\n");
  EXPECT_EQ(loaded.form->edtHtmlDir->text(), "/site");
}

struct LoadCase {
  std::string line;  // the stored line
  int box;           // 0 chk1, 1 chk2, 2 chk3, 3 chkAutoDelRow, 4 chkNaturalOrder, 5 chkMainContent
  bool checked;
  std::int32_t tag;
  std::string saved;  // written back at close without a click
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.line;
}

class WindowSettingsLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(WindowSettingsLoadTest, NetEffectOfALoadOnABox) {
  const LoadCase& k = GetParam();
  Window w("[Main]\n" + k.line + "\n");
  QCheckBox* boxes[] = {w.form->chk1,
                        w.form->chk2,
                        w.form->chk3,
                        w.form->chkAutoDelRow,
                        w.form->chkNaturalOrder,
                        w.form->chkMainContent};
  QCheckBox* box = boxes[k.box];
  EXPECT_EQ(box->isChecked(), k.checked);
  EXPECT_EQ(box->property("Tag").toInt(), k.tag);
  w.form->FormClose();
  StringList lines;
  lines.SetText(w.Config());
  EXPECT_NE(std::find(lines.Items().begin(), lines.Items().end(), k.saved), lines.Items().end())
      << w.Config();
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowSettingsLoadTest,
    testing::Values(LoadCase{"HtmlEquateTxt=0x1", 0, true, 1, "HtmlEquateTxt=1"},
                    LoadCase{"HtmlEquateTxt=$1", 0, true, 1, "HtmlEquateTxt=1"},
                    LoadCase{"HtmlEquateTxt=yes", 0, true, 1, "HtmlEquateTxt=1"},
                    LoadCase{"HtmlEquateTxt=0", 0, false, 0, "HtmlEquateTxt=0"},
                    LoadCase{"HtmlTotalTxt=abc", 1, false, 0, "HtmlTotalTxt=0"},
                    LoadCase{"HtmlTotalTxt=", 1, false, 0, "HtmlTotalTxt=0"},
                    LoadCase{"HtmlTotalTxt=1", 1, true, 1, "HtmlTotalTxt=1"},
                    // A value other than 0 and 1 stays in the Tag of a box that stays unchecked.
                    LoadCase{"HtmlTotalTxt=2", 1, false, 2, "HtmlTotalTxt=2"},
                    LoadCase{"AutoDelRow=-5", 3, false, -5, "AutoDelRow=-5"},
                    // chk3 opens checked: the change runs the click handler, which sets 0.
                    LoadCase{"AutoCall=2", 2, false, 0, "AutoCall=0"},
                    LoadCase{"AutoCall=1", 2, true, 1, "AutoCall=1"},
                    LoadCase{"autocall=0", 2, false, 0, "autocall=0"},
                    LoadCase{"NaturalOrder=1", 4, true, 1, "NaturalOrder=1"},
                    LoadCase{"NaturalOrder=0", 4, false, 0, "NaturalOrder=0"},
                    LoadCase{"NaturalOrder=x", 4, false, 0, "NaturalOrder=0"},
                    LoadCase{"MainContent=1", 5, true, 1, "MainContent=1"},
                    LoadCase{"MainContent=3", 5, false, 3, "MainContent=3"},
                    LoadCase{"MainContent=x", 5, false, 0, "MainContent=0"}),
    test::CaseName());

TEST(WindowSettingsTest, AClickPutsTheTagInStepWithTheBox) {
  Window w("[Main]\nHtmlTotalTxt=2\n");
  QCheckBox* box = w.form->chk2;
  ASSERT_EQ(box->property("Tag").toInt(), 2);
  box->setChecked(false);
  EXPECT_EQ(box->property("Tag").toInt(), 2);  // no change of state, no click
  box->setChecked(true);
  EXPECT_EQ(box->property("Tag").toInt(), 1);
  box->setChecked(false);
  EXPECT_EQ(box->property("Tag").toInt(), 0);
}

// The window words the run's status; only its start and its end change the colour, and what a
// run passed over shows in the warning colour.
TEST(WindowTextsTest, TheStatusSaysWhatTheRunReports) {
  using Kind = RunStatus::Kind;
  struct Case {
    RunStatus status;
    const char* text;
    std::optional<QColor> colour;
  };
  const QColor black(0, 0, 0);
  const QColor red(255, 0, 0);
  const Case cases[] = {
      {{Kind::Started}, "已完成1%", black},
      {{Kind::Percent, 0}, "已完成0%", std::nullopt},
      {{Kind::Percent, 66}, "已完成66%", std::nullopt},
      {{Kind::Done, 100}, "已完成100%", red},
      {{Kind::Done, 100, 2}, "已完成100%，2个目录无法读取", red},
      {{Kind::NothingFound, 0, 1}, "1个目录无法读取", red},
      {{Kind::Stopped, 0, 0, 12}, "已停止，已转换12页", red},
      {{Kind::Stopped, 0, 0, 0}, "已停止，已转换0页", red},
      {{Kind::Done, 100, 0, 0, 3}, "已完成100%，3页无法读取", texts::kWarningColour},
      {{Kind::Done, 100, 0, 0, 0, 2}, "已完成100%，2个同名文本被覆盖", texts::kWarningColour},
      {{Kind::Done, 100, 1, 0, 3, 2},
       "已完成100%，3页无法读取，2个同名文本被覆盖，1个目录无法读取",
       texts::kWarningColour},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts::StatusText(c.status), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(texts::StatusColour(c.status), c.colour) << c.text;
  }
}

// The program's errors in the window's words, the path kept as it is whatever it holds, the
// reason worded again where it is a message of the program's.
TEST(WindowTextsTest, ErrorsAreWordedInChineseWithThePathAndTheReason) {
  struct Case {
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {"Cannot create file \"/s/a/1.txt\". 权限不够", "无法创建文件“/s/a/1.txt”：权限不够"},
      {"Cannot write file \"/s/1.txt\". No space left on device",
       "无法写入文件“/s/1.txt”：No space left on device"},
      {"Cannot open file \"/s/a\". Is a directory", "无法打开文件“/s/a”：Is a directory"},
      {"Cannot open file \"/s/fifo.html\". Not a regular file",
       "无法打开文件“/s/fifo.html”：不是普通文件"},
      {"Cannot read file \"/s/1.html\". Input/output error",
       "无法读取文件“/s/1.html”：Input/output error"},
      {"Cannot create folder \"/s/new\". 只读文件系统", "无法创建目录“/s/new”：只读文件系统"},
      // A path that holds the words after it, and signs of the table's own.
      {"Cannot create file \"/s/x\". y {reason} %1.txt\". 权限不够",
       "无法创建文件“/s/x\". y {reason} %1.txt”：权限不够"},
      {"Page \"/s/1.html\" cannot be read: Cannot start \"/usr/bin/quorvel\". 没有那个文件或目录",
       "无法读取页面“/s/1.html”：无法启动“/usr/bin/quorvel”：没有那个文件或目录"},
      {"Page \"/s/2.html\" takes longer than 1.5 s to read; reading it was stopped",
       "页面“/s/2.html”读取超过1.5秒，已停止读取"},
      {"Page \"/s/3.html\" needs more than 512 MiB of memory; reading it was stopped",
       "页面“/s/3.html”需要超过512 MiB内存，已停止读取"},
      {"The page reader ended unexpectedly (signal 9) while reading page \"/s/4.html\"",
       "读取页面“/s/4.html”时读取进程意外结束（信号9）"},
      {"The page reader ended unexpectedly while reading page \"/s/4.html\"",
       "读取页面“/s/4.html”时读取进程意外结束"},
      {"The page reader \"/usr/lib/quorvel/quorvel-page-worker\" ended as it started (exit "
       "status 127)",
       "读取进程“/usr/lib/quorvel/quorvel-page-worker”启动即结束（退出状态127）"},
      // The reasons of a run's tip, without the page's name.
      {"takes longer than 60 s to read; reading it was stopped", "读取超过60秒，已停止读取"},
      {"cannot be read: Cannot start \"/q\". 参数列表过长", "无法启动“/q”：参数列表过长"},
      {"Cannot load page \"/s/5.html\". The browser's page process crashed (status 11)",
       "无法载入页面“/s/5.html”：浏览器的页面进程崩溃（状态11）"},
      {"Cannot load page \"/s/6.html\". net::ERR_ACCESS_DENIED",
       "无法载入页面“/s/6.html”：net::ERR_ACCESS_DENIED"},
      {"Page \"/s/photo.html\" is not a web page: its first bytes are binary data, not text",
       "页面“/s/photo.html”不是网页：开头是二进制数据，不是文本"},
      {"is not a web page: its first bytes are binary data, not text",
       "不是网页：开头是二进制数据，不是文本"},
      {"Cannot load page \"/s/7.html\". It is too large for the browser engine to read in gbk: "
       "over 2 MiB escaped; the built-in engine reads it.",
       "无法载入页面“/s/7.html”：页面太大，浏览器引擎无法按gbk读取（转义后超过2 "
       "MiB）；内置引擎可以读取"},
      {"Cannot load page \"/s/a.mht\". It is a web archive over 256 MiB, too large for the browser "
       "engine to read; the built-in engine reads it.",
       "无法载入页面“/s/a.mht”：这是网页归档文件，但超过256 "
       "MiB，浏览器引擎无法读取；内置引擎可以读取"},
      {"Cannot load page \"/s/7.mht\". It is too large for the browser engine to read under a web "
       "archive's name: over 2 MiB escaped; the built-in engine reads it.",
       "无法载入页面“/s/7.mht”：页面以网页归档文件命名，但太大，浏览器引擎无法读取（转义后超过2 "
       "MiB）；"
       "内置引擎可以读取"},
      {"Cannot load page \"/s/8.html\". Its markup as its scripts left it is over 16 million "
       "characters, too long to find its main content in.",
       "无法载入页面“/s/8.html”：脚本运行后的网页代码超过1600万个字符，太长，无法从中找出正文"},
      {"Page \"/s/9.mht\" cannot be read: It is a web archive without a page: none of its "
       "parts is HTML",
       "无法读取页面“/s/9.mht”：这是网页归档文件，但其中没有网页：没有一个部分是HTML"},
      {"cannot be read: It is a web archive whose multipart type names no boundary",
       "这是网页归档文件，但其multipart类型未指明分隔符"},
      {"cannot be read: It is a web archive without parts: its boundary never begins a line",
       "这是网页归档文件，但没有任何部分：分隔符从未出现在行首"},
      {"Cannot load page \"/s/a.mhtml\". It is a web archive whose page is over 128 MiB",
       "无法载入页面“/s/a.mhtml”：这是网页归档文件，但其中的网页超过128 MiB"},
      // What the table does not know stays as it came.
      {"Something else went wrong", "Something else went wrong"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts::ErrorText(QString::fromUtf8(c.english)).toStdString(), c.chinese);
  }
  EXPECT_EQ(texts::ErrorDisplayText(QStringLiteral("Cannot create file \"/a\". 权限不够")),
            QStringLiteral("无法创建文件“/a”：权限不够。"));
  EXPECT_EQ(texts::ErrorDisplayText(QStringLiteral("已停止。")), QStringLiteral("已停止。"));
}

// The wait for a slow page keeps the indicator moving: at its maximum it starts again.
TEST(QtProgressBarTest, TheIndicatorWrapsWhileALoadTakesLong) {
  QProgressBar widget;
  QtProgressBar bar(&widget);
  bar.SetMax(100);
  bar.SetPosition(0);
  bar.SetStep(5);
  std::vector<int> positions;
  for (int i = 0; i < 23; ++i) {
    bar.StepIt();
    positions.push_back(widget.value());
  }
  bar.SetPosition(100);
  positions.push_back(widget.value());
  const std::vector<int> tail(positions.end() - 5, positions.end());
  // ..., 95, 100, then from the beginning again: 0, 5, 10, then full at the end.
  EXPECT_EQ(tail, (std::vector<int>{100, 0, 5, 10, 100}));
  // A bar without a position yet steps from its beginning.
  widget.reset();
  bar.StepIt();
  EXPECT_EQ(widget.value(), 5);
}

// The warning names the folder and why it is none, under the window's words for it.
TEST(MainWindowTest, AWrongFolderIsWarnedAboutAndUnlocksChk3) {
  Window w;
  EXPECT_FALSE(w.form->chk3->isEnabled());
  w.dir.Write("book/1.html", "<p>x</p>");
  const std::pair<std::string, std::string> cases[] = {
      {w.dir / "missing/", "“" + w.dir / "missing" + "”不存在或无法访问。"},
      {w.dir / "book/1.html",
       "“" + w.dir / "book/1.html" + "”是文件，不是目录：请选择其子目录中存放网页的目录。"},
      {"", "没有输入目录。"},
  };
  for (const auto& [folder, details] : cases) {
    SCOPED_TRACE(folder);
    w.form->edtHtmlDir->setText(QString::fromStdString(folder));
    const auto box = AnswerNextBox(QMessageBox::Ok);
    w.form->btnStartSwith->click();
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->text, "所选目录不正确!");
    EXPECT_EQ(box->details.toStdString(), details);
    EXPECT_EQ(box->title, "警告");
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ(box->buttons, QStringList{"确定"});
    EXPECT_TRUE(w.AllInputs(true));
  }
  EXPECT_EQ(w.form->edtHtmlDir->text().toStdString(), "");
}

TEST(MainWindowTest, AFullRunShowsItsProgressAndLocksItsInputs) {
  Window w;
  w.dir.Write("site/a/1.html", "<p>one</p>");
  w.dir.Write("site/a/2.html", "<p>two</p>");
  w.dir.Write("site/a/3.html", "<p>three</p>");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  w.form->chk2->setChecked(true);
  w.form->mmoBegin->setPlainText("head\nline");
  // Whenever the run waits for a page, note what the window shows.
  std::vector<std::pair<QString, int>> seen;
  bool locked = true;
  // The wait's indicator runs from 0 to 100 in steps of 5. Full after the first page, it stays
  // so for pages that come at once: it does not flicker.
  bool waitInSteps = true;
  std::set<int> waitsAfterFirstPage;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::pair<QString, int> now{w.form->lblPercent->text(), w.form->pbSwith->value()};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    locked = locked && w.LockedForARun();
    const int waited = w.form->pbGetTxt->value();
    waitInSteps = waitInSteps && w.form->pbGetTxt->maximum() == 100 && waited % 5 == 0;
    if (w.form->pbSwith->value() > 1) waitsAfterFirstPage.insert(waited);
  });
  watch.start();
  w.form->btnStartSwith->click();
  watch.stop();
  // The order of pages is the file system's; each shows the count of pages before it.
  EXPECT_EQ(seen, (std::vector<std::pair<QString, int>>{
                      {"已完成1%", 1}, {"已完成0%", 2}, {"已完成33%", 3}}));
  EXPECT_TRUE(locked);
  EXPECT_TRUE(waitInSteps);
  EXPECT_FALSE(waitsAfterFirstPage.contains(0));
  EXPECT_TRUE(w.AllInputs(true));
  EXPECT_EQ(w.form->lblPercent->text(), "已完成100%");
  EXPECT_EQ(w.form->lblPercent->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(w.form->pbSwith->value(), 3);
  EXPECT_EQ(w.form->pbGetTxt->value(), 100);
  EXPECT_EQ(w.dir.Read("site/a/1.txt"), "head\r\nline\r\none\r\n");
  EXPECT_NE(w.dir.Read("site/a/a.txt").find("head\r\nline\r\n"), std::string::npos);
}

#if QUORVEL_HAVE_BROWSER
// Engine=browser reads with the browser, running the pages' scripts unless Scripts=0 says not
// to; the window writes neither line.
TEST(MainWindowTest, EngineBrowserReadsWithTheBrowserAndStaysInTheSettings) {
  const struct {
    const char* lines;
    const char* text;
  } cases[] = {
      {"Engine=Browser\r\n", "scripted\r\n"},
      {"Engine=browser\r\nScripts=1\r\n", "scripted\r\n"},
      {"Engine=browser\r\nScripts=0\r\n", "saved\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Window w(std::string("[Main]\r\n") + c.lines + "HtmlEquateTxt=1\r\n");
    ASSERT_TRUE(w.form->UsesBrowserEngine());
    // The main content box serves the browser as it serves the built-in engine.
    EXPECT_TRUE(w.form->chkMainContent->isEnabled());
    EXPECT_TRUE(w.form->chkMainContent->toolTip().isEmpty());
    w.dir.Write("site/a/1.html",
                "<p id=p></p><noscript>saved</noscript>"
                "<script>document.getElementById('p').textContent = 'scripted'</script>");
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    w.form->btnStartSwith->click();
    EXPECT_EQ(w.dir.Read("site/a/1.txt"), c.text);
    EXPECT_TRUE(w.AllInputs(true));
    const auto box = AnswerNextBox(QMessageBox::Yes);
    w.form->close();
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(w.Config(), std::string("[Main]\r\n") + c.lines +
                              "HtmlEquateTxt=1\r\nHtmlDir=" + w.dir / "site" +
                              "\r\nHtmlTotalTxt=0\r\nAutoCall=1\r\nAutoDelRow=0\r\n"
                              "NaturalOrder=0\r\nMainContent=0\r\n");
  }
}

// With the browser, the main content box keeps the article a page's script builds among its
// navigation; the next run without it gets the whole text again.
TEST(MainWindowTest, MainContentWithTheBrowserKeepsTheArticleItsScriptBuilt) {
  Window w("[Main]\r\nEngine=browser\r\n");
  ASSERT_TRUE(w.form->UsesBrowserEngine());
  ExpectMainContentKeepsTheArticleAndTheNextRunDropsIt(
      w,
      "<body><div class=menu><a href=/1>Home</a> <a href=/2>World</a></div>"
      "<div id=story></div><p>Copyright</p><script>"
      "const p = '" +
          std::string(kParadeProse) +
          "';"
          "document.getElementById('story').innerHTML = ('<p>' + p + '</p>').repeat(3);"
          "</script>");
}
#endif

TEST(MainWindowTest, WithoutTheKeyTheBuiltInEngineReadsThePages) {
  Window w("[Main]\r\nEngine=builtin\r\n");
  EXPECT_FALSE(w.form->UsesBrowserEngine());
}

// Scripts=0 reads pages as saved with the built-in engine too: noscript shows.
TEST(MainWindowTest, ScriptsZeroShowsNoscriptWithTheBuiltInEngine) {
  for (const auto& [lines, text] :
       {std::pair{"", "js\r\n"}, std::pair{"Scripts=0\r\n", "saved\r\n"}}) {
    SCOPED_TRACE(lines);
    Window w(std::string("[Main]\r\n") + lines);
    ASSERT_FALSE(w.form->UsesBrowserEngine());
    w.dir.Write("site/a/1.html",
                "<noscript><style>.js { display: none }</style></noscript><p class=js>js</p>"
                "<noscript>saved</noscript>");
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    w.form->btnStartSwith->click();
    EXPECT_EQ(w.dir.Read("site/a/1.txt"), text);
  }
}

// InputEncoding=… reads every page in that encoding whatever it declares, through the window's
// workers, a page with a byte-order mark still as its mark says; a name the window does not know
// leaves each page its own. The window never writes the line.
TEST(MainWindowTest, InputEncodingInTheSettingsReadsPagesWhoseDeclarationIsWrong) {
  const struct {
    const char* line;
    bool read;  // the GBK page is read as GBK
  } cases[] = {{"", false},
               {"InputEncoding=GBK\r\n", true},
               {"InputEncoding=cp936\r\n", true},
               {"InputEncoding=klingon\r\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Window w(std::string("[Main]\r\n") + c.line);
    w.dir.Write("site/a/1.html", "<meta charset=utf-8><p>\xD6\xD0\xCE\xC4");  // 中文 in GBK
    w.dir.Write("site/a/2.html", "\xEF\xBB\xBF<p>\xE4\xB8\xAD");              // 中 in UTF-8
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    w.form->btnStartSwith->click();
    EXPECT_EQ(w.dir.Read("site/a/1.txt") == "中文\r\n", c.read) << w.dir.Read("site/a/1.txt");
    EXPECT_EQ(w.dir.Read("site/a/2.txt"), "中\r\n");
    const auto yes = AnswerNextBox(QMessageBox::Yes);
    w.form->close();
    EXPECT_EQ(w.Config().find("InputEncoding") != std::string::npos, *c.line != '\0');
  }
}

// Under a GBK locale, a line Encoding=… in Config.ini chooses the bytes of the text and of the
// header and footer typed in the window, which reach it whole whatever the locale lacks; a name
// the window does not know leaves GBK, "?" standing for the emoji it lacks. The window never
// writes the line.
TEST(MainWindowTest, EncodingInTheSettingsChoosesTheBytesARunWrites) {
  struct Case {
    std::string line;
    std::string start;
    std::string header;  // 页眉😀
    std::string text;    // 中文😀
    std::string footer;  // 页脚😀
  };
  const std::string utf8Header = "\xE9\xA1\xB5\xE7\x9C\x89\xF0\x9F\x98\x80";
  const std::string utf8Footer = "\xE9\xA1\xB5\xE8\x84\x9A\xF0\x9F\x98\x80";
  const std::string gbkHeader = "\xD2\xB3\xC3\xBC?";
  const std::string gbkFooter = "\xD2\xB3\xBD\xC5?";
  const std::string gbkText = "\xD6\xD0\xCE\xC4?";
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80";
  const Case cases[] = {
      {"", "", gbkHeader, gbkText, gbkFooter},
      {"Encoding=utf-8\r\n", "", utf8Header, utf8, utf8Footer},
      {"Encoding=UTF-8-BOM\r\n", "\xEF\xBB\xBF", utf8Header, utf8, utf8Footer},
      {"Encoding=gb18030\r\n", "", "\xD2\xB3\xC3\xBC\x94\x39\xFC\x36",
       "\xD6\xD0\xCE\xC4\x94\x39\xFC\x36", "\xD2\xB3\xBD\xC5\x94\x39\xFC\x36"},
      {"Encoding=gbk\r\n", "", gbkHeader, gbkText, gbkFooter},
      {"Encoding=latin9\r\n", "", gbkHeader, gbkText, gbkFooter},
      {"Encoding=\r\n", "", gbkHeader, gbkText, gbkFooter},
  };
  for (const Case& c : cases) {
    Window w("[Main]\r\n" + c.line + "HtmlEquateTxt=1\r\n", std::chrono::seconds(60),
             RealFileSystem(), CodePage::Gbk());
    w.dir.Write("site/a/1.html", "<meta charset=utf-8><p>" + utf8);
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    w.form->mmoBegin->setPlainText(QString::fromUtf8(utf8Header));
    w.form->mmoEnd->setPlainText(QString::fromUtf8(utf8Footer));
    w.form->btnStartSwith->click();
    EXPECT_EQ(w.dir.Read("site/a/1.txt"),
              c.start + c.header + "\r\n" + c.text + "\r\n" + c.footer + "\r\n")
        << c.line;
    w.form->FormClose();
    EXPECT_TRUE(w.Config().starts_with("[Main]\r\n" + c.line + "HtmlEquateTxt=1\r\nHtmlDir="))
        << w.Config();
  }
}

// The process's locale, which gives the system's reasons (strerror) their language, while this
// lives.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool Set() const { return set_; }

 private:
  std::string saved_;
  bool set_ = false;
};

// An error of the run reaches the general error display in Chinese, with the file and the
// system's reason in the locale's language (scripts/setup makes zh_CN.UTF-8), and a 确定 button.
TEST(MainWindowTest, AnErrorReachesTheGeneralErrorDisplay) {
  struct Case {
    const char* locale;
    const char* reason;
  };
  for (const Case& c : {Case{"C", "Permission denied"}, Case{"zh_CN.UTF-8", "权限不够"}}) {
    SCOPED_TRACE(c.locale);
    const ScopedLocale locale(c.locale);
    ASSERT_TRUE(locale.Set());
    Window w;
    w.dir.Write("site/a/1.html", "<p>one</p>");
    w.dir.Write("site/a/1.txt", "kept");
    ASSERT_EQ(chmod((w.dir / "site/a/1.txt").c_str(), 0444), 0);
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    const auto box = AnswerNextBox(QMessageBox::Ok);
    w.form->btnStartSwith->click();
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Quorvel");
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_EQ(box->text.toStdString(),
              "无法创建文件“" + (w.dir / "site/a/1.txt") + "”：" + c.reason + "。");
    EXPECT_EQ(box->buttons, QStringList{"确定"});
    EXPECT_TRUE(w.AllInputs(true));
    EXPECT_EQ(w.dir.Read("site/a/1.txt"), "kept");
  }
}

TEST(MainWindowTest, CloseAsksAndNoKeepsEverything) {
  Window w;
  const auto box = AnswerNextBox(QMessageBox::No);
  w.form->btnClose->click();
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, "确定退出？");
  EXPECT_EQ(box->title, "询问");
  EXPECT_EQ(box->icon, QMessageBox::Question);
  EXPECT_EQ(box->defaultButton, QMessageBox::Yes);
  EXPECT_EQ(box->buttons, (QStringList{"否", "是"}));
  EXPECT_TRUE(w.form->isVisible());
  EXPECT_FALSE(w.dir.Exists("Config.ini"));
  EXPECT_EQ(w.quitRequests, 0);
}

TEST(MainWindowTest, CloseWithYesSavesTheSettingsAndEnds) {
  Window w;
  w.form->edtHtmlDir->setText("/site");
  const auto box = AnswerNextBox(QMessageBox::Yes);
  w.form->close();  // the close box
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(w.Config(),
            "[Main]\r\nHtmlDir=/site\r\nHtmlEquateTxt=1\r\nHtmlTotalTxt=0\r\nAutoCall=1\r\n"
            "AutoDelRow=0\r\nNaturalOrder=0\r\nMainContent=0\r\n");
  EXPECT_EQ(w.quitRequests, 1);
  EXPECT_FALSE(w.form->isVisible());
}

TEST(MainWindowTest, CloseWithYesInARunSavesAtOnceAndLetsTheRunFinish) {
  Window w;
  for (const char* page : {"site/a/1.html", "site/a/2.html", "site/b/3.html"}) {
    w.dir.Write(page, "<p>x</p>");
  }
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  std::string configDuringRun;
  bool asked = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (asked) return;
    asked = true;
    const auto box = AnswerNextBox(QMessageBox::Yes);
    w.form->close();
    configDuringRun = w.Config();
    // A second request asks nothing more.
    w.form->close();
  });
  watch.start();
  w.form->btnStartSwith->click();
  watch.stop();
  EXPECT_NE(configDuringRun.find("HtmlDir=" + (w.dir / "site")), std::string::npos);
  EXPECT_EQ(w.quitRequests, 1);
  EXPECT_TRUE(w.form->isVisible());
  EXPECT_TRUE(w.dir.Exists("site/a/1.txt"));
  EXPECT_TRUE(w.dir.Exists("site/a/2.txt"));
  EXPECT_TRUE(w.dir.Exists("site/b/3.txt"));
}

TEST(MainWindowTest, AfterYesDuringARunNoPageHoldsTheEndForGood) {
  Window w({}, std::chrono::seconds(1));
  std::string slow = "<body>";
  for (int i = 0; i < 1500; ++i) slow += "<p><font a" + std::to_string(i) + "=x>x";
  w.dir.Write("site/a/slow.html", slow);
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  bool asked = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (asked) return;
    asked = true;
    AnswerNextBox(QMessageBox::Yes);
    w.form->close();
  });
  watch.start();
  w.form->btnStartSwith->click();  // ends with the slow page stopped, and no box to answer
  watch.stop();
  EXPECT_EQ(w.quitRequests, 1);
  EXPECT_TRUE(w.AllInputs(true));
  EXPECT_FALSE(w.dir.Exists("site/a/slow.txt"));
}

TEST(MainWindowTest, CloseWithNoDuringARunChangesNothing) {
  Window w;
  w.dir.Write("site/a/1.html", "<p>x</p>");
  w.dir.Write("site/a/2.html", "<p>y</p>");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  bool asked = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (asked) return;
    asked = true;
    AnswerNextBox(QMessageBox::No);
    w.form->close();
  });
  watch.start();
  w.form->btnStartSwith->click();
  watch.stop();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(w.dir.Exists("Config.ini"));
  EXPECT_EQ(w.quitRequests, 0);
  EXPECT_TRUE(w.dir.Exists("site/a/2.txt"));
}

// The names the folder picker lists in its folder, once its model has read them, each with
// whether it can be chosen.
std::map<QString, bool> ListedNames(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (model == nullptr) return {};
  const QModelIndex folder = model->index(dialog.directory().absolutePath());
  for (int i = 0; i < 200 && (model->canFetchMore(folder) || model->rowCount(folder) == 0); ++i) {
    if (model->canFetchMore(folder)) model->fetchMore(folder);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  std::map<QString, bool> names;
  for (int row = 0; row < model->rowCount(folder); ++row) {
    const QModelIndex index = model->index(row, 0, folder);
    names[model->fileName(index)] = (model->flags(index) & Qt::ItemIsEnabled) != 0;
  }
  return names;
}

// The picker opens at the folder typed, else at the home folder, with the page files shown
// beside the folders and the other files left out; a page chosen stands for its folder.
TEST(MainWindowTest, TheFolderPickerStartsAtTheFolderTextAndShowsThePages) {
  Window w;
  w.dir.MakeFolder("pick/sub");
  for (const char* file : {"pick/1.html", "pick/2.htm", "pick/notes.txt"}) w.dir.Write(file, "x");
  struct Case {
    const char* name;
    std::string text;
    std::string startsAt;
  };
  const Case cases[] = {
      {"a folder", w.dir / "pick", w.dir / "pick"},
      {"no folder", w.dir / "no", QDir::homePath().toStdString()},
      {"a page", w.dir / "pick/1.html", QDir::homePath().toStdString()},
      {"nothing", "", QDir::homePath().toStdString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.form->edtHtmlDir->setText(QString::fromStdString(c.text));
    QString startedAt;
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "请选择目录");
      startedAt = dialog->directory().absolutePath();
      dialog->reject();
    });
    w.form->btnSelDir->click();
    EXPECT_EQ(startedAt.toStdString(), c.startsAt);
    EXPECT_EQ(w.form->edtHtmlDir->text().toStdString(), c.text);  // cancelled
  }
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "pick"));
  std::map<QString, bool> listed;
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    listed = ListedNames(*dialog);
    dialog->selectFile(QStringLiteral("2.htm"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  w.form->btnSelDir->click();
  const std::map<QString, bool> expected = {{"1.html", true}, {"2.htm", true}, {"sub", true}};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(w.form->edtHtmlDir->text().toStdString(), w.dir / "pick");
}

// Mht=1 takes web archives as pages, as --mht does: a run reads them beside the other pages,
// the picker shows them and a dropped one stands for its folder. Without it they are left
// alone. The window never writes the line.
TEST(MainWindowTest, MhtInTheSettingsTakesWebArchivesAsPages) {
  for (const char* line : {"", "Mht=1\r\n"}) {
    SCOPED_TRACE(line);
    const bool mht = *line != '\0';
    Window w(std::string("[Main]\r\n") + line + "HtmlTotalTxt=1\r\n");
    w.dir.Write("site/a/1.html", "<p>one</p>");
    w.dir.Write("site/a/2.MHT", test::WebArchiveOf("<p>\xE4\xB8\xA4</p>"));  // 两
    w.dir.Write("site/a/3.mhtml", test::WebArchiveOf("<p>three</p>"));
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    w.form->btnStartSwith->click();
    EXPECT_EQ(w.dir.Read("site/a/2.txt"), mht ? "\xE4\xB8\xA4\r\n" : "<missing>");
    EXPECT_EQ(w.dir.Read("site/a/a.txt"),
              mht ? "one\r\n\r\n\xE4\xB8\xA4\r\n\r\nthree\r\n\r\n" : "one\r\n\r\n");
    EXPECT_EQ(w.form->lblPercent->text(), "已完成100%");

    const std::string folder = w.dir / "site/a";
    w.form->edtHtmlDir->setText("/before");
    EXPECT_EQ(
        DragAndDrop(*w.form,
                    *Urls({QUrl::fromLocalFile(QString::fromStdString(folder + "/3.mhtml"))})),
        mht);
    EXPECT_EQ(w.form->edtHtmlDir->text().toStdString(), mht ? folder : "/before");

    w.form->edtHtmlDir->setText(QString::fromStdString(folder));
    std::map<QString, bool> listed;
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      listed = ListedNames(*dialog);
      dialog->reject();
    });
    w.form->btnSelDir->click();
    EXPECT_EQ(listed.count("1.html"), 1U);
    EXPECT_EQ(listed.count("3.mhtml"), mht ? 1U : 0U);

    const auto yes = AnswerNextBox(QMessageBox::Yes);
    w.form->close();
    EXPECT_EQ(w.Config().find("Mht") != std::string::npos, mht);
  }
}

// An archive that holds no page stops the run with its reason in the window's words, as any
// page that cannot be read does; the page before it keeps its text.
TEST(MainWindowTest, AnArchiveWithoutAPageStopsTheRunWithItsReasonInChinese) {
  Window w("[Main]\r\nMht=1\r\n");
  w.dir.Write("site/a/1.html", "<p>one</p>");
  w.dir.Write("site/a/2.mht",
              "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
              "--b\r\nContent-Type: image/png\r\n\r\nx\r\n--b--\r\n");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  const auto box = AnswerNextBox(QMessageBox::Ok);
  w.form->btnStartSwith->click();
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text.toStdString(),
            "无法读取页面“" + (w.dir / "site/a/2.mht") +
                "”：这是网页归档文件，但其中没有网页：没有一个部分是HTML。");
  EXPECT_EQ(w.dir.Read("site/a/1.txt"), "one\r\n");
  EXPECT_FALSE(w.dir.Exists("site/a/2.txt"));
  EXPECT_TRUE(w.AllInputs(true));
}

// Qt's own texts come from its translations: with the one for zh_CN, which the program installs
// whatever the locale, the folder picker's buttons are Chinese; C has none.
TEST(MainWindowTest, QtsOwnTextsComeFromItsTranslation) {
  EXPECT_FALSE(QtTranslation(QLocale::c()).Installed());
  const QtTranslation chinese(QLocale(QLocale::Chinese, QLocale::China));
  ASSERT_TRUE(chinese.Installed());
  Window w;
  QStringList buttons;
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) {
      buttons << b->text();
    }
    dialog->reject();
  });
  w.form->btnSelDir->click();
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"取消", "选择(&C)"}));
}

// A local folder, or a page file (.htm, .html) for its folder, dropped on the window fills the
// folder text; anything else, other files too, is refused during the drag and leaves the text
// as it was.
TEST(MainWindowTest, ADroppedFolderOrPageFillsTheFolderText) {
  Window w;
  w.dir.Write("site/a/1.html", "<p>x</p>");
  for (const char* other : {"2.htm", "3.HTML", "notes.txt", "README", "4.html.txt", "5.htmlx"}) {
    w.dir.Write("site/a/" + std::string(other), "x");
  }
  const std::string folder = w.dir / "site/a";
  const auto file = [&](const char* name) {
    return Urls({QUrl::fromLocalFile(QString::fromStdString(folder + "/" + name))});
  };
  struct Case {
    const char* name;
    std::unique_ptr<QMimeData> data;
    bool accepted;
  };
  auto text = std::make_unique<QMimeData>();
  text->setText(QString::fromStdString(folder));
  Case cases[] = {
      {"folder", Urls({QUrl::fromLocalFile(QString::fromStdString(folder))}), true},
      {"folder/", Urls({QUrl::fromLocalFile(QString::fromStdString(folder + "/"))}), true},
      {"page", file("1.html"), true},
      {".htm page", file("2.htm"), true},
      {"page in capitals", file("3.HTML"), true},
      {"text file", file("notes.txt"), false},
      {"file without an extension", file("README"), false},
      {"text file named after a page", file("4.html.txt"), false},
      {"longer extension", file("5.htmlx"), false},
      {"missing", Urls({QUrl::fromLocalFile(QString::fromStdString(folder + "/no"))}), false},
      {"remote", Urls({QUrl("https://example.com/site/a/")}), false},
      {"text", std::move(text), false},
      {"nothing", Urls({}), false},
  };
  for (Case& c : cases) {
    w.form->edtHtmlDir->setText("/before");
    EXPECT_EQ(DragAndDrop(*w.form, *c.data), c.accepted) << c.name;
    EXPECT_EQ(w.form->edtHtmlDir->text().toStdString(), c.accepted ? folder : "/before") << c.name;
  }
  // A drop on the folder text is the window's, not the field's own text drop.
  EXPECT_FALSE(w.form->edtHtmlDir->acceptDrops());
}

// A page dropped on the window chooses its folder, which holds no subfolder of pages but the
// resources of a saved page: the run asks whether to convert the folder's own pages. Yes
// converts them as a subfolder's, No ends as a run without pages to convert.
TEST(MainWindowTest, AFolderWithOnlyItsOwnPagesAsksBeforeConvertingThem) {
  for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
    const bool yes = answer == QMessageBox::Yes;
    SCOPED_TRACE(yes ? "yes" : "no");
    Window w;
    w.dir.Write("book/ch1.html", "<p>one</p>");
    w.dir.Write("book/index.html", "<p>index</p>");
    w.dir.Write("book/ch1_files/frame.htm", "<p>frame</p>");
    const auto page = Urls({QUrl::fromLocalFile(QString::fromStdString(w.dir / "book/ch1.html"))});
    ASSERT_TRUE(DragAndDrop(*w.form, *page));
    w.form->chk2->setChecked(true);
    const auto box = AnswerNextBox(answer);
    w.form->btnStartSwith->click();
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->title, "询问");
    EXPECT_EQ(box->text,
              "所选目录中有2个网页，但只转换其子目录中的网页。是否转换所选目录中的网页？");
    EXPECT_EQ(box->icon, QMessageBox::Question);
    box->buttons.sort();
    EXPECT_EQ(box->buttons, (QStringList{"否", "是"}));
    EXPECT_EQ(box->defaultButton, QMessageBox::Yes);
    EXPECT_EQ(w.dir.Read("book/ch1.txt"), yes ? "one\r\n" : "<missing>");
    EXPECT_EQ(w.dir.Read("book/book.txt"), yes ? "index\r\n\r\none\r\n\r\n" : "<missing>");
    EXPECT_FALSE(w.dir.Exists("book/ch1_files/frame.txt"));
    EXPECT_FALSE(w.dir.Exists("book/ch1_files/ch1_files.txt"));
    EXPECT_EQ(w.form->lblPercent->text(), "已完成100%，跳过1个网页资源目录");
    EXPECT_EQ(w.form->pbSwith->value(), 2);
    EXPECT_TRUE(w.AllInputs(true));
  }
}

// The start button, or Esc, stops a run before its next page: the text files written stay
// whole, no folder gets a merged file, and the status counts the pages converted.
TEST(MainWindowTest, TheStartButtonOrEscStopsARunAfterItsPage) {
  struct Case {
    const char* name;
    void (*stop)(MainWindow&);
  };
  const Case cases[] = {
      {"button", [](MainWindow& f) { f.btnStartSwith->click(); }},
      {"Esc",
       [](MainWindow& f) {
         // From the one control that can have the focus during a run, up to the window.
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(f.btnStartSwith, &esc);
       }},
  };
  const char* pages[] = {"a/1", "a/2", "a/3", "b/4", "b/5", "b/6"};
  for (const Case& c : cases) {
    Window w;
    for (const char* page : pages) {
      w.dir.Write("site/" + std::string(page) + ".html", "<p>page " + std::string(page) + "</p>");
    }
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    w.form->chk2->setChecked(true);
    bool lockedWithStop = true;
    bool dropRefused = true;
    bool stopped = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      lockedWithStop = lockedWithStop && w.LockedForARun();
      const auto folder = Urls({QUrl::fromLocalFile(QString::fromStdString(w.dir / "site/a"))});
      dropRefused = dropRefused && !DragAndDrop(*w.form, *folder);
      // Once the first page's status shows.
      if (!stopped && w.form->lblPercent->text() == QStringLiteral("已完成0%")) {
        stopped = true;
        c.stop(*w.form);
      }
    });
    watch.start();
    w.form->btnStartSwith->click();
    watch.stop();
    ASSERT_TRUE(stopped) << c.name;
    EXPECT_TRUE(lockedWithStop) << c.name;
    EXPECT_TRUE(dropRefused) << c.name;
    int written = 0;
    for (const char* page : pages) {
      const std::string txt = "site/" + std::string(page) + ".txt";
      if (!w.dir.Exists(txt)) continue;
      ++written;
      EXPECT_EQ(w.dir.Read(txt), "page " + std::string(page) + "\r\n") << c.name << " " << page;
    }
    EXPECT_GE(written, 1) << c.name;
    EXPECT_LT(written, 6) << c.name;
    EXPECT_FALSE(w.dir.Exists("site/a/a.txt")) << c.name;
    EXPECT_FALSE(w.dir.Exists("site/b/b.txt")) << c.name;
    EXPECT_TRUE(w.AllInputs(true)) << c.name;
    EXPECT_EQ(w.form->btnStartSwith->text(), "开始转换") << c.name;
    EXPECT_EQ(w.form->lblPercent->text(),
              QStringLiteral("已停止，已转换") + QString::number(written) + QStringLiteral("页"))
        << c.name;
    // The next run starts afresh and converts every page.
    w.form->btnStartSwith->click();
    EXPECT_EQ(w.form->lblPercent->text(), "已完成100%") << c.name;
    EXPECT_EQ(w.dir.Read("site/b/6.txt"), "page b/6\r\n") << c.name;
    EXPECT_TRUE(w.dir.Exists("site/b/b.txt")) << c.name;
  }
}

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// A stop during a page that would take long ends that page at once, its worker with it: nothing
// is written for it, and the next run reads every page afresh.
TEST(MainWindowTest, AStopEndsThePageUnderWayAtOnce) {
  Window w;
  w.dir.Write("site/a/1.html", "<p>one</p>");
  w.dir.Write("site/a/2.html", test::SlowPage());
  w.dir.Write("site/a/3.html", "<p>three</p>");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  bool stopped = false;
  std::chrono::steady_clock::time_point stopAt;
  // The wait for the slow page shows on its indicator, which moves from empty.
  std::vector<int> waitShown;
  // The strip painted over by its panel (as when the window is activated) has its unchanged
  // percentage painted again.
  const PaintCounter label(w.form->lblPercent);
  std::optional<int> paintsWhenPaintedOver;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // The first page is done and the slow one under way.
    if (stopped || w.form->lblPercent->text() != QStringLiteral("已完成0%")) return;
    if (const int waited = w.form->pbGetTxt->value();
        waited < 100 && (waitShown.empty() || waitShown.back() != waited)) {
      waitShown.push_back(waited);
    }
    if (waitShown.empty()) return;
    if (!paintsWhenPaintedOver) {
      w.form->pnl1->repaint();
      paintsWhenPaintedOver = label.paints;
    }
    if (waitShown.size() < 3 || label.paints == *paintsWhenPaintedOver) return;
    stopped = true;
    stopAt = std::chrono::steady_clock::now();
    w.form->btnStartSwith->click();
  });
  watch.start();
  w.form->btnStartSwith->click();
  watch.stop();
  const auto tookAfterStop = std::chrono::steady_clock::now() - stopAt;
  // after the indicator showed three steps of the wait, and the percentage was painted again
  ASSERT_TRUE(stopped);
  EXPECT_EQ(w.form->lblPercent->text(), QStringLiteral("已停止，已转换1页"));
  EXPECT_EQ(w.dir.Read("site/a/1.txt"), "one\r\n");
  EXPECT_FALSE(w.dir.Exists("site/a/2.txt"));
  EXPECT_FALSE(w.dir.Exists("site/a/3.txt"));
  EXPECT_TRUE(w.AllInputs(true));
  // No worker is left reading the slow page.
  EXPECT_TRUE(test::ChildrenOf(getpid()).empty());
  std::cout << "run ended "
            << std::chrono::duration_cast<std::chrono::milliseconds>(tookAfterStop).count()
            << " ms after the stop\n";
  // The next run reads every page afresh.
  w.dir.Write("site/a/2.html", "<p>two</p>");
  w.form->btnStartSwith->click();
  EXPECT_EQ(w.form->lblPercent->text(), QStringLiteral("已完成100%"));
  EXPECT_EQ(w.dir.Read("site/a/2.txt"), "two\r\n");
  EXPECT_EQ(w.dir.Read("site/a/3.txt"), "three\r\n");
}

// KeepGoing=1 with a page timeout passes a runaway page by itself: the other pages are converted
// and merged, and the status says what was passed over, in the warning colour, the pages and
// their reasons in its tip; no error box. The limit is wall time: 3 s, not 1, so that an
// ordinary page's worker starting on a loaded machine stays within it.
TEST(MainWindowTest, KeepGoingPassesOverPagesThatCannotBeRead) {
  Window w("[Main]\r\nKeepGoing=1\r\nPageTimeout=3\r\n");
  w.dir.Write("site/a/1.html", "<p>one</p>");
  w.dir.Write("site/a/2.html", test::SlowPage());
  w.dir.Write("site/a/3.html", "<p>three</p>");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  w.form->chk2->setChecked(true);
  const auto box = AnswerNextBox(QMessageBox::Ok);
  w.form->btnStartSwith->click();
  EXPECT_FALSE(box->seen) << box->text.toStdString();
  EXPECT_EQ(w.form->lblPercent->text(), QStringLiteral("已完成100%，1页无法读取"));
  EXPECT_EQ(w.form->lblPercent->palette().color(QPalette::WindowText), texts::kWarningColour);
  EXPECT_TRUE(w.form->lblPercent->toolTip().startsWith(
      QString::fromStdString(w.dir / "site/a/2.html") + QStringLiteral("：无法读取，读取超过3秒")))
      << w.form->lblPercent->toolTip().toStdString();
  EXPECT_EQ(w.dir.Read("site/a/a.txt"), "one\r\n\r\nthree\r\n\r\n");
  EXPECT_FALSE(w.dir.Exists("site/a/2.txt"));
  // The window never writes these lines.
  const auto yes = AnswerNextBox(QMessageBox::Yes);
  w.form->close();
  EXPECT_NE(w.Config().find("KeepGoing=1"), std::string::npos);
  EXPECT_NE(w.Config().find("PageTimeout=3"), std::string::npos);
}

// A folder whose name holds bytes that are no character of the locale's code page (a GBK name
// under a UTF-8 locale) survives the folder text, a drop and the settings byte for byte.
TEST(MainWindowTest, AFolderNameInAnotherCodePageKeepsItsBytes) {
  const std::string name = "\xD5\xC2\xBD\xDA";  // 章节 in GBK: not UTF-8
  Window w;
  w.dir.Write("x/" + name + "/book/1.html", "<p>one</p>");
  w.form->edtHtmlDir->setText(QStringLiteral("/elsewhere"));
  // Dropped, as a file manager gives it: the name's bytes escaped in the URL.
  QByteArray encoded = "file://" + QByteArray::fromStdString(w.dir / "x").toPercentEncoding("/") +
                       "/" + QByteArray::fromStdString(name).toPercentEncoding("/");
  const auto data = Urls({QUrl::fromEncoded(encoded)});
  ASSERT_TRUE(DragAndDrop(*w.form, *data));
  w.form->btnStartSwith->click();
  EXPECT_EQ(w.form->lblPercent->text(), QStringLiteral("已完成100%"));
  EXPECT_EQ(w.dir.Read("x/" + name + "/book/1.txt"), "one\r\n");
  const auto yes = AnswerNextBox(QMessageBox::Yes);
  w.form->close();
  EXPECT_NE(w.Config().find("HtmlDir=" + (w.dir / "x") + "/" + name + "\r\n"), std::string::npos)
      << w.Config();
  // Chosen in the folder picker, which shows the name with U+FFFD in place of its bytes.
  w.form->edtHtmlDir->setText(QStringLiteral("/elsewhere"));
  QTimer pick;
  pick.setInterval(20);
  QObject::connect(&pick, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    const QString folder = QString::fromStdString(w.dir / "x");
    if (dialog->directory().absolutePath() != folder) dialog->setDirectory(folder);
    pick.stop();
    dialog->selectFile(QFile::decodeName(QByteArray::fromStdString(name)));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  pick.start();
  w.form->btnSelDir->click();
  w.form->btnStartSwith->click();
  EXPECT_EQ(w.form->lblPercent->text(), QStringLiteral("已完成100%"));
  // And read back from the settings.
  Window again(w.Config());
  again.form->btnStartSwith->click();
  EXPECT_EQ(again.form->lblPercent->text(), QStringLiteral("已完成100%"));
}

// A press on the stop button is a click when it is let go. Let go during the run, it stops the
// run; let go once the run has ended (a run's last page may end under a held button), it stops
// nothing and starts no run of its own. The next click starts one as ever.
TEST(MainWindowTest, AClickWhosePressCameDuringARunStartsNoRun) {
  struct Case {
    const char* name;
    bool releasedDuringTheRun;
  };
  const Case cases[] = {{"let go during the run", true}, {"let go after the run", false}};
  const char* pages[] = {"a/1", "a/2", "a/3", "b/4", "b/5", "b/6"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    for (const char* page : pages) {
      w.dir.Write("site/" + std::string(page) + ".html", "<p>page " + std::string(page) + "</p>");
    }
    w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
    QPushButton* button = w.form->btnStartSwith;
    const auto mouse = [button](QEvent::Type type) {
      const QPointF at = QRectF(button->rect()).center();
      QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(button, &event);
    };
    bool pressed = false;
    bool released = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (pressed && c.releasedDuringTheRun && !released) {
        released = true;
        mouse(QEvent::MouseButtonRelease);
      }
      // Once the first page's status shows.
      if (!pressed && w.form->lblPercent->text() == QStringLiteral("已完成0%")) {
        pressed = true;
        mouse(QEvent::MouseButtonPress);
      }
    });
    watch.start();
    button->click();
    watch.stop();
    ASSERT_TRUE(pressed);
    if (c.releasedDuringTheRun) {
      ASSERT_TRUE(released);
      EXPECT_TRUE(w.form->lblPercent->text().startsWith(QStringLiteral("已停止")))
          << w.form->lblPercent->text().toStdString();
    } else {
      // The press alone stops nothing.
      EXPECT_EQ(w.form->lblPercent->text(), "已完成100%");
      for (const char* page : pages) std::remove((w.dir / "site/" + page + ".txt").c_str());
      mouse(QEvent::MouseButtonRelease);
      for (const char* page : pages)
        EXPECT_FALSE(w.dir.Exists("site/" + std::string(page) + ".txt")) << page;
      EXPECT_EQ(w.form->lblPercent->text(), "已完成100%");
    }
    EXPECT_TRUE(w.AllInputs(true));
    EXPECT_EQ(button->text(), "开始转换");
    button->click();
    EXPECT_EQ(w.form->lblPercent->text(), "已完成100%");
    EXPECT_EQ(w.dir.Read("site/b/6.txt"), "page b/6\r\n");
  }
}

TEST(MainWindowTest, TheContactLinkGoesToTheDesktop) {
  Window w;
  w.form->lbl4Click();
  ASSERT_EQ(w.opened.size(), 1u);
  EXPECT_EQ(w.opened[0].toString(), "tencent://message/?uin=" + w.form->lbl4->text() + "&Menu=yes");
}

// The real file system, but one folder cannot be listed, as one without the right to.
class OneFolderLocked final : public FileSystem {
 public:
  std::string locked;
  bool IsFolder(const std::string& p) override { return RealFileSystem().IsFolder(p); }
  bool IsFile(const std::string& p) override { return RealFileSystem().IsFile(p); }
  Listing List(const std::string& p) override {
    return p == locked ? Listing{{}, EACCES} : RealFileSystem().List(p);
  }
  std::string ReadFile(const std::string& p) override { return RealFileSystem().ReadFile(p); }
  void WriteFile(const std::string& p, std::string_view b) override {
    RealFileSystem().WriteFile(p, b);
  }
  void ReplaceFile(const std::string& p, std::string_view b) override {
    RealFileSystem().ReplaceFile(p, b);
  }
  void MakePrivateFolder(const std::string& p) override { RealFileSystem().MakePrivateFolder(p); }
  std::unique_ptr<Spool> NewSpool(const std::string& folder, const std::string& file) override {
    return RealFileSystem().NewSpool(folder, file);
  }
};

// The sixth box orders the chapters naturally, numbers in Chinese numerals too; a folder that
// cannot be read is counted in the final status, and named with its reason in the status's tip.
TEST(MainWindowTest, NaturalOrderAndFoldersThatCannotBeRead) {
  OneFolderLocked fs;
  Window w({}, std::chrono::seconds(60), fs);
  fs.locked = w.dir / "site/locked";
  for (const char* name : {"ch10", "ch2", "ch1", "第十章", "第2章", "第九章"}) {
    w.dir.Write("site/book/" + std::string(name) + ".html", "<p>" + std::string(name));
  }
  w.dir.Write("site/locked/hidden.html", "<p>hidden");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site"));
  w.form->chk1->setChecked(false);
  w.form->chk2->setChecked(true);
  w.form->chkNaturalOrder->setChecked(true);
  w.form->btnStartSwith->click();
  EXPECT_EQ(w.dir.Read("site/book/book.txt"),
            "ch1\r\n\r\nch2\r\n\r\nch10\r\n\r\n第2章\r\n\r\n第九章\r\n\r\n第十章\r\n\r\n");
  EXPECT_FALSE(w.dir.Exists("site/locked/locked.txt"));
  EXPECT_EQ(w.form->lblPercent->text(), "已完成100%，1个目录无法读取");
  EXPECT_GE(w.form->lblPercent->contentsRect().width(),
            w.form->lblPercent->fontMetrics().horizontalAdvance(w.form->lblPercent->text()));
  EXPECT_TRUE(w.form->lblPercent->toolTip().startsWith(QString::fromStdString(fs.locked)));
  EXPECT_TRUE(w.AllInputs(true));
  // A run that finds nothing shows no status: the last one stays, with its tip.
  const QString tip = w.form->lblPercent->toolTip();
  w.dir.MakeFolder("empty/f");
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "empty"));
  w.form->btnStartSwith->click();
  EXPECT_EQ(w.form->lblPercent->text(), "已完成100%，1个目录无法读取");
  EXPECT_EQ(w.form->lblPercent->toolTip(), tip);
  // A run that reads every folder shows a status without them.
  w.form->edtHtmlDir->setText(QString::fromStdString(w.dir / "site/book"));
  w.dir.Write("site/book/part/p.html", "<p>p");
  w.form->chkNaturalOrder->setChecked(false);
  w.form->btnStartSwith->click();
  EXPECT_EQ(w.form->lblPercent->text(), "已完成100%");
  EXPECT_EQ(w.form->lblPercent->toolTip(), "");
  EXPECT_EQ(w.form->lblPercent->width(), 88);
}

// The main content box keeps each page's article through the real workers; the next run without it
// gets the whole text again, not texts the workers read for the run before.
TEST(MainWindowTest, MainContentKeepsTheArticleAndTheNextRunCanDropIt) {
  Window w;
  const std::string prose = "<p>" + std::string(kParadeProse) + "</p>";
  ExpectMainContentKeepsTheArticleAndTheNextRunDropsIt(
      w, "<body><div class=menu><a href=/1>Home</a> <a href=/2>World</a></div><div>" + prose +
             prose + prose + "</div><p>Copyright</p>");
  w.form->chkMainContent->setChecked(true);
  w.form->FormClose();
  EXPECT_NE(w.Config().find("\r\nMainContent=1\r\n"), std::string::npos) << w.Config();
}

// The window's queue sleeps until a watched descriptor can be read, then posts once.
TEST(MainWindowTest, TheWindowsQueueWakesForAWatchedDescriptor) {
  QtEventQueue queue;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int ready = 0;
  auto watch = queue.WatchReadable({fds[0]}, std::nullopt, [&] { ++ready; });
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(write(fds[1], "x", 1), 1);
  });
  for (int i = 0; ready == 0 && i < 600; ++i) queue.Idle(std::chrono::milliseconds(50));
  writer.join();
  queue.ProcessPendingEvents();
  EXPECT_EQ(ready, 1);
  queue.ProcessPendingEvents();
  EXPECT_EQ(ready, 1);
  watch.reset();
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  // Without a display unless a platform is asked for (the screenshot asks for X).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#if QUORVEL_HAVE_BROWSER
  quorvel::PrepareBrowserEnvironment(false);
#endif
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

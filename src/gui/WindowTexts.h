// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "core/ConversionRun.h"

// Every text the window shows, in UTF-8, and the status it composes from a run's reports.
namespace quorvel::texts {

inline constexpr const char* kCaption = "DravikQuorvel v1.0";
// The program's name, the title of its error boxes.
inline constexpr const char* kApplicationTitle = "Quorvel";

// The controls, by the names the program knows them by.
inline constexpr const char* kLbl1 = "请选择HTML文件目录";
inline constexpr const char* kBtnSelDir = "浏览";
inline constexpr const char* kLbl2 = "联系邮箱：support@quorvel.cn";
inline constexpr const char* kLbl3 = "联系QQ：";
inline constexpr const char* kLbl4 = "800018862";  // the number that the contact link opens
inline constexpr const char* kGrp1 = "选项";
inline constexpr const char* kChk1 = "将html转换为相同数目的txt。";
inline constexpr const char* kChk2 = "将各子目录内的若干htm文件转换成1个txt文件。";
inline constexpr const char* kChk3 = "自动命名转出来的TXT文件名为子目录文件夹名。";
inline constexpr const char* kChkAutoDelRow = "删除大于等于4行的空行为1行";
inline constexpr const char* kChkNaturalOrder = "按数字顺序排列文件";
inline constexpr const char* kChkMainContent = "只保留正文（去掉导航、广告等）";
inline constexpr const char* kBtnStartSwith = "开始转换";
// The start button's caption during a run, which it stops.
inline constexpr const char* kBtnStop = "停止";
inline constexpr const char* kBtnClose = "退出";
inline constexpr const char* kGrp2 = "添加文件头注释";
inline constexpr const char* kGrp3 = "添加文件尾注释";

// The folder picker's title.
inline constexpr const char* kSelectFolder = "请选择目录";
// The warning when the folder text names no folder, and its title.
inline constexpr const char* kWrongFolder = "所选目录不正确!";
inline constexpr const char* kWarning = "警告";
// The question before the window closes, and its title.
inline constexpr const char* kConfirmExit = "确定退出？";
inline constexpr const char* kQuestion = "询问";
// The buttons of the window's message boxes, whatever language Qt's own texts are in.
inline constexpr const char* kButtonOk = "确定";
inline constexpr const char* kButtonYes = "是";
inline constexpr const char* kButtonNo = "否";
inline constexpr const char* kButtonCancel = "取消";
// The folder picker's filter: the page files it shows beside the folders.
inline constexpr const char* kPageFilesFilter = "网页文件 (*.htm *.html)";
// The same with web archives, when the runs read them (Mht=1).
inline constexpr const char* kPageAndArchiveFilesFilter = "网页文件 (*.htm *.html *.mht *.mhtml)";

// An error message of the program's (English, as the core and the command line word it) in
// the window's words, with its path and reason; a message it does not know stays as it is.
QString ErrorText(const QString& message);
// The general error display's text: the error in the window's words, ending in a full stop.
QString ErrorDisplayText(const QString& message);
// The question when every page found lies directly in the chosen folder, whose own pages a run
// leaves out.
QString TopPagesQuestion(int pages);
// Under the wrong-folder warning: the folder typed and why it is none.
QString WrongFolderDetails(const QString& folder, WrongFolderReason reason);

// The status label lblPercent: "已完成N%" during and after a run, with what the run passed
// over after it ("P页无法读取", "T个同名文本被覆盖", "K个目录无法读取", "跳过R个网页资源目录");
// "已停止，已转换N页"
// after a stop.
QString StatusText(const RunStatus& status);
// The status's colour at the end of a run that passed over pages or replaced texts.
inline const QColor kWarningColour{204, 102, 0};
// Its colour where it changes: black at the start, red at the end, a stop's included, and the
// warning colour.
std::optional<QColor> StatusColour(const RunStatus& status);
// A line of the status's tip: a folder that could not be read, and why.
QString FolderNotReadTip(const QString& folder, const QString& reason);
// A line of the tip: a page that could not be read, and why.
QString PageNotReadTip(const QString& page, const QString& reason);
// A line of the tip: a text file written twice, the earlier page's text replaced by the later
// page's, or by the folder's merged text when later is empty.
QString TextReplacedTip(const QString& file, const QString& earlier, const QString& later);
// The tip's last line when it leaves out the rest of a long list.
QString MoreNotes(qsizetype count);

}  // namespace quorvel::texts

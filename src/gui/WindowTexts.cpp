// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "gui/WindowTexts.h"

#include <QStringView>
#include <utility>
#include <vector>

namespace quorvel::texts {
namespace {

// The program's error messages and their Chinese. {path} is kept as it is, {n} is a number,
// {reason} is the system's reason (strerror, in the locale's language) or another message,
// worded again by the same table. A message that matches no line stays in English.
struct ErrorWording {
  const char* english;
  const char* chinese;
};
// ErrorText takes the first line whose English matches the whole message. Each Chinese line uses
// the same placeholders as its English.
constexpr ErrorWording kErrorWordings[] = {
    // Files and folders (platform/PosixFileSystem).
    {"Cannot create file \"{path}\". {reason}", "无法创建文件“{path}”：{reason}"},
    {"Cannot write file \"{path}\". {reason}", "无法写入文件“{path}”：{reason}"},
    {"Cannot open file \"{path}\". {reason}", "无法打开文件“{path}”：{reason}"},
    {"Cannot read file \"{path}\". {reason}", "无法读取文件“{path}”：{reason}"},
    {"Cannot create folder \"{path}\". {reason}", "无法创建目录“{path}”：{reason}"},
    {"Not a regular file", "不是普通文件"},
    // Worker processes (platform/ChildProcess, core/PagePool).
    {"Cannot start \"{path}\". {reason}", "无法启动“{path}”：{reason}"},
    {"The page reader ended unexpectedly (signal {n}) while reading page \"{path}\"",
     "读取页面“{path}”时读取进程意外结束（信号{n}）"},
    {"The page reader ended unexpectedly while reading page \"{path}\"",
     "读取页面“{path}”时读取进程意外结束"},
    {"The page reader \"{path}\" ended as it started (exit status {n})",
     "读取进程“{path}”启动即结束（退出状态{n}）"},
    // A page (core/PageReader, core/PagePool); without its name in the lines of a run's tip.
    {"Page \"{path}\" cannot be read: {reason}", "无法读取页面“{path}”：{reason}"},
    {"Page \"{path}\" takes longer than {n} s to read; reading it was stopped",
     "页面“{path}”读取超过{n}秒，已停止读取"},
    {"Page \"{path}\" needs more than {n} MiB of memory; reading it was stopped",
     "页面“{path}”需要超过{n} MiB内存，已停止读取"},
    {"cannot be read: {reason}", "{reason}"},
    {"takes longer than {n} s to read; reading it was stopped", "读取超过{n}秒，已停止读取"},
    {"needs more than {n} MiB of memory; reading it was stopped",
     "需要超过{n} MiB内存，已停止读取"},
    {"The page's reading was stopped", "页面读取已停止"},
    {"Page \"{path}\" is not a web page: its first bytes are binary data, not text",
     "页面“{path}”不是网页：开头是二进制数据，不是文本"},
    {"is not a web page: its first bytes are binary data, not text",
     "不是网页：开头是二进制数据，不是文本"},
    // A web archive without a page to show (engine/WebArchive).
    {"It is a web archive whose multipart type names no boundary",
     "这是网页归档文件，但其multipart类型未指明分隔符"},
    {"It is a web archive without parts: its boundary never begins a line",
     "这是网页归档文件，但没有任何部分：分隔符从未出现在行首"},
    {"It is a web archive without a page: none of its parts is HTML",
     "这是网页归档文件，但其中没有网页：没有一个部分是HTML"},
    {"It is a web archive whose page is over {n} MiB", "这是网页归档文件，但其中的网页超过{n} MiB"},
    // The browser engine (browser/BrowserEngine).
    {"Cannot load page \"{path}\". {reason}", "无法载入页面“{path}”：{reason}"},
    {"The load failed", "载入失败"},
    {"It is too large for the browser engine to read in {n}: over 2 MiB escaped; the built-in "
     "engine reads it.",
     "页面太大，浏览器引擎无法按{n}读取（转义后超过2 MiB）；内置引擎可以读取"},
    {"It is a web archive over {n} MiB, too large for the browser engine to read; the built-in "
     "engine reads it.",
     "这是网页归档文件，但超过{n} MiB，浏览器引擎无法读取；内置引擎可以读取"},
    {"It is too large for the browser engine to read under a web archive's name: over 2 MiB "
     "escaped; the built-in engine reads it.",
     "页面以网页归档文件命名，但太大，浏览器引擎无法读取（转义后超过2 MiB）；内置引擎可以读取"},
    {"The browser's page process crashed (status {n})", "浏览器的页面进程崩溃（状态{n}）"},
    {"The browser's page process was killed (status {n})", "浏览器的页面进程被终止（状态{n}）"},
    {"The browser's page process ended (status {n})", "浏览器的页面进程已结束（状态{n}）"},
    {"Its markup as its scripts left it is over 16 million characters, too long to find its "
     "main content in.",
     "脚本运行后的网页代码超过1600万个字符，太长，无法从中找出正文"},
};

using Found = std::vector<std::pair<QStringView, QStringView>>;  // placeholder, its text

// Whether text is pattern with its placeholders filled in. A placeholder takes the longest text
// that lets the rest match: a path may hold the words that follow it, a reason does not.
bool MatchWording(QStringView pattern, QStringView text, Found& found) {
  // This is a backtracking match. The literal text before the first placeholder must match
  // exactly; then the placeholder tries every length from the longest down to one character, and
  // the rest of the pattern is matched recursively against what follows. A placeholder never
  // matches empty text, so "Cannot open file \"x\". " with no reason matches nothing. Example:
  // "Cannot open file \"a\". b\". c" gives path a\". b and reason c, since that is the longest
  // path that still leaves a match.
  const qsizetype open = pattern.indexOf(u'{');
  // This also ends the recursion: an empty rest of pattern matches only an empty rest of text.
  if (open < 0) return pattern == text;
  if (!text.startsWith(pattern.left(open))) return false;
  const qsizetype close = pattern.indexOf(u'}', open);
  const QStringView name = pattern.mid(open, close - open + 1);
  const QStringView rest = pattern.mid(close + 1);
  text = text.mid(open);
  // found grows as each placeholder is tried and shrinks on each failure. On success it holds one
  // value per placeholder, in pattern order.
  for (qsizetype length = text.size(); length > 0; --length) {
    found.emplace_back(name, text.left(length));
    if (MatchWording(rest, text.mid(length), found)) return true;
    found.pop_back();
  }
  return false;
}

// The pattern's literal text is copied, and each placeholder is replaced by the first found value
// with its name; a name without a value adds nothing. A {reason} value is worded again by
// ErrorText, so "Page \"p\" cannot be read: Not a regular file" becomes 无法读取页面“p”：不是普通文件. This
// recursion ends because each reason is shorter than its message.
QString FillWording(QStringView pattern, const Found& found) {
  QString text;
  while (!pattern.isEmpty()) {
    const qsizetype open = pattern.indexOf(u'{');
    if (open < 0) break;
    text += pattern.left(open);
    const qsizetype close = pattern.indexOf(u'}', open);
    const QStringView name = pattern.mid(open, close - open + 1);
    for (const auto& [placeholder, value] : found) {
      if (placeholder != name) continue;
      text += name == u"{reason}" ? ErrorText(value.toString()) : value.toString();
      break;
    }
    pattern = pattern.mid(close + 1);
  }
  return text + pattern.toString();
}

QString Done(int percent) {
  return QStringLiteral("已完成") + QString::number(percent) + QLatin1Char('%');
}

QString FoldersNotRead(std::size_t count) {
  return QString::number(count) + QStringLiteral("个目录无法读取");
}

// Whether a finished run has passed over something the user should look at.
bool HasWarnings(const RunStatus& status) {
  // Folders not read and skipped resource folders do not count here.
  return status.pagesNotRead > 0 || status.textsReplaced > 0;
}

}  // namespace

// A finished run's text adds each count's clause only when that count is above zero, in a fixed
// order. For example, pagesNotRead 2 and foldersNotRead 1 give 已完成100%，2页无法读取，1个目录无法读取. A kind
// outside the enum gives empty text.
QString StatusText(const RunStatus& status) {
  switch (status.kind) {
    case RunStatus::Kind::Started:
      // Something shows at once, before the first page is done.
      return Done(1);
    case RunStatus::Kind::Percent:
      return Done(status.percent);
    case RunStatus::Kind::Done: {
      QString text = Done(100);
      if (status.pagesNotRead > 0) {
        text += QStringLiteral("，") + QString::number(status.pagesNotRead) +
                QStringLiteral("页无法读取");
      }
      if (status.textsReplaced > 0) {
        text += QStringLiteral("，") + QString::number(status.textsReplaced) +
                QStringLiteral("个同名文本被覆盖");
      }
      if (status.foldersNotRead > 0) {
        text += QStringLiteral("，") + FoldersNotRead(status.foldersNotRead);
      }
      if (status.resourceFolders > 0) {
        text += QStringLiteral("，跳过") + QString::number(status.resourceFolders) +
                QStringLiteral("个网页资源目录");
      }
      return text;
    }
    case RunStatus::Kind::NothingFound:
      return FoldersNotRead(status.foldersNotRead);
    case RunStatus::Kind::Stopped:
      return QStringLiteral("已停止，已转换") + QString::number(status.pagesDone) +
             QStringLiteral("页");
  }
  return {};
}

// Percent, and any kind outside the enum, give no colour here. A finished run gets kWarningColour
// when it passed over pages or replaced texts, and red otherwise, as a stopped or empty run does.
std::optional<QColor> StatusColour(const RunStatus& status) {
  switch (status.kind) {
    case RunStatus::Kind::Started:
      return QColor(0, 0, 0);
    case RunStatus::Kind::Percent:
      return std::nullopt;
    case RunStatus::Kind::Done:
      if (HasWarnings(status)) return kWarningColour;
      return QColor(255, 0, 0);
    case RunStatus::Kind::NothingFound:
    case RunStatus::Kind::Stopped:
      return QColor(255, 0, 0);
  }
  return std::nullopt;
}

QString TopPagesQuestion(int pages) {
  return QStringLiteral("所选目录中有") + QString::number(pages) +
         QStringLiteral("个网页，但只转换其子目录中的网页。是否转换所选目录中的网页？");
}

QString WrongFolderDetails(const QString& folder, WrongFolderReason reason) {
  // NotFound, and any value outside the enum, fall through to the not-found text. Empty does not
  // use folder.
  switch (reason) {
    case WrongFolderReason::Empty:
      return QStringLiteral("没有输入目录。");
    case WrongFolderReason::AFile:
      return QStringLiteral("“") + folder +
             QStringLiteral("”是文件，不是目录：请选择其子目录中存放网页的目录。");
    case WrongFolderReason::NotFound:
      break;
  }
  return QStringLiteral("“") + folder + QStringLiteral("”不存在或无法访问。");
}

QString ErrorText(const QString& message) {
  // The wordings are tried in table order, each with a fresh found, and the first match wins.
  for (const ErrorWording& wording : kErrorWordings) {
    const QString english = QString::fromUtf8(wording.english);
    Found found;
    if (MatchWording(english, message, found)) {
      return FillWording(QString::fromUtf8(wording.chinese), found);
    }
  }
  return message;
}

QString ErrorDisplayText(const QString& message) {
  QString text = ErrorText(message);
  // A full stop unless the text ends in a sign of its own that closes it.
  static const QString kClosing = QStringLiteral("。！？.!?");
  // kClosing holds both full-width and ASCII closing signs. An empty text stays empty rather than
  // becoming a lone full stop.
  if (!text.isEmpty() && !kClosing.contains(text.back())) text += QStringLiteral("。");
  return text;
}

QString FolderNotReadTip(const QString& folder, const QString& reason) {
  // The reason is used as given here, whereas PageNotReadTip words its reason through ErrorText.
  return folder + QStringLiteral("：") + reason;
}

QString MoreNotes(qsizetype count) {
  return QStringLiteral("……另有") + QString::number(count) + QStringLiteral("项");
}

QString PageNotReadTip(const QString& page, const QString& reason) {
  // Only the reason is worded in Chinese; the page name is kept as given.
  return page + QStringLiteral("：无法读取，") + ErrorText(reason);
}

QString TextReplacedTip(const QString& file, const QString& earlier, const QString& later) {
  // An empty later means the folder's merged text overwrote the file. Example: file a.txt, earlier
  // x.htm and an empty later give a.txt：x.htm的文本被目录的合并文本覆盖.
  return file + QStringLiteral("：") + earlier + QStringLiteral("的文本被") +
         (later.isEmpty() ? QStringLiteral("目录的合并文本") : later + QStringLiteral("的文本")) +
         QStringLiteral("覆盖");
}

}  // namespace quorvel::texts

#include "gui/WindowTexts.h"

namespace quorvel::texts {
namespace {

QString Done(int percent) {
  return QStringLiteral("已完成") + QString::number(percent) + QLatin1Char('%');
}

QString FoldersNotRead(std::size_t count) {
  return QString::number(count) + QStringLiteral("个目录无法读取");
}

// Whether a finished run has passed over something the user should look at.
bool HasWarnings(const RunStatus& status) {
  return status.pagesNotRead > 0 || status.textsReplaced > 0;
}

}  // namespace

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

QString FolderNotReadTip(const QString& folder, const QString& reason) {
  return folder + QStringLiteral("：") + reason;
}

QString MoreNotes(qsizetype count) {
  return QStringLiteral("……另有") + QString::number(count) + QStringLiteral("项");
}

QString PageNotReadTip(const QString& page, const QString& reason) {
  return page + QStringLiteral("：无法读取，") + reason;
}

QString TextReplacedTip(const QString& file, const QString& earlier, const QString& later) {
  return file + QStringLiteral("：") + earlier + QStringLiteral("的文本被") +
         (later.isEmpty() ? QStringLiteral("目录的合并文本") : later + QStringLiteral("的文本")) +
         QStringLiteral("覆盖");
}

}  // namespace quorvel::texts

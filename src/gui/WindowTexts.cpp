#include "gui/WindowTexts.h"

namespace quorvel::texts {
namespace {

QString Done(int percent) {
  return QStringLiteral("已完成") + QString::number(percent) + QLatin1Char('%');
}

QString FoldersNotRead(std::size_t count) {
  return QString::number(count) + QStringLiteral("个目录无法读取");
}

}  // namespace

QString StatusText(const RunStatus& status) {
  switch (status.kind) {
    case RunStatus::Kind::Started:
      // Something shows at once, before the first page is done.
      return Done(1);
    case RunStatus::Kind::Percent:
      return Done(status.percent);
    case RunStatus::Kind::Done:
      if (status.foldersNotRead == 0) return Done(100);
      return Done(100) + QStringLiteral("，") + FoldersNotRead(status.foldersNotRead);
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
    case RunStatus::Kind::NothingFound:
    case RunStatus::Kind::Stopped:
      return QColor(255, 0, 0);
  }
  return std::nullopt;
}

QString FolderNotReadTip(const QString& folder, const QString& reason) {
  return folder + QStringLiteral("：") + reason;
}

}  // namespace quorvel::texts

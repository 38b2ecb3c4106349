// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ConversionRun.h"

namespace quorvel::test {

// A run's view that logs every report as one line.
class RecordingView final : public RunView {
 public:
  // Text handed back by FolderText; FolderCorrected overwrites it, so any later FolderText call
  // returns the corrected text.
  std::string folder;
  RunOptions options;
  // One entry per report, in the order the run made the calls.
  std::vector<std::string> log;
  // Asked before each page: true stops the run there.
  std::function<bool()> stop;
  // The answer when the run asks whether to convert the chosen folder's own pages.
  bool convertTopPages = false;

  std::string FolderText() override { return folder; }
  RunOptions Options() override { return options; }
  // With no stop function set, the run is never asked to stop.
  bool StopRequested() override { return stop && stop(); }
  // Logs the question with its count, such as "top pages 3?" for three pages, then gives the fixed
  // answer in convertTopPages.
  bool ConvertTopPages(int pages) override {
    log.push_back("top pages " + std::to_string(pages) + "?");
    return convertTopPages;
  }
  void FolderCorrected(const std::string& text) override {
    folder = text;
    log.push_back("folder " + text);
  }
  void WrongFolder(const std::string& folder, WrongFolderReason reason) override {
    // Any reason other than Empty and AFile is logged as "not found".
    const char* why = reason == WrongFolderReason::Empty   ? "empty"
                      : reason == WrongFolderReason::AFile ? "a file"
                                                           : "not found";
    log.push_back("wrong folder " + folder + ": " + why);
  }
  void Locked() override { log.push_back("lock"); }
  // All unread folders go on one line, such as "not read /a /b"; an empty list logs "not read"
  // alone.
  void FoldersNotRead(const std::vector<UnreadFolder>& folders) override {
    std::string line = "not read";
    for (const UnreadFolder& f : folders) line += " " + f.path;
    log.push_back(line);
  }
  void ProgressStart(int n) override { log.push_back("start " + std::to_string(n)); }
  void ProgressStep() override { log.push_back("step"); }
  void PageNotRead(const UnreadPage& page) override {
    log.push_back("not read " + page.page + ": " + page.reason);
  }
  void TextReplaced(const ReplacedText& replaced) override {
    // When the replacement came from merged text, "merged" stands in place of the later text.
    log.push_back("replaced " + replaced.file + ": " + replaced.earlier + " by " +
                  (replaced.byMergedText ? std::string("merged") : replaced.later));
  }
  // One line for the kind, then each count that is above zero is appended in a fixed order; a Done
  // status at 100 with two pages not read logs "status done 100%, 2 pages not read".
  void Status(const RunStatus& status) override {
    std::string line = "status ";
    switch (status.kind) {
      case RunStatus::Kind::Started:
        line += "started";
        break;
      case RunStatus::Kind::Percent:
        line += std::to_string(status.percent) + "%";
        break;
      case RunStatus::Kind::Done:
        line += "done " + std::to_string(status.percent) + "%";
        break;
      case RunStatus::Kind::NothingFound:
        line += "nothing found";
        break;
      case RunStatus::Kind::Stopped:
        line += "stopped after " + std::to_string(status.pagesDone);
        break;
    }
    if (status.pagesNotRead > 0)
      line += ", " + std::to_string(status.pagesNotRead) + " pages not read";
    if (status.textsReplaced > 0) line += ", " + std::to_string(status.textsReplaced) + " replaced";
    if (status.foldersNotRead > 0)
      line += ", " + std::to_string(status.foldersNotRead) + " not read";
    if (status.resourceFolders > 0)
      line += ", " + std::to_string(status.resourceFolders) + " resource folders";
    log.push_back(line);
  }
  void ProgressEnd(int n) override { log.push_back("end " + std::to_string(n)); }
  void Unlocked() override { log.push_back("unlock"); }
};

}  // namespace quorvel::test

#pragma once

#include <string>
#include <vector>

#include "core/ConversionRun.h"

namespace quorvel::test {

// A run's view that logs every report as one line.
class RecordingView final : public RunView {
 public:
  std::string folder;
  RunOptions options;
  std::vector<std::string> log;

  std::string FolderText() override { return folder; }
  void SetFolderText(const std::string& text) override {
    folder = text;
    log.push_back("folder " + text);
  }
  void ShowWarning(const std::string& text, const std::string& caption) override {
    log.push_back("warning " + text + " | " + caption);
  }
  void LockInputs() override { log.push_back("lock"); }
  RunOptions Options() override { return options; }
  void FoldersNotRead(const std::vector<UnreadFolder>& folders) override {
    std::string line = "not read";
    for (const UnreadFolder& f : folders) line += " " + f.path;
    log.push_back(line);
  }
  void ProgressStart(int n) override { log.push_back("start " + std::to_string(n)); }
  void ProgressStep() override { log.push_back("step"); }
  void ShowStatus(const std::string& caption, std::optional<Rgb> colour) override {
    std::string line = "status " + caption;
    if (colour == kStatusBlack) line += " black";
    if (colour == kStatusRed) line += " red";
    log.push_back(line);
  }
  void ProgressEnd(int n) override { log.push_back("end " + std::to_string(n)); }
  void UnlockInputs() override { log.push_back("unlock"); }
};

}  // namespace quorvel::test

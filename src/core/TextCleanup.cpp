// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/TextCleanup.h"

#include <algorithm>
#include <vector>

#include "platform/Path.h"

namespace quorvel {
namespace {

// Deletes the ideographic spaces that begin at a character boundary, including those that a
// deletion forms from the bytes on either side of it (in ill-formed UTF-8, E3 80 | E3 80 80 |
// 80 leaves E3 80 80), so that the result holds none.
std::string Clean(const CodePage& cp, std::string_view line) {
  const std::string& space = cp.IdeographicSpace();
  if (space.empty() || line.find(space) == std::string_view::npos) return std::string(line);
  std::string cleaned;
  cleaned.reserve(line.size());
  std::vector<bool> startsChar;  // per byte of cleaned
  startsChar.reserve(line.size());
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line.substr(pos, space.size()) == space) {
      pos += space.size();
      continue;
    }
    const std::size_t n = cp.CharLength(line, pos);
    cleaned.append(line.substr(pos, n));
    startsChar.push_back(true);
    startsChar.resize(cleaned.size(), false);
    pos += n;
    while (cleaned.ends_with(space) && startsChar[cleaned.size() - space.size()]) {
      cleaned.resize(cleaned.size() - space.size());
      startsChar.resize(cleaned.size());
    }
  }
  return cleaned;
}

}  // namespace

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string ExtractFileNameNoExt(const CodePage& cp, std::string_view path) {
  const std::string_view name = path::LastComponent(cp, path);
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

void CollapseBlankLines(const CodePage& cp, StringList& lines) {
  // Move the lines into a working list.
  StringList work = std::move(lines);
  lines.Clear();
  const std::size_t n = work.Count();
  const auto cleanAndTest = [&](std::size_t i) {
    work[i] = Clean(cp, work[i]);
    return IsBlank(work[i]);
  };
  // The walk; `run` is set while the lines at i, i+1 and i+2 are known to be blank.
  bool run = false;
  std::size_t i = 0;
  while (i < n) {
    const bool blank = cleanAndTest(i);
    if (!blank || i + 3 >= n) {
      lines.Add(std::move(work[i]));
      i += 1;
      continue;
    }
    const bool b1 = cleanAndTest(i + 1);
    const bool b2 = cleanAndTest(i + 2);
    const bool b3 = cleanAndTest(i + 3);
    if (b1 && b2 && b3) {
      run = true;
      i += 1;
    } else if (run) {
      lines.Add(std::move(work[i]));
      lines.Add(std::move(work[i + 3]));
      run = false;
      i += 4;
    } else {
      lines.Add(std::move(work[i]));
      i += 1;
    }
  }
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

// The title of a novel's chapter: "第3章 石拱桥", "第十回 …", "Chapter 3: The Bridge", "楔子".
namespace quorvel::content {

// Whether text (white space collapsed) is a chapter's title line as sites show it above the
// text: it starts with the chapter's number (a volume's before it allowed) and is short; a
// breadcrumb trail that ends in one is not.
bool IsChapterHeading(std::string_view text);

// Whether text can begin a chapter's title line: a quick test of its first character, before
// the whole text is read.
bool MayStartChapterHeading(std::string_view text);

// The chapter's title in a page's <title>, without the book's and the site's names around it
// ("剑来长歌 第3章 石拱桥 - 笔趣阁", "《剑来长歌》第3章 石拱桥_烽火_晋江文学城",
// "剑来长歌最新章节_第3章 石拱桥_笔趣阁", "第3章 石拱桥 剑来长歌 笔趣阁" all give
// "第3章 石拱桥"); empty when the title names no chapter.
std::string ChapterTitleIn(std::string_view pageTitle);

}  // namespace quorvel::content

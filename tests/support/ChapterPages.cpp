// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/ChapterPages.h"

#include <vector>

#include "support/ChapterNames.h"

namespace quorvel::test {
namespace {

// Lines takes paragraph (n + 3k) % 10 for k from 0 to 4, so chapters share paragraphs in varying
// orders.
const char* const kParagraphs[] = {
    "天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。",
    "他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。",
    "“你去网站上看看下一章写了什么。”他说。",
    "到了中午，广场上已经站满了人，谁也想不起来有过这样的日子。",
    "他说这个网站的下一章明天才更新，今晚只好早点睡。",
    "石拱桥下的水很急，桥上的石头被人踩得发亮，缝里长着青苔。",
    "她从桥那头走过来，手里提着一盏灯，灯光在雨后的雾里晃来晃去。",
    "“明天还来吗？”她问。他想了想，点了点头，又摇了摇头。",
    "夜里又下起雨来，他躺在床上，听着雨打在瓦上的声音，很久没有睡着。",
    "他把那本旧书加入书签，关了灯。",
};

// Eleven names, chosen by n % 11, so chapter 3 is named "灯".
const char* const kNames[] = {"雨后", "石拱桥", "夜雨", "灯",   "渡口", "青苔",
                              "远行", "旧书",   "故人", "山路", "归来"};

// Chapter n's lines: five paragraphs of the story, between them none to four of the site's
// notices, which change with n as sites' do.
std::vector<std::string> Lines(int n, std::vector<std::string>& story) {
  // The notice rules: one before the story when n % 4 == 0, one after the first paragraph when n
  // is even, one after the third when n % 3 == 0, and one at the end when n is odd. For n = 6 this
  // gives paragraphs 6, 9, 2, 5 and 8, with notices after 6 and after 2.
  std::vector<std::string> lines;
  if (n % 4 == 0) lines.push_back("最新章节请访问 m.biquge.la");
  for (int k = 0; k < 5; ++k) {
    // Only paragraphs go into story, so the expected text never holds a notice.
    story.push_back(kParagraphs[(n + k * 3) % 10]);
    lines.push_back(story.back());
    if (k == 0 && n % 2 == 0) lines.push_back("天才一秒记住本站地址：www.biquge.cc");
    if (k == 2 && n % 3 == 0)
      lines.push_back("手机用户请浏览 m.biquge.la 阅读，更优质的阅读体验。");
  }
  if (n % 2 == 1) lines.push_back("本章未完，请点击下一页继续阅读");
  return lines;
}

// The lower bar of chapter links, placed after the content.
const char* const kBar =
    "<div class=bottem><a href=prev.html>上一章</a> ← <a href=/b/>章节目录</a> → "
    "<a href=next.html>下一章</a></div>";

}  // namespace

std::string ChapterFrame(const std::string& pageTitle, const std::string& titleBlock,
                         const std::string& content, const std::string& charset) {
  // A <title> is emitted only for a non-empty pageTitle, so ChapterTitleForm::None yields a page
  // without one.
  return "<!DOCTYPE html><html><head><meta charset=" + charset + ">" +
         (pageTitle.empty() ? "" : "<title>" + pageTitle + "</title>") +
         "</head><body><div class=header><a href=/>笔趣阁</a> <a href=/xuanhuan/>玄幻小说</a> "
         "<a href=/xiuzhen/>修真小说</a> <a href=/dushi/>都市小说</a> <a href=/paihang/>排行榜"
         "</a></div><div class=box_con><div class=con_top><a href=/>笔趣阁</a> &gt; "
         "<a href=/b/>剑来长歌</a> &gt; 章节</div>" +
         titleBlock +
         "<div class=bottem1><a href=/tj>投推荐票</a> <a href=prev.html>上一章</a> ← "
         "<a href=/b/>章节目录</a> → <a href=next.html>下一章</a> <a href=/sq>加入书签</a>"
         "</div>" +
         content + kBar +
         "<div class=tip>温馨提示：按 回车[Enter]键 返回书目，按 ←键 返回上一页， 按 →键 "
         "进入下一页，加入书签方便您下次继续阅读。</div></div><div class=footer><p>本站所有小说"
         "均来自网络，版权归原作者所有。如有侵犯您的权益，请联系我们，我们会尽快删除。</p>"
         "<p>Copyright 2020 笔趣阁 All Rights Reserved.</p></div></body></html>";
}

ChapterPage MakeChapterPage(int n, ChapterLayout layout, ChapterTitleForm form,
                            const std::string& charset) {
  const std::string name = kNames[n % 11];
  // For n = 3 the title is "第三章 灯".
  const std::string chapter = "第" + ChineseNumber(n) + "章 " + name;
  std::string pageTitle;
  std::string titleBlock;
  const char* formName = "";
  // Only Heading and OwnBlock put the chapter's title in the body; the other forms put it in the
  // <title> alone, and None leaves both empty.
  switch (form) {
    case ChapterTitleForm::Heading:
      formName = "a heading";
      pageTitle = chapter + "_剑来长歌_笔趣阁";
      titleBlock = "<div class=bookname><h1>" + chapter + "</h1></div>";
      break;
    case ChapterTitleForm::OwnBlock:
      formName = "a block of its own";
      pageTitle = "剑来长歌_笔趣阁";
      titleBlock = "<div align=center><b>" + chapter + "</b></div>";
      break;
    case ChapterTitleForm::BookThenChapter:
      formName = "the book, then the chapter";
      pageTitle = "剑来长歌 " + chapter + " - 笔趣阁";
      break;
    case ChapterTitleForm::QuotedBook:
      formName = "the book in quotation marks";
      pageTitle = "《剑来长歌》" + chapter + "_烽火_晋江文学城";
      break;
    case ChapterTitleForm::NewestChapters:
      formName = "the book's newest chapters";
      pageTitle = "剑来长歌最新章节_" + chapter + "_笔趣阁";
      break;
    case ChapterTitleForm::Spaces:
      formName = "parts divided by spaces";
      pageTitle = chapter + " 剑来长歌 笔趣阁";
      break;
    case ChapterTitleForm::None:
      formName = "no title";
      break;
  }
  std::vector<std::string> story;
  const std::vector<std::string> lines = Lines(n, story);
  std::string content;
  std::string indent;
  const char* layoutName = "";
  switch (layout) {
    case ChapterLayout::IdeographicBreaks:
      layoutName = "<br> lines indented with U+3000";
      // Two U+3000 characters, written literally both in the HTML and in the expected text.
      indent = "　　";
      content = "<div id=content>";
      for (const std::string& line : lines) content += indent + line + "<br><br>";
      content += "</div>";
      break;
    case ChapterLayout::SpaceBreaks:
      layoutName = "<br> lines indented with &nbsp;";
      // The HTML writes &nbsp; entities, while the expected text holds four U+00A0 characters, so
      // the entities must be decoded.
      indent = "\u00A0\u00A0\u00A0\u00A0";
      content = "<div id=content>";
      for (const std::string& line : lines)
        content += "&nbsp;&nbsp;&nbsp;&nbsp;" + line + "<br />\n<br />\n";
      content += "</div>";
      break;
    case ChapterLayout::Paragraphs:
      layoutName = "<p>s";
      // No indent here, so the expected paragraphs start at their first character.
      content = "<div class=txt>";
      for (const std::string& line : lines) content += "<p>" + line + "</p>";
      content += "</div>";
      break;
  }
  // The title line comes first unless the form is None. Paragraphs are then separated by one blank
  // line, each carries the layout's indent, and the text has no final line end.
  std::string text = form == ChapterTitleForm::None ? "" : chapter + "\n";
  for (std::size_t i = 0; i < story.size(); ++i) {
    text += (i > 0 ? "\n\n" : "") + indent + story[i];
  }
  // The name, the page and its expected text, in ChapterPage's field order.
  return {"chapter " + std::to_string(n) + ", " + layoutName + ", title in " + formName,
          ChapterFrame(pageTitle, titleBlock, content, charset), text};
}

}  // namespace quorvel::test

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ChapterNotices.h"

#include <gtest/gtest.h>

namespace quorvel::content {
namespace {

TEST(ChapterNoticesTest, ALineIsANoticeByWhatItIsNotByOneSitesWording) {
  const struct {
    const char* line;
    bool notice;
  } cases[] = {
      // The site's address, plain or disguised in full-width letters or a Chinese full stop.
      {"天才一秒记住本站地址：www.biquge.cc", true},
      {"一秒记住【顶点小说 ｗｗｗ．ｄｉｎｇｄｉａｎ．ｃｏｍ】，精彩小说无弹窗免费阅读！", true},
      {"最新章节请访问 m.shuqi.la", true},
      {"手机用户请浏览 m.xs。com 阅读，更优质的阅读体验。", true},
      // The site naming itself with what it asks, or its disclaimer.
      {"请记住本站域名，方便下次阅读", true},
      {"本站所有小说均来自网络，版权归原作者所有。如有侵犯您的权益，请联系我们删除。", true},
      // Directions to read on elsewhere.
      {"本章未完，请点击下一页继续阅读", true},
      {"最快更新剑来长歌最新章节！", true},
      {"温馨提示：按 回车[Enter]键 返回书目，按 ←键 返回上一页， 按 →键 进入下一页。", true},
      {"投推荐票 上一章 ← 章节目录 → 下一章 加入书签", true},
      {"【上一章】【目录】【下一章】", true},
      // The story's own lines, whatever words they hold.
      {"“你去网站上看看下一章写了什么。”他说。", false},
      {"「本站的地址是什么？」她问。", false},
      {"他说这个网站的下一章明天才更新，今晚只好早点睡。", false},
      {"他把那本旧书加入书签，关了灯。", false},
      {"他按下回车键，屏幕亮了起来。", false},
      {"下一章", true},
      {"目录上写着三个名字。", false},
      // A manual's lines that name addresses, files and keys.
      {"参见 http://www.netfort.gr.jp/~dancer/software/pbuilder.html, pdebuild(1)。", false},
      {"请访问 http://www.debian.org 获取更多信息。", false},
      {"5.12. package.info", false},
      {"建议你阅读 kernel.org 上的 Linux 安全模块（LSM）框架文档。", false},
      {"仅当在 debian-devel@lists.debian.org 邮件列表讨论后才能使用。记住：不要用这项。", false},
      {"按 ← 或 → 方向键移动选区。", false},
      {"目录", false},
      {"Visit www.example.com for details.", false},  // no Chinese: not a novel site's notice
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSiteNotice(c.line), c.notice) << c.line;
}

TEST(ChapterNoticesTest, ANoticeGoesWithItsLineAndTheTextKeepsItsSpacing) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {"甲。\n\n本章未完，请点击下一页继续阅读\n\n乙。", "甲。\n\n乙。"},
      {"甲。\n本章未完，请点击下一页继续阅读\n乙。\n", "甲。\n乙。\n"},
      {"天才一秒记住本站地址：www.a.cc\n\n甲。\n\n乙。", "甲。\n\n乙。"},
      {"甲。\n\n乙。\n\n本章未完，请点击下一页继续阅读\n", "甲。\n\n乙。\n"},
      {"甲。\n\n\n乙。", "甲。\n\n\n乙。"},
      {"甲。\n \n本章未完，请点击下一页继续阅读\n\t\n乙。", "甲。\n \n乙。"},
      {"本章未完，请点击下一页继续阅读", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutSiteNotices(c.text), c.kept) << c.text;
}

}  // namespace
}  // namespace quorvel::content

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ChapterNotices.h"

#include <gtest/gtest.h>

namespace quorvel::content {
namespace {

constexpr SiteNotice kNone = SiteNotice::None;
constexpr SiteNotice kEdge = SiteNotice::AtTextEdge;
constexpr SiteNotice kAnywhere = SiteNotice::Anywhere;

TEST(ChapterNoticesTest, ALineIsANoticeByWhatItIsNotByOneSitesWording) {
  const struct {
    const char* line;
    SiteNotice notice;
  } cases[] = {
      // The site's address, plain or disguised in full-width letters or a Chinese full stop.
      {"天才一秒记住本站地址：www.biquge.cc", kAnywhere},
      {"一秒记住【顶点小说 ｗｗｗ．ｄｉｎｇｄｉａｎ．ｃｏｍ】，精彩小说无弹窗免费阅读！",
       kAnywhere},
      {"最新章节请访问 m.shuqi.la", kAnywhere},
      {"手机用户请浏览 m.xs。com 阅读，更优质的阅读体验。", kAnywhere},
      // The site naming itself with what it asks, or its disclaimer.
      {"请记住本站域名，方便下次阅读", kEdge},
      {"本站所有小说均来自网络，版权归原作者所有。如有侵犯您的权益，请联系我们删除。", kAnywhere},
      // Directions to read on elsewhere.
      {"本章未完，请点击下一页继续阅读", kAnywhere},
      {"最快更新剑来长歌最新章节！", kEdge},
      {"温馨提示：按 回车[Enter]键 返回书目，按 ←键 返回上一页， 按 →键 进入下一页。", kAnywhere},
      {"投推荐票 上一章 ← 章节目录 → 下一章 加入书签", kAnywhere},
      {"【上一章】【目录】【下一章】", kAnywhere},
      {"上一章 | 返回目录 | 下一章 | 加入书签 | 推荐", kAnywhere},
      {"本章未完，点击下一页继续阅读", kAnywhere},
      {"-->>本章未完，点击下一页继续阅读", kAnywhere},
      {"（本章未完）", kAnywhere},
      // A site's name in quotation marks is no dialogue.
      {"天才一秒记住「笔趣阁」地址：www.biquge.com", kAnywhere},
      {"一秒记住“笔趣阁”，www.biquge.com", kAnywhere},
      // The story's own lines, whatever words they hold.
      {"“你去网站上看看下一章写了什么。”他说。", kNone},
      {"「本站的地址是什么？」她问。", kNone},
      {"“本站停车三分钟，请记住随身物品，访问www.rail.cn查询车次”", kNone},
      {"“请收藏本站", kNone},  // a quotation that goes on in the next line
      {"他说这个网站的下一章明天才更新，今晚只好早点睡。", kNone},
      {"他把那本旧书加入书签，关了灯。", kNone},
      {"他按下回车键，屏幕亮了起来。", kNone},
      {"下一章", kAnywhere},
      {"目录上写着三个名字。", kNone},
      // A story's lines that tell of a person using sites, or of a station, a guest, a book.
      {"他打开手机，在浏览器里输入了www.baidu.com。", kNone},
      {"我们请到了一位老先生，为大家阅读这封信。", kNone},
      {"他用手机阅读了一会儿，便去注册了账号。", kNone},
      {"列车到站了，本站停车三分钟，请旅客记住随身物品。", kNone},
      {"她在小说网站qidian.com上连载了三年。", kNone},
      {"他最爱看的那本书，最新章节一直没有更新。", kNone},
      {"他把那本书收藏了起来，请到屋里的客人随便看看。", kNone},
      {"他打开手机，登录了自己的账号，才发现本站的密码早就被改了。", kNone},
      {"他看了一眼手机，上面写着一行字：请访问m.xx.com领取奖品", kNone},
      {"我打开手机，输入了m.xx.com。", kNone},
      // Whom a disclaimer names is no person of a story.
      {"本站小说均为网友上传，如侵犯了其他人的权益，请通知我们删除。", kAnywhere},
      // A manual's lines that name addresses, files and keys.
      {"参见 http://www.netfort.gr.jp/~dancer/software/pbuilder.html, pdebuild(1)。", kNone},
      {"请访问 http://www.debian.org 获取更多信息。", kNone},
      {"5.12. package.info", kNone},
      {"建议你阅读 kernel.org 上的 Linux 安全模块（LSM）框架文档。", kNone},
      {"仅当在 debian-devel@lists.debian.org 邮件列表讨论后才能使用。记住：不要用这项。", kNone},
      {"按 ← 或 → 方向键移动选区。", kNone},
      {"目录", kNone},
      {"更多信息请访问官方网站，阅读完整的安装说明。", kNone},
      {"Visit www.example.com for details.", kNone},  // no Chinese: not a novel site's notice
      {"", kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteNoticeOf(c.line), c.notice) << c.line;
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
      // Words a story says too go only above or below its lines.
      {"请收藏本站\n\n甲。\n\n乙。\n\n最快更新剑来长歌最新章节！", "甲。\n\n乙。"},
      {"甲。\n\n请收藏本站\n\n乙。", "甲。\n\n请收藏本站\n\n乙。"},
      {"请收藏本站\n本章未完，请点击下一页继续阅读", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutSiteNotices(c.text), c.kept) << c.text;
}

}  // namespace
}  // namespace quorvel::content

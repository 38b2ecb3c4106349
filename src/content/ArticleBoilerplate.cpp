// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ArticleBoilerplate.h"

#include <algorithm>
#include <string>

#include "platform/Ascii.h"

namespace quorvel::content {
namespace {

// Labels that open a picture's credit or source ("Foto: dpa", "图片来源：网络"): followed by a
// colon and a few words of names, never a sentence.
constexpr std::string_view kCreditLabels[] = {
    "photo",        "photos",   "photograph", "foto",    "fotos",  "bild",   "bilder", "image",
    "images",       "picture",  "credit",     "credits", "quelle", "source", "grafik", "video",
    "illustration", "图片来源", "图片",       "图源",    "来源",   "摄影",   "图"};

// A credit at the end of a caption: "The square at noon (Image: AGENCY)".
constexpr std::string_view kCaptionCredits[] = {
    "(image:", "(photo:", "(foto:", "(bild:", "(picture:", "(credit:", "(source:", "（图片来源"};

// What a block says when it is not the article's.
enum class Where {
  Anywhere,
  WithLink,  // only in a block with a link: said in prose, the words are the story's
  First,     // only as the block's first words: within prose they are the writer's own call
};
struct Phrase {
  std::string_view words;
  Where where;
};
constexpr Phrase kPhrases[] = {
    // An author's bio and byline.
    {"keep up with me on", Where::Anywhere},
    {"follow me on", Where::Anywhere},
    {"follow him on", Where::Anywhere},
    {"follow her on", Where::Anywhere},
    {"follow them on", Where::Anywhere},
    {"follow us on", Where::Anywhere},
    {"find me on", Where::Anywhere},
    // Calls to subscribe, share and comment; paywalls.
    {"subscribe now", Where::First},
    {"subscribe to", Where::WithLink},
    {"subscribe for", Where::WithLink},
    {"sign up for", Where::WithLink},
    {"sign up to", Where::WithLink},
    {"sign up now", Where::First},
    {"already a subscriber", Where::Anywhere},
    {"delivered through your letterbox", Where::Anywhere},
    {"delivered to your inbox", Where::Anywhere},
    {"click here for more", Where::Anywhere},
    {"like this story?", Where::First},
    {"share this article", Where::First},
    {"share this story", Where::First},
    {"tell us what you think", Where::First},
    {"leave a comment", Where::First},
    {"join the discussion", Where::First},
    {"jetzt abonnieren", Where::Anywhere},
    {"abonnieren sie", Where::WithLink},
    {"artikel teilen", Where::First},
    {"点击订阅", Where::Anywhere},
    {"扫码关注", Where::Anywhere},
    {"关注我们", Where::WithLink},
    // Rating widgets.
    {"rate this", Where::First},
    {"votes)", Where::Anywhere},
    {"stimmen)", Where::Anywhere},
    // Teasers of other pages.
    {"more tips", Where::WithLink},
    {"also on ", Where::First},
    {"read more:", Where::First},
    {"see also:", Where::First},
    {"lesen sie auch", Where::First},
    {"mehr zum thema", Where::First},
    // A forum's or a site's software and terms.
    {"forum software by", Where::Anywhere},
    {"powered by", Where::WithLink},
    {"terms and rules", Where::Anywhere},
    {"privacy policy", Where::WithLink},
};

// Words of a job that a bio gives its author: "X is a writer for Y", "X is Y's deal curator".
constexpr std::string_view kBioJobs[] = {"writer",    "reporter",     "editor",        "journalist",
                                         "columnist", "contributor",  "correspondent", "curator",
                                         "author",    "photographer", "freelance"};

// The text in ASCII lower case, each run of white space one space, trimmed.
std::string Lower(std::string_view text) {
  std::string lower;
  for (const char c : TrimAsciiWhitespace(text)) {
    if (!IsAsciiWhitespace(static_cast<unsigned char>(c))) {
      lower += AsciiLower(c);
    } else if (lower.back() != ' ') {
      lower += ' ';
    }
  }
  return lower;
}

std::size_t Words(std::string_view text) {
  std::size_t words = 0;
  bool in = false;
  for (const char c : text) {
    const bool space = IsAsciiWhitespace(static_cast<unsigned char>(c));
    words += !space && !in ? 1 : 0;
    in = !space;
  }
  return words;
}

// "Photo: Name, AGENCY", "图片来源：网络": a label, a colon, then a few words without a full stop.
bool CreditLine(std::string_view lower) {
  for (std::string_view label : kCreditLabels) {
    if (!lower.starts_with(label)) continue;
    std::string_view rest = TrimAsciiWhitespace(lower.substr(label.size()));
    if (rest.starts_with(":")) {
      rest.remove_prefix(1);
    } else if (rest.starts_with("\xEF\xBC\x9A")) {  // ：
      rest.remove_prefix(3);
    } else {
      continue;
    }
    const bool sentence = rest.find(". ") != std::string_view::npos ||
                          rest.find("\xE3\x80\x82") != std::string_view::npos;  // 。
    return !sentence && Words(rest) <= 8 && rest.size() <= 80;
  }
  return false;
}

bool CaptionWithCredit(std::string_view lower) {
  if (lower.size() > 250 || !lower.ends_with(")")) return false;
  const std::size_t open = lower.rfind('(');
  if (open == std::string_view::npos) return false;
  const std::string_view credit = lower.substr(open);
  return std::any_of(std::begin(kCaptionCredits), std::end(kCaptionCredits),
                     [&](std::string_view c) { return credit.starts_with(c); });
}

// "Eric is the site's deal curator and …": a name, "is", a few words and a job, first thing.
bool Bio(std::string_view lower) {
  if (lower.size() > 300) return false;
  const std::size_t is = lower.find(" is ");
  if (is == std::string_view::npos || Words(lower.substr(0, is)) > 3) return false;
  const std::string_view after = lower.substr(is + 4, 60);
  return std::any_of(std::begin(kBioJobs), std::end(kBioJobs), [&](std::string_view job) {
    const std::size_t at = after.find(job);
    return at != std::string_view::npos && Words(after.substr(0, at)) <= 4;
  });
}

}  // namespace

bool BoilerplateBlockText(std::string_view text, bool hasLink) {
  if (text.empty() || text.size() > kLongestBoilerplateBlock) return false;
  const std::string lower = Lower(text);
  if (CreditLine(lower) || CaptionWithCredit(lower) || Bio(lower)) return true;
  return std::any_of(std::begin(kPhrases), std::end(kPhrases), [&](const Phrase& p) {
    switch (p.where) {
      case Where::First:
        return lower.starts_with(p.words);
      case Where::WithLink:
        if (!hasLink) return false;
        break;
      case Where::Anywhere:
        break;
    }
    return lower.find(p.words) != std::string::npos;
  });
}

}  // namespace quorvel::content

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/MainContent.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "content/ArticleBoilerplate.h"
#include "content/ChapterNotices.h"
#include "content/ChapterTitle.h"
#include "content/ContentHints.h"
#include "content/PageTitle.h"
#include "engine/Cascade.h"
#include "engine/Document.h"
#include "engine/RenderedText.h"
#include "engine/StyleCache.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

using namespace content;

// Text counted in characters (code points, white space not counted).
struct Counts {
  double text = 0;
  double linkText = 0;
  double punctuation = 0;  // marks that end or divide sentences: prose has them, menus not
};

// What a rendered element holds.
struct Stats : Counts {
  double score = 0;
  double prose = 0;        // text of the paragraphs that scored: the article's kind of text
  int linkedHeadings = 0;  // headings that are links, as the titles of a list of stories
  int lineBreaks = 0;      // <br>s in its own lines, not in a block inside it
  std::size_t begin = 0;   // the element's place in document order
  std::size_t end = 0;     // the place of its last descendant
  bool candidate = false;
  bool blockChildren = false;
  int blockCount = 0;                 // its block children
  bool holdsListing = false;          // a quotation, a listing or a table: text of a figure's own
  bool holdsButtons = false;          // buttons or fields: a widget's, such as a share bar
  bool code = false;                  // in pre or code, or itself one
  bool unlikely = false;              // inside boilerplate: its paragraphs score for no container
  bool furniture = false;             // in navigation, asides, footers
  std::optional<bool> skip;           // Skip's answer, once asked
  std::optional<bool> namedComments;  // NamedCommentSection's
  std::optional<double> nameWeight;   // NameWeight's
  std::optional<BlockWords> words;    // WordsOf's
  // The places among its children of its first and its last paragraph of prose, as
  // AtContainerEdge asks of each child: first > last when it has none.
  struct ProseChildren {
    std::size_t first = std::numeric_limits<std::size_t>::max();
    std::size_t last = 0;
  };
  std::optional<ProseChildren> proseChildren;
  Display display = Display::Inline;
};

// Each rendered element's Stats by its node, as an unordered_map finds, adds and counts them,
// in one table of slots probed in turn: a page's thousands of elements would each cost the map
// an allocation and a division. Entries stay where they are as others are added, in chunks,
// since the walks hold them.
class StatsByNode {
 public:
  using Entry = std::pair<const GumboNode* const, Stats>;

  Entry* find(const GumboNode* node) {
    const Slot& slot = slots_[SlotOf(node)];
    return slot.node == nullptr ? nullptr : &At(slot.entry);
  }
  Entry* end() { return nullptr; }
  std::size_t count(const GumboNode* node) { return find(node) != nullptr ? 1 : 0; }
  Stats& operator[](const GumboNode* node) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    Slot& slot = slots_[SlotOf(node)];
    if (slot.node == nullptr) slot = {node, Add(node)};
    return At(slot.entry).second;
  }
  // Each entry, in the order they were added.
  template <typename Visit>
  void ForEach(Visit visit) {
    for (std::size_t entry = 0; entry < size_; ++entry) visit(At(entry));
  }

 private:
  struct Slot {
    const GumboNode* node = nullptr;
    std::size_t entry = 0;
  };
  static constexpr std::size_t kChunk = 256;

  std::size_t SlotOf(const GumboNode* node) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(node) >> 4;
    auto i = static_cast<std::size_t>(address * 0x9E3779B97F4A7C15u >> 40);
    for (i &= mask; slots_[i].node != nullptr && slots_[i].node != node; i = (i + 1) & mask) {
    }
    return i;
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.node != nullptr) slots_[SlotOf(slot.node)] = slot;
    }
  }
  std::size_t Add(const GumboNode* node) {
    if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<std::optional<Entry>[]>(kChunk));
    chunks_.back()[size_ % kChunk].emplace(node, Stats{});
    return size_++;
  }
  Entry& At(std::size_t entry) { return *chunks_[entry / kChunk][entry % kChunk]; }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::vector<std::unique_ptr<std::optional<Entry>[]>> chunks_;
  std::size_t size_ = 0;
};

// A few nodes, sorted, that say whether they hold one as an unordered_set's count does.
class SortedNodes {
 public:
  explicit SortedNodes(const std::unordered_set<const GumboNode*>& nodes)
      : nodes_(nodes.begin(), nodes.end()) {
    std::sort(nodes_.begin(), nodes_.end(), std::less<>());
  }
  std::size_t count(const GumboNode* node) const {
    return std::binary_search(nodes_.begin(), nodes_.end(), node, std::less<>()) ? 1 : 0;
  }

 private:
  std::vector<const GumboNode*> nodes_;
};

constexpr double kCjkWeight = 3;

// Whether a UTF-8 character is a CJK ideograph, kana, hangul syllable or full-width form.
bool IsCjk(std::string_view ch) {
  if (ch.size() != 3) return false;
  const char32_t cp = (static_cast<char32_t>(ch[0] & 0x0F) << 12) |
                      (static_cast<char32_t>(ch[1] & 0x3F) << 6) |
                      static_cast<char32_t>(ch[2] & 0x3F);
  // Not the ideographic space that indents a novel's paragraphs.
  return (cp >= 0x2E80 && cp <= 0x9FFF && cp != 0x3000) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Counts the characters of UTF-8 text, and the punctuation that ends or divides sentences:
// CJK marks always, a Latin comma, full stop or semicolon when a space or the end follows
// (not in "8.31.2" or "a.b,c"). Code has none: its dots and commas are no prose.
void CountText(std::string_view text, bool code, double& chars, double& punctuation) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, text.size() - i);
    const std::string_view ch = text.substr(i, n);
    i += n;
    if (n == 1 && IsAsciiWhitespace(c)) continue;
    // A CJK character says as much as a short Latin word: it weighs as a few letters, so that
    // lengths mean the same in both.
    chars += IsCjk(ch) ? kCjkWeight : 1;
    if (code) continue;
    // The marks' bytes compared at once, not as strings: every character of the page passes.
    if (n == 1) {
      if ((c == ',' || c == '.' || c == ';') &&
          (i == text.size() || IsAsciiWhitespace(static_cast<unsigned char>(text[i])))) {
        punctuation += 1;
      }
    } else if (n == 3) {
      switch (static_cast<std::uint32_t>(c) << 16 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(ch[1])) << 8 |
              static_cast<unsigned char>(ch[2])) {
        case 0xEFBC8C:  // ，
        case 0xE38082:  // 。
        case 0xE38081:  // 、
        case 0xEFBC9B:  // ；
        case 0xEFBC81:  // ！
        case 0xEFBC9F:  // ？
          punctuation += 1;
          break;
        default:
          break;
      }
    }
  }
}

// How many of the best candidates, the top among them, may share its container.
constexpr std::size_t kTopCandidates = 5;

// The least score of an article's container: a few sentences of prose.
constexpr double kLeastScore = 15;
// A chapter's, whose title the page names: an author's notice of a line or two is the chapter.
constexpr double kLeastChapterScore = 5;

// Lines that make a block of prose set with <br>s a container of paragraphs, not one paragraph.
constexpr int kProseBlockBreaks = 2;

// A label for screen readers is a few words (in characters as Stats counts them).
constexpr double kLabelText = 60;

// A chapter's title line is forty characters at most, in characters as Stats counts them, and
// read up to kTitleBytes.
constexpr double kTitleText = 120;
constexpr std::size_t kTitleBytes = 256;

// A block longer than this (in characters as Stats counts them) is no site's notice; its text
// is read up to kNoticeBytes.
constexpr double kNoticeText = 480;
constexpr std::size_t kNoticeBytes = 1024;

// The least text outside links of a container that scores less, for it to be taken over the
// page: two short sentences, or thirty-odd CJK characters.
constexpr double kLeastWeakProse = 100;
// A block of links is a list of them (a menu, a table of contents) from this many links on.
constexpr int kLinkListLinks = 10;

// Widening the container to its parent: the most of the added text in links (more is
// navigation), the least share of it that is the article's kind, and the least text outside links
// of a block of a set.
constexpr double kMostLinksOfWidening = 0.25;
constexpr double kLeastArticleShareOfWidening = 0.6;
constexpr double kLeastKinText = 25;
// Where the container is no list or table, the least share of the added text in blocks of a set,
// and how much the parent must add against the container's text: a story's text split into a
// few blocks beside its lead adds less.
constexpr double kLeastSetShare = 0.5;
constexpr double kLeastGrowthBySections = 0.5;

class Extractor {
 public:
  Extractor(const GumboNode* body, const StyleResolver& styles) : body_(body), styles_(styles) {}

  std::string Text() {
    // A body that is not rendered has its text content for text, as the whole body does.
    const ComputedStyle html = body_->parent != nullptr && IsElement(body_->parent)
                                   ? styles_.Compute(body_->parent, ComputedStyle{})
                                   : ComputedStyle{};
    bodyStyle_ = styles_.Compute(body_, html);
    if (html.display == Display::None || bodyStyle_.display == Display::None) {
      return RenderedText(body_, styles_);
    }
    Measure();
    const GumboNode* top = nullptr;
    double best = 0;
    // In the order they became candidates, so that a tie goes to the same one every time.
    for (const GumboNode* node : candidates_) {
      const Stats& stats = stats_[node];
      const double score = stats.score * (1 - LinkDensity(stats));
      // A tie goes to the container of the other: the text around it is the article's too.
      const bool better = score > best || (top != nullptr && score == best && Within(top, node));
      if (better && !InsideOtherPages(node)) {
        best = score;
        top = node;
      }
    }
    const GumboNode* const first = top;
    if (top != nullptr) {
      top =
          WidenToSiblingSections(ExtendOverProse(CommonContainer(ClimbToBetterParent(top), best)));
    }
    // A chapter's title: its line above the text, else the one its page's <title> names.
    const PageTitles titles = FindPageTitles(body_->parent);
    const GumboNode* chapter = top != nullptr ? FindChapterHeading(top) : nullptr;
    const std::string chapterTitle = chapter == nullptr ? ChapterTitleIn(titles.title) : "";
    const bool isChapter = chapter != nullptr || !chapterTitle.empty();
    // The sites' notices are looked for on a chapter's page only: elsewhere their words are an
    // article's or a manual's own ("更多信息请访问官方网站").
    chapterPage_ = isChapter || LinksToAnotherChapter();
    // No container at all (a table of data), or the one found is a list of stories, each a
    // linked title over a few lines: the whole text.
    if (top == nullptr || IsListOfStories(top) || ChapterDirectoryBeside(top)) {
      return RenderedText(body_, styles_);
    }
    // One that scores little stands for the page when it is prose among lists of links (an
    // article's cell in a portal's table layout, a thread's posts), not when the page is a list.
    // A page that names a chapter needs less: a line or two of an author's is its chapter.
    std::unordered_set<const GumboNode*> parts;
    if (best < (isChapter ? kLeastChapterScore : kLeastScore)) {
      if (!WeakBlockIsTheArticle(top, best)) return RenderedText(body_, styles_);
      // The posts' texts alone, rather than the block of posts that the top grew into.
      const std::vector<const GumboNode*> posts = PostsLike(first);
      if (!posts.empty()) {
        top = first;
        parts.insert(posts.begin(), posts.end());
      }
    }
    parts.insert(top);
    std::string text = ArticleText(top, best, parts);
    if (chapterPage_) text = WithoutSiteNotices(text);
    // A container whose text was all left out: the page's text rather than none.
    if (TrimAsciiWhitespace(text).empty()) return RenderedText(body_, styles_);
    // The text ends with its last line, not with the <br>s after it.
    while (text.ends_with('\n')) text.pop_back();
    // The title, where the article's text lacks it: set apart in a block of navigation inside
    // the container, or before it, or only in the page's <title>. A heading that the <title>
    // names is the page's own, whatever chapter the <title> mentions ("《三体》第三章解读").
    const GumboNode* title = chapter != nullptr ? chapter : FindTitle(top, titles);
    if (title != nullptr && !Rendered(title, parts)) {
      const std::string heading(TrimAsciiWhitespace(RenderedText(title, styles_)));
      // A chapter's text may repeat its heading as its first line: the heading stands for it,
      // as every chapter's title line does.
      if (title == chapter && FirstLine(text) == heading) text = AfterFirstLine(text);
      if (!heading.empty()) text = text.empty() ? heading : heading + "\n" + text;
    } else if (title == nullptr && !chapterTitle.empty() && !StartsWithLine(text, chapterTitle)) {
      text = chapterTitle + "\n" + text;
    }
    return text;
  }

 private:
  // The text of the top container, or of its parent with the siblings that belong to the
  // article; parts receives those siblings.
  std::string ArticleText(const GumboNode* top, double best,
                          std::unordered_set<const GumboNode*>& parts) {
    const GumboNode* parent = top->parent;
    if (top == body_ || parent == nullptr || !IsElement(parent)) {
      return RenderedText(top, styles_,
                          [this](const GumboNode* n) { return IsElement(n) && Skip(n); });
    }
    // Siblings that score near the top, or read as prose, belong to the article too, and so
    // does a heading just before it (the title of a chapter or a story).
    const double threshold = std::max(10.0, best * 0.2);
    const GumboVector& siblings = parent->v.element.children;
    const GumboNode* previous = nullptr;
    for (unsigned i = 0; i < siblings.length; ++i) {
      const auto* s = static_cast<const GumboNode*>(siblings.data[i]);
      if (!IsElement(s) || stats_.count(s) == 0) continue;
      if (s == top) {
        if (previous != nullptr && IsTitleHeading(previous) && !Skip(previous))
          parts.insert(previous);
        continue;
      }
      previous = s;
      const Stats& st = stats_[s];
      if (AlwaysBoilerplate(s) || NamedCommentSection(s) || HeadedAsOtherPages(s) ||
          SiteNoticeBlock(s, st)) {
        continue;
      }
      const double score = st.score * (1 - LinkDensity(st));
      if ((st.candidate && score >= threshold && st.text - st.linkText >= 200) ||
          ((Tag(s) == GUMBO_TAG_P ||
            (Tag(s) == GUMBO_TAG_DIV && !st.blockChildren && st.punctuation >= 2)) &&
           st.text > 80 && LinkDensity(st) < 0.25)) {
        parts.insert(s);
      }
    }
    // Parts of the same article elsewhere in the page: containers named as the top is, split
    // from it by pictures or advertisements.
    for (const GumboNode* c : candidates_) {
      const Stats& st = stats_[c];
      if (c == top || Tag(c) != Tag(top) || !SameClass(c, top) || st.text - st.linkText < 200 ||
          st.score * (1 - LinkDensity(st)) < threshold || Within(c, top) || Within(top, c) ||
          InsideOtherPages(c)) {
        continue;
      }
      parts.insert(c);
    }
    // A part inside another is rendered with it. Each part looks for its ancestors among the
    // parts, not for itself in every other part: a thread of thousands of posts stays linear.
    for (auto it = parts.begin(); it != parts.end();) {
      bool nested = false;
      for (const GumboNode* up = (*it)->parent; up != nullptr && !nested; up = up->parent) {
        nested = parts.count(up) != 0;
      }
      it = nested ? parts.erase(it) : std::next(it);
    }
    // The closest container of every part, rendered with only the parts and the elements that
    // lead to them, so that the lines between them are the rendered text's own; the rest, its
    // own text included, is left out.
    const GumboNode* root = parent;
    for (const GumboNode* part : parts) {
      while (!Within(part, root)) root = root->parent;
    }
    std::unordered_set<const GumboNode*> path;
    for (const GumboNode* part : parts) {
      // Ancestors already on the path lead to the root already.
      for (const GumboNode* a = part->parent; a != root && path.insert(a).second; a = a->parent) {
      }
    }
    // Asked for every node of the article: sorted, each found by halves without hashing.
    const SortedNodes partNodes(parts);
    const SortedNodes pathNodes(path);
    return RenderedText(root, styles_, [&](const GumboNode* n) {
      const bool between = n->parent == root || pathNodes.count(n->parent) != 0;
      if (!IsElement(n)) return between;
      if (partNodes.count(n) != 0 || pathNodes.count(n) != 0) return false;
      return between || Skip(n);
    });
  }

  // Whether e is the container or inside it: by their places in document order when both are
  // rendered, so that deep pages do not walk their ancestors again and again.
  bool Within(const GumboNode* e, const GumboNode* container) {
    const auto a = stats_.find(e);
    const auto c = stats_.find(container);
    if (a != stats_.end() && c != stats_.end()) {
      return c->second.begin <= a->second.begin && a->second.begin <= c->second.end;
    }
    for (; e != nullptr; e = e->parent) {
      if (e == container) return true;
    }
    return false;
  }

  static bool SameClass(const GumboNode* a, const GumboNode* b) {
    const std::optional<std::string_view> ca = AttributeValue(a, "class");
    const std::optional<std::string_view> cb = AttributeValue(b, "class");
    return ca && cb && !TrimAsciiWhitespace(*ca).empty() && *ca == *cb;
  }

  // Whether the article's text holds e: it lies in one of the parts, and neither it nor an
  // element between it and that part is left out.
  bool Rendered(const GumboNode* e, const std::unordered_set<const GumboNode*>& parts) {
    bool skipped = false;
    for (; e != nullptr && IsElement(e); e = e->parent) {
      if (parts.count(e) != 0) return !skipped;
      skipped = skipped || Skip(e);
    }
    return false;
  }

  // The element that holds the page's title, as its og:title or <title> names it: the first
  // heading (or element named a title) inside the article's container that matches, else the
  // last one before it.
  const GumboNode* FindTitle(const GumboNode* top, const PageTitles& titles) {
    if (titles.og.empty() && titles.title.empty()) return nullptr;
    return FindTitleBy(top, [&](const GumboNode* e, const Stats& st) {
      return st.text >= 2 && st.text <= 200 && (IsHeading(e) || NamedTitle(e)) &&
             MatchesTitle(CollapsedText(e), titles);
    });
  }

  // A chapter's title line, as sites show it: a heading, or a short block of its own with few
  // links, that starts with the chapter's number. Inside the container it stands above the
  // story's first paragraph ("第二节课是体育课…" further down is the story's); two headings
  // inside that start with numbers are a document's sections, and the title is the one before.
  const GumboNode* FindChapterHeading(const GumboNode* top) {
    const GumboNode* before = nullptr;
    const GumboNode* inside = nullptr;
    int numberedHeadings = 0;
    std::size_t firstProseEnd = std::numeric_limits<std::size_t>::max();
    WalkToContainerEnd(top, [&](const GumboNode* e, const Stats& st, bool in) {
      const bool title = st.text >= 2 && st.text <= kTitleText && IsBlockLevel(st.display) &&
                         !st.blockChildren && (IsHeading(e) || LinkDensity(st) < 0.5) &&
                         MayStartChapterHeading(FirstText(e)) &&
                         IsChapterHeading(ShortText(e, kTitleBytes));
      if (!in) {
        if (title) before = e;
        return false;
      }
      if (title && IsHeading(e)) ++numberedHeadings;
      if (title && inside == nullptr && st.begin < firstProseEnd) inside = e;
      if (e != top && st.prose > 0) firstProseEnd = std::min(firstProseEnd, st.end);
      return numberedHeadings >= 2;
    });
    return inside != nullptr && numberedHeadings < 2 ? inside : before;
  }

  // The element's first text that is not white space, without copying it.
  static std::string_view FirstText(const GumboNode* e) {
    std::vector<const GumboNode*> stack{e};
    // A title's first words are near its start: a block of many empty elements is no title.
    for (int steps = 0; !stack.empty() && steps < 64; ++steps) {
      const GumboNode* n = stack.back();
      stack.pop_back();
      if (n->type == GUMBO_NODE_TEXT) return n->v.text.text;
      if (!IsElement(n)) continue;
      const GumboVector& children = n->v.element.children;
      for (unsigned i = children.length; i-- > 0;) {
        stack.push_back(static_cast<const GumboNode*>(children.data[i]));
      }
    }
    return {};
  }

  // Whether the text's first line is the title, or starts with it: the title a page's <title>
  // names may be shorter than its heading's.
  static bool StartsWithLine(std::string_view text, std::string_view title) {
    return FirstLine(text).starts_with(title);
  }

  // The text after its first line that is not blank and the blank lines after that.
  static std::string AfterFirstLine(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t\r\n");
    at = std::min(text.find('\n', at), text.size());
    while (at < text.size()) {
      const std::size_t end = std::min(text.find('\n', at + 1), text.size());
      if (!FirstLine(text.substr(at + 1, end - at - 1)).empty()) break;
      at = end;
    }
    return std::string(at < text.size() ? text.substr(at + 1) : std::string_view());
  }

  // The text's first line that is not blank, without the spaces around it: a novel's lines are
  // indented with ideographic or no-break spaces.
  static std::string_view FirstLine(std::string_view text) {
    const auto spaceAt = [](std::string_view t, std::size_t at) -> std::size_t {
      if (IsAsciiWhitespace(static_cast<unsigned char>(t[at]))) return 1;
      if (t.substr(at).starts_with("\u3000")) return 3;
      return t.substr(at).starts_with("\u00A0") ? 2 : 0;
    };
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t n = spaceAt(text, start);
      if (n == 0) break;
      start += n;
    }
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    for (bool trimmed = true; trimmed && !line.empty();) {
      trimmed = false;
      for (const std::string_view space : {" ", "\t", "\r", "\u3000", "\u00A0"}) {
        if (line.ends_with(space)) {
          line.remove_suffix(space.size());
          trimmed = true;
        }
      }
    }
    return line;
  }

  // The first element inside the container that matches, else the last one before it.
  template <typename Match>
  const GumboNode* FindTitleBy(const GumboNode* top, Match matches) {
    const GumboNode* before = nullptr;
    const GumboNode* inside = nullptr;
    WalkToContainerEnd(top, [&](const GumboNode* e, const Stats& st, bool in) {
      if (!matches(e, st)) return false;
      (in ? inside : before) = e;
      return in;
    });
    return inside != nullptr ? inside : before;
  }

  // Visits the rendered elements in document order up to the end of the container, telling
  // whether each lies inside it, until visit says to stop.
  template <typename Visit>
  void WalkToContainerEnd(const GumboNode* top, Visit visit) {
    bool inside = false;
    std::vector<const GumboNode*> stack{body_};
    while (!stack.empty()) {
      const GumboNode* e = stack.back();
      stack.pop_back();
      if (e == nullptr) return;  // the end of the container
      if (e == top) {
        inside = true;
        stack.clear();
        stack.push_back(nullptr);
      }
      const auto it = stats_.find(e);
      if (it == stats_.end()) continue;  // not rendered
      if (visit(e, it->second, inside)) return;
      const GumboVector& children = e->v.element.children;
      for (unsigned i = children.length; i-- > 0;) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (IsElement(child)) stack.push_back(child);
      }
    }
  }

  static double LinkDensity(const Counts& s) { return s.text > 0 ? s.linkText / s.text : 0; }

  // A container on the way up that scores higher than the one below it, and near the top,
  // holds more of the article (a lead paragraph beside its body), as Readability climbs.
  const GumboNode* ClimbToBetterParent(const GumboNode* top) {
    double last = ScoreOf(top);
    const double least = last / 3;
    const double near = last * 0.75;
    for (const GumboNode* a = top->parent; a != nullptr && a != body_ && IsElement(a);
         a = a->parent) {
      const Stats& st = stats_[a];
      if (!st.candidate) continue;
      const double score = ScoreOf(a);
      if (score < least) break;
      if (score > last && score >= near) return InsideOtherPages(a) ? top : a;
      last = score;
    }
    return top;
  }

  // The article goes on around the container while what its ancestors add is prose with few
  // links: sections of a manual or a long story, each scoring too little on its own. The
  // highest such ancestor that adds at least half as much prose again becomes the container.
  const GumboNode* ExtendOverProse(const GumboNode* top) {
    const Stats& mine = stats_[top];
    const GumboNode* extended = top;
    for (const GumboNode* a = top->parent; a != nullptr && a != body_ && IsElement(a);
         a = a->parent) {
      if (InsideOtherPages(a) || NamedCommentSection(a)) break;
      const Stats& all = stats_[a];
      const double text = all.text - mine.text;
      const double links = all.linkText - mine.linkText;
      const double prose = all.prose - mine.prose;
      if (links > 0.25 * text || prose < 0.6 * text) break;
      if (prose > 0 && prose >= 0.5 * mine.prose) extended = a;
    }
    return extended;
  }

  // A manual's page is all its sections, not the one that scores best: while the parent adds
  // text that is the article's kind (prose, or blocks that come in sets of the same kind: the
  // sections of a chapter, the entries and tables of an API page, the notes of a reference)
  // with few links and no teasers of other pages, the parent holds the article.
  const GumboNode* WidenToSiblingSections(const GumboNode* top) {
    const GumboNode* widened = top;
    for (const GumboNode* a = top;; a = a->parent) {
      const GumboNode* parent = a->parent;
      if (parent == nullptr || parent == body_ || !IsElement(parent)) break;
      if (InsideOtherPages(parent) || NamedCommentSection(parent)) break;
      const Stats& all = stats_[parent];
      const Stats& mine = stats_[widened];
      const double text = all.text - mine.text;
      const double links = all.linkText - mine.linkText;
      if (links > kMostLinksOfWidening * text ||
          OutboundHeadings(parent) - OutboundHeadings(widened) >= 2) {
        break;
      }
      // A wrapper that adds nothing is taken only on the way to one that does: the siblings of
      // the container are still weighed as its own.
      if (text <= 0) continue;
      bool kin = false;
      const double sets = ArticleKindText(parent, a, kin);
      const double article = all.prose - mine.prose + sets;
      if (article < kLeastArticleShareOfWidening * text) continue;
      // Prose around a list or a table is its introduction; around a story's text it is the
      // story's lead, a caption or a bio, which are not the article's: there the parent must
      // add sections of a set, and half as much again as the container holds.
      const bool sections = kin || sets >= kLeastSetShare * text;
      if (ListOrTable(top) || (sections && article >= kLeastGrowthBySections * mine.text)) {
        widened = parent;
      }
    }
    return widened;
  }

  static bool ListOrTable(const GumboNode* e) {
    switch (Tag(e)) {
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL:
      case GUMBO_TAG_DL:
      case GUMBO_TAG_TABLE:
      case GUMBO_TAG_TBODY:
      case GUMBO_TAG_TR:
      case GUMBO_TAG_TD:
        return true;
      default:
        return false;
    }
  }

  // The text that the children of parent other than way add beyond their prose, where they are
  // blocks of a set: two or more of the same tag and class, each with text of its own, not lists
  // of links nor boilerplate. Counted once for every level: linear in the children.
  double ArticleKindText(const GumboNode* parent, const GumboNode* way, bool& wayHasKin) {
    std::unordered_map<std::string, int> kinds;
    std::vector<std::pair<const GumboNode*, std::string>> blocks;
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* c = static_cast<const GumboNode*>(children.data[i]);
      if (!IsElement(c)) continue;
      const auto it = stats_.find(c);
      if (it == stats_.end()) continue;
      const Stats& st = it->second;
      if (st.text - st.linkText < kLeastKinText || LinkDensity(st) >= 0.5) continue;
      if (AlwaysBoilerplate(c) || NamedCommentSection(c) || HeadedAsOtherPages(c)) continue;
      const std::string_view names = TrimAsciiWhitespace(AttributeValue(c, "class").value_or(""));
      // Divisions without a class are every page's wrappers, of any kind.
      if (names.empty() && (Tag(c) == GUMBO_TAG_DIV || Tag(c) == GUMBO_TAG_SPAN)) continue;
      std::string kind = std::to_string(Tag(c)) + " " + std::string(names);
      ++kinds[kind];
      blocks.emplace_back(c, std::move(kind));
    }
    double added = 0;
    wayHasKin = false;
    for (const auto& [block, kind] : blocks) {
      if (block == way) {
        wayHasKin = kinds[kind] >= 2;
        continue;
      }
      const Stats& st = stats_[block];
      if (kinds[kind] >= 2) added += st.text - st.prose;
    }
    return added;
  }

  // How many headings within e link to other pages, as the titles of teasers do; a heading that
  // links to its own page's anchor (a table of contents' back link) is none.
  int OutboundHeadings(const GumboNode* e) {
    if (!outboundHeadingsFound_) {
      outboundHeadingsFound_ = true;
      stats_.ForEach([this](const StatsByNode::Entry& entry) {
        const auto& [node, st] = entry;
        if (IsHeading(node) && st.linkedHeadings > 0 && LinksOut(node)) {
          outboundHeadings_.push_back(st.begin);
        }
      });
      std::sort(outboundHeadings_.begin(), outboundHeadings_.end());
    }
    const Stats& st = stats_[e];
    return static_cast<int>(
        std::upper_bound(outboundHeadings_.begin(), outboundHeadings_.end(), st.end) -
        std::lower_bound(outboundHeadings_.begin(), outboundHeadings_.end(), st.begin));
  }

  // Whether the first link in e leads off the page: not to an anchor of its own.
  static bool LinksOut(const GumboNode* e) {
    std::vector<const GumboNode*> stack{e};
    while (!stack.empty()) {
      const GumboNode* n = stack.back();
      stack.pop_back();
      if (Tag(n) == GUMBO_TAG_A) {
        if (const auto href = AttributeValue(n, "href")) return !href->starts_with("#");
      }
      const GumboVector& children = n->v.element.children;
      for (unsigned i = children.length; i-- > 0;) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (IsElement(child)) stack.push_back(child);
      }
    }
    return false;
  }

  double ScoreOf(const GumboNode* e) {
    const Stats& st = stats_[e];
    return st.score * (1 - LinkDensity(st));
  }

  // An article split into cards or sections, each scoring near the top: the container that
  // holds the top and three of its rivals among the five best, as Readability moves up to it.
  const GumboNode* CommonContainer(const GumboNode* top, double best) {
    std::vector<std::pair<double, const GumboNode*>> scores;
    for (const GumboNode* node : candidates_) {
      if (!Within(node, top)) scores.emplace_back(ScoreOf(node), node);
    }
    const auto five = scores.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                           scores.size(), kTopCandidates - 1));
    // By score, then by document order, so that ties go the same way every time.
    std::partial_sort(scores.begin(), five, scores.end(), [this](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first
                                : stats_[a.second].begin < stats_[b.second].begin;
    });
    std::vector<const GumboNode*> rivals;
    for (auto it = scores.begin(); it != five; ++it) {
      if (it->first >= 0.75 * best) rivals.push_back(it->second);
    }
    if (rivals.size() < 3) return top;
    for (const GumboNode* a = top->parent; a != nullptr && IsElement(a); a = a->parent) {
      if (a == body_) return top;
      const auto inside = std::count_if(rivals.begin(), rivals.end(),
                                        [&](const GumboNode* r) { return Within(r, a); });
      if (inside >= 3) return a;
    }
    return top;
  }

  // Whether most of the container's text lies in four or more children that each have a
  // linked title: teasers of other pages, not one article.
  bool IsListOfStories(const GumboNode* container) {
    const Stats& all = stats_[container];
    int stories = 0;
    double storyText = 0;
    const GumboVector& children = container->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto it = stats_.find(static_cast<const GumboNode*>(children.data[i]));
      if (it == stats_.end() || it->second.linkedHeadings == 0) continue;
      ++stories;
      storyText += it->second.text - it->second.linkText;
    }
    return stories >= 4 && storyText * 2 >= all.text - all.linkText;
  }

  // Whether a block that scores below the least an article does is the page's article: it holds
  // a few sentences with few links, most of the page's text beside its menus, and the page is no
  // list where the whole text is the content: of links (a table of contents, a novel's chapter
  // directory under its intro) or of teasers (three other blocks as good, each with a link for
  // its title).
  bool WeakBlockIsTheArticle(const GumboNode* top, double best) {
    const Stats& mine = stats_[top];
    if (mine.text - mine.linkText < kLeastWeakProse || mine.punctuation < 2 ||
        LinkDensity(mine) >= 0.5) {
      return false;
    }
    const TextAround around = MeasureTextAround(top);
    // Half the page is one list of links: a table of contents, a book's chapters.
    if (around.largestLinkList * 2 >= around.text) return false;
    // A line over a list of entries that are no links (a menu's items, each described): the
    // list is the content too.
    if (mine.text * 2 < around.text - around.linkLists) return false;
    std::vector<const GumboNode*> teasers;
    for (const GumboNode* c : candidates_) {
      const Stats& st = stats_[c];
      if (ScoreOf(c) < 0.5 * best || LinkDensity(st) < 0.15 || Within(c, top) || Within(top, c)) {
        continue;
      }
      if (std::any_of(teasers.begin(), teasers.end(),
                      [&](const GumboNode* t) { return Within(c, t) || Within(t, c); })) {
        continue;
      }
      teasers.push_back(c);
      if (teasers.size() >= 3) return false;
    }
    return true;
  }

  // Whether the page is a novel's chapter directory under the book's intro, whatever the intro
  // scores (a block named "maininfo", a long intro): a list of links, most of them chapters'
  // titles, that holds at least half as much text as the top (a chapter's text beside a list
  // of the newest chapters holds many times more). Its whole text is the content.
  bool ChapterDirectoryBeside(const GumboNode* top) {
    // Most pages are their top's: the page's text outside it is less than that.
    const double mine = stats_[top].text;
    if (2 * (stats_[body_].text - mine) < mine) return false;
    // Nor is a page without the links of a list of chapters: told before the page is measured.
    int chapterLinks = 0;
    stats_.ForEach([&](const StatsByNode::Entry& entry) {
      const std::string_view text = Tag(entry.first) == GUMBO_TAG_A ? LinkText(entry.first) : "";
      if (MayStartChapterHeading(text) && IsChapterHeading(text)) ++chapterLinks;
    });
    if (chapterLinks < kLinkListLinks) return false;
    const TextAround around = MeasureTextAround(top);
    if (around.largestList == nullptr || 2 * around.largestLinkList < mine) return false;
    int links = 0;
    int chapters = 0;
    std::vector<const GumboNode*> stack{around.largestList};
    while (!stack.empty()) {
      const GumboNode* n = stack.back();
      stack.pop_back();
      if (Tag(n) == GUMBO_TAG_A && AttributeValue(n, "href")) {
        ++links;
        chapters += IsChapterHeading(ShortText(n, kTitleBytes)) ? 1 : 0;
        continue;
      }
      const GumboVector& children = n->v.element.children;
      for (unsigned i = 0; i < children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(children.data[i]);
        if (IsElement(c) && stats_.count(c) != 0) stack.push_back(c);
      }
    }
    return links >= kLinkListLinks && chapters * 2 >= links;
  }

  // The page's text outside its furniture (navigation, header, footer, asides), the top's
  // included, and how much of it lies in lists of links outside the top.
  struct TextAround {
    double text = 0;
    double linkLists = 0;
    double largestLinkList = 0;
    const GumboNode* largestList = nullptr;
  };

  TextAround MeasureTextAround(const GumboNode* top) {
    // Links in each rendered element, children before their parents.
    std::unordered_map<const GumboNode*, int> links;
    std::vector<std::pair<const GumboNode*, bool>> walk{{body_, false}};
    while (!walk.empty()) {
      const auto [e, childrenDone] = walk.back();
      walk.pop_back();
      const GumboVector& children = e->v.element.children;
      if (!childrenDone) {
        walk.emplace_back(e, true);
        for (unsigned i = 0; i < children.length; ++i) {
          const auto* c = static_cast<const GumboNode*>(children.data[i]);
          if (IsElement(c) && stats_.count(c) != 0) walk.emplace_back(c, false);
        }
        continue;
      }
      int count = Tag(e) == GUMBO_TAG_A && AttributeValue(e, "href") ? 1 : 0;
      for (unsigned i = 0; i < children.length; ++i) {
        const auto it = links.find(static_cast<const GumboNode*>(children.data[i]));
        if (it != links.end()) count += it->second;
      }
      links[e] = count;
    }
    // From the body down, stopping at furniture, at the top and at the outermost lists.
    TextAround around;
    std::vector<const GumboNode*> stack{body_};
    while (!stack.empty()) {
      const GumboNode* e = stack.back();
      stack.pop_back();
      const Stats& st = stats_.find(e)->second;
      if (e != body_ && (st.furniture || Tag(e) == GUMBO_TAG_HEADER)) continue;
      if (e == top) {
        around.text += st.text;
        continue;
      }
      if (IsLinkList(e, st, links[e]) && !Within(top, e)) {
        around.text += st.text;
        around.linkLists += st.text;
        if (st.text > around.largestLinkList) {
          around.largestLinkList = st.text;
          around.largestList = e;
        }
        continue;
      }
      double inChildren = 0;
      const GumboVector& children = e->v.element.children;
      for (unsigned i = 0; i < children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(children.data[i]);
        const auto it = IsElement(c) ? stats_.find(c) : stats_.end();
        if (it == stats_.end()) continue;
        inChildren += it->second.text;
        stack.push_back(c);
      }
      around.text += st.text - inChildren;  // its own text
    }
    return around;
  }

  static bool IsLinkList(const GumboNode* e, const Stats& s, int links) {
    const GumboTag tag = Tag(e);
    return (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_DL ||
            tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_DIV) &&
           links >= kLinkListLinks && LinkDensity(s) > 0.5;
  }

  // A thread's posts, each in a block of its own that scores little: where the top lies in a
  // block with others like it beside it (same tag, classes alike but for a number: "row1",
  // "row2"), two of them with prose too, the element of each that stands where the top stands
  // in its own: the posts' texts, without the posters' cells and the buttons around them.
  std::vector<const GumboNode*> PostsLike(const GumboNode* top) {
    std::vector<const GumboNode*> way{top};  // from the top up to its post
    for (int level = 0; level < 6; ++level) {
      const GumboNode* post = way.back();
      const GumboNode* list = post->parent;
      if (list == nullptr || list == body_ || !IsElement(list)) break;
      std::vector<const GumboNode*> posts;
      int withProse = 0;
      const GumboVector& siblings = list->v.element.children;
      for (unsigned i = 0; i < siblings.length; ++i) {
        const auto* s = static_cast<const GumboNode*>(siblings.data[i]);
        // A sibling that is not rendered is no post: it has no place in document order.
        if (s == post || !IsElement(s) || stats_.count(s) == 0 || Tag(s) != Tag(post) ||
            !ClassesAlike(s, post)) {
          continue;
        }
        const GumboNode* text = AtTheSamePlace(s, way);
        if (text == nullptr) continue;
        posts.push_back(text);
        withProse += stats_.find(text)->second.prose > 0 ? 1 : 0;
      }
      if (withProse >= 2) return posts;
      way.push_back(list);
    }
    return {};
  }

  // The element under post that the way leads to, as it leads from the top's post down to the
  // top: at each step the first child of the same tag and classes.
  const GumboNode* AtTheSamePlace(const GumboNode* post, const std::vector<const GumboNode*>& way) {
    const GumboNode* at = post;
    for (std::size_t step = way.size() - 1; step-- > 0;) {
      const GumboNode* next = nullptr;
      const GumboVector& children = at->v.element.children;
      for (unsigned i = 0; i < children.length && next == nullptr; ++i) {
        const auto* c = static_cast<const GumboNode*>(children.data[i]);
        if (IsElement(c) && Tag(c) == Tag(way[step]) && ClassesAlike(c, way[step]) &&
            stats_.count(c) != 0) {
          next = c;
        }
      }
      if (next == nullptr) return nullptr;
      at = next;
    }
    return at;
  }

  // Whether two elements' classes are the same but for the numbers that tell rows apart.
  static bool ClassesAlike(const GumboNode* a, const GumboNode* b) {
    const auto stem = [](const GumboNode* e) {
      std::string_view names = TrimAsciiWhitespace(AttributeValue(e, "class").value_or(""));
      while (!names.empty() && IsAsciiDigit(static_cast<unsigned char>(names.back()))) {
        names.remove_suffix(1);
      }
      return names;
    };
    return stem(a) == stem(b);
  }

  // A block that opens with a heading naming other pages: related stories, recommendations.
  bool HeadedAsOtherPages(const GumboNode* e) {
    if (!IsElement(e)) return false;
    const GumboVector& children = e->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (!IsElement(child)) continue;
      const auto it = stats_.find(child);
      if (it == stats_.end() || it->second.text == 0) continue;  // not rendered, or empty
      if (!IsHeading(child)) return false;
      if (NameWeight(child) < 0) return true;
      // A section of the article named so ("Related work") holds prose, not links.
      const Stats& s = stats_[e];
      return HeadingNamesOtherPages(child) && (LinkDensity(s) > 0.3 || s.linkedHeadings >= 2);
    }
    return false;
  }

  // Whether the element lies in navigation, an aside, a footer or a block of other pages'
  // teasers, itself included. (Not in a form: some sites wrap the whole page in one.)
  bool InsideOtherPages(const GumboNode* e) {
    // Each element is looked at once: the answers of its ancestors are kept.
    std::vector<const GumboNode*> path;
    bool inside = false;
    for (; e != nullptr && e != body_ && IsElement(e); e = e->parent) {
      if (const auto known = otherPages_.find(e); known != otherPages_.end()) {
        inside = known->second;
        break;
      }
      path.push_back(e);
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      inside = inside || (AlwaysBoilerplate(*it) && Tag(*it) != GUMBO_TAG_FORM) ||
               HeadedAsOtherPages(*it);
      otherPages_[*it] = inside;
    }
    return inside;
  }

  // Whether the element's class and id words say what it is. They name blocks of boilerplate
  // (a menu, a comment, a share bar, a caption), not a span inside prose ("menuselection" around
  // "File ‣ Save") nor the highlighting of code ("hljs-comment", "token comment").
  bool NamesItsKind(const GumboNode* e) {
    const auto it = stats_.find(e);
    if (it == stats_.end()) return true;
    const Stats& s = it->second;
    if (s.code) return false;
    if (s.display != Display::Inline || LinkDensity(s) > 0.5) return true;
    const auto parent = stats_.find(e->parent);
    return parent == stats_.end() || s.text >= 0.8 * parent->second.text;
  }

  // The content hints' answers by class and id names, kept for each rendered element: the
  // measure, the choice of the container and its text ask for the same elements again.
  bool NamedCommentSection(const GumboNode* e) {
    const auto it = stats_.find(e);
    if (it == stats_.end()) return content::NamedCommentSection(e);
    std::optional<bool>& known = it->second.namedComments;
    if (!known) known = content::NamedCommentSection(e);
    return *known;
  }
  double NameWeight(const GumboNode* e) {
    const auto it = stats_.find(e);
    if (it == stats_.end()) return content::NameWeight(e);
    std::optional<double>& known = it->second.nameWeight;
    if (!known) known = content::NameWeight(e);
    return *known;
  }

  // Whether an element of the article's container is left out of its text, as
  // BoilerplateInArticle finds, once for each rendered element: the text's walk asks again for
  // each later sibling of a table's cell or row.
  bool Skip(const GumboNode* e) {
    const auto it = stats_.find(e);
    if (it == stats_.end()) return BoilerplateInArticle(e);
    std::optional<bool>& known = it->second.skip;
    if (!known) known = BoilerplateInArticle(e);
    return *known;
  }

  // Boilerplate inside the article: navigation, forms, lists of links, marked widgets.
  bool BoilerplateInArticle(const GumboNode* e) {
    if (AlwaysBoilerplate(e) || HeadedAsOtherPages(e)) return true;
    if (NamedCommentSection(e) && NamesItsKind(e)) return true;
    // A picture's caption and credit; a figure that holds a quotation or a listing stays.
    if (Tag(e) == GUMBO_TAG_FIGCAPTION) return true;
    const auto it = stats_.find(e);
    if (it == stats_.end()) return false;
    Stats& s = it->second;
    if (Tag(e) == GUMBO_TAG_FIGURE && !s.holdsListing) return true;
    if ((s.text <= kLabelText && IsHiddenLabel(e)) || SiteNoticeBlock(e, s)) return true;
    // A label's few letters alone in a block (not "ad" in a sentence or a cell).
    if (IsBlockLevel(s.display) && s.text > 0 && s.text <= 15 && AdvertisementLabel(e)) {
      return true;
    }
    if (s.punctuation < 3 && NameWeight(e) < 0 && NamesItsKind(e)) return true;
    const bool listLike = Tag(e) == GUMBO_TAG_UL || Tag(e) == GUMBO_TAG_OL ||
                          Tag(e) == GUMBO_TAG_DIV || Tag(e) == GUMBO_TAG_SECTION ||
                          Tag(e) == GUMBO_TAG_TABLE;
    if (listLike && s.blockChildren && LinkDensity(s) > 0.5 && s.punctuation < 5) return true;
    // A block of links with little text of its own: a menu, a list of headlines. A heading
    // that links to its own page is a title.
    if (IsBlockLevel(s.display) && !IsTitleHeading(e) && LinkDensity(s) > 0.6 && s.text < 300) {
      return true;
    }
    // A short line of links without a sentence: a breadcrumb trail, tags, a byline's links.
    if (IsBlockLevel(s.display) && !IsHeading(e) && s.punctuation == 0 && LinkDensity(s) > 0.25 &&
        s.text < 200) {
      return true;
    }
    return BoilerplateByItsWords(e, s);
  }

  // A short block that says what boilerplate says: a credit, a bio, a call to subscribe.
  bool BoilerplateByItsWords(const GumboNode* e, Stats& s) {
    if (!IsBlockLevel(s.display) || s.text > kLongestBoilerplateBlock) return false;
    // Between paragraphs of prose, words that are boilerplate at the edge are the writer's: a
    // block without a link there is read only for what is boilerplate anywhere.
    if (!PointsElsewhere(s) && !AtContainerEdge(e)) {
      return s.words ? *s.words == BlockWords::Boilerplate
                     : BoilerplateWithinProse(ShortText(e, kLongestBoilerplateBlock + 1));
    }
    switch (WordsOf(e, s)) {
      case BlockWords::Article:
        return false;
      case BlockWords::Boilerplate:
        return true;
      case BlockWords::BoilerplateAtEdge:
        return AtContainerEdge(e);
    }
    return false;
  }

  // Buttons point elsewhere as links do: a share bar of buttons.
  static bool PointsElsewhere(const Stats& s) { return s.linkText > 0 || s.holdsButtons; }

  // What a short block says, as BoilerplateBlockWords judges it, once for each element: a block
  // is asked as a part of the article and as a sibling of the prose around it.
  BlockWords WordsOf(const GumboNode* e, Stats& s) {
    if (s.words) return *s.words;
    std::string text = ShortText(e, kLongestBoilerplateBlock + 1);
    const bool hasLink = PointsElsewhere(s);
    // A block and its only child say the same words, one after the other: judged once.
    if (text != lastWords_.text || hasLink != lastWords_.hasLink) {
      lastWords_.words = BoilerplateBlockWords(text, hasLink);
      lastWords_.text = std::move(text);
      lastWords_.hasLink = hasLink;
    }
    s.words = lastWords_.words;
    return *s.words;
  }

  // Whether no paragraph of prose follows the block among its siblings, or none comes before
  // it: it stands above or below the article's text, not within it. A block wrapped alone in
  // others is weighed among the siblings of the outermost wrapper.
  bool AtContainerEdge(const GumboNode* e) {
    while (e->parent != body_ && IsElement(e->parent)) {
      const auto up = stats_.find(e->parent);
      if (up == stats_.end() || up->second.text != stats_.find(e)->second.text) break;
      e = e->parent;
    }
    if (e == body_ || !IsElement(e->parent)) return true;
    const auto parent = stats_.find(e->parent);
    if (parent == stats_.end()) return true;
    // Found once for each parent: a block of thousands of short lines asks for each of them.
    std::optional<Stats::ProseChildren>& prose = parent->second.proseChildren;
    if (!prose) prose = ProseChildrenOf(e->parent);
    const std::size_t at = e->index_within_parent;
    return !(prose->first < at && at < prose->last);
  }

  Stats::ProseChildren ProseChildrenOf(const GumboNode* parent) {
    Stats::ProseChildren prose;
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* c = static_cast<const GumboNode*>(children.data[i]);
      const auto it = IsElement(c) ? stats_.find(c) : stats_.end();
      if (it == stats_.end()) continue;
      if (IsProseParagraph(c, it->second)) {
        prose.first = std::min<std::size_t>(prose.first, i);
        prose.last = i;
      }
    }
    return prose;
  }

  // A paragraph of an article's text: a sentence's two marks or more, in a long block or in a
  // short one that the scorer took for prose ("The vote was five to two, after a debate.") and
  // that says nothing boilerplate says.
  bool IsProseParagraph(const GumboNode* e, Stats& st) {
    if (LinkDensity(st) >= 0.5 || st.punctuation < 2) return false;
    if (st.text >= kLeastWeakProse) return true;
    return st.prose > 0 && WordsOf(e, st) == BlockWords::Article;
  }

  // One walk of the rendered elements: counts, then the paragraphs' scores spread to their
  // ancestors, as Readability does.
  void Measure() {
    struct Frame {
      const GumboNode* node;
      Stats* stats;  // the node's: the map's elements stay where they are
      ComputedStyle style;
      bool inLink;
      bool code;  // inside pre or code
      unsigned next = 0;
      Counts run;  // the inline content since the last block child
    };
    std::size_t order = 0;
    std::vector<Frame> stack;
    Stats& bodyStats = stats_[body_];
    bodyStats.display = bodyStyle_.display;
    stack.push_back({body_, &bodyStats, bodyStyle_, false, false, 0, {}});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const GumboVector& children = f.node->v.element.children;
      if (f.next < children.length) {
        const auto* child = static_cast<const GumboNode*>(children.data[f.next++]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA) {
          if (f.style.visibility != Visibility::Visible) continue;
          Stats& s = *f.stats;
          double chars = 0, punct = 0;
          CountText(child->v.text.text, f.code, chars, punct);
          s.text += chars;
          s.punctuation += punct;
          if (f.inLink) s.linkText += chars;
          f.run.text += chars;
          f.run.punctuation += punct;
          if (f.inLink) f.run.linkText += chars;
        } else if (IsElement(child)) {
          const GumboTag tag = Tag(child);
          if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_NOSCRIPT ||
              tag == GUMBO_TAG_TEMPLATE) {
            continue;
          }
          const ComputedStyle& style = styles_.Compute(child, f.style);
          if (style.display == Display::None || style.skipsContents) continue;
          if (tag == GUMBO_TAG_BR) ++f.stats->lineBreaks;
          Stats& childStats = stats_[child];
          childStats.display = style.display;
          childStats.begin = childStats.end = ++order;
          if (IsBlockLevel(style.display)) {
            f.stats->blockChildren = true;
            ++f.stats->blockCount;
            ScoreRun(f.node, *f.stats, f.run);
          }
          const bool link = f.inLink || (tag == GUMBO_TAG_A && AttributeValue(child, "href"));
          childStats.unlikely = f.stats->unlikely || NamedCommentSection(child);
          // Prose in navigation, asides and footers is not the article's (a form may hold a
          // whole page).
          childStats.furniture =
              f.stats->furniture || (AlwaysBoilerplate(child) && tag != GUMBO_TAG_FORM);
          const bool code = f.code || tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_CODE;
          childStats.code = code;
          stack.push_back({child, &childStats, style, link, code, 0, {}});
        }
        continue;
      }
      const GumboNode* done = f.node;
      Stats& mine = *f.stats;
      mine.end = order;
      if (mine.blockChildren) ScoreRun(done, mine, f.run);
      Score(done, mine);
      stack.pop_back();
      if (!stack.empty()) {
        Stats& up = *stack.back().stats;
        if (mine.display == Display::Contents) {
          // Its children stand in its parent's box: holding blocks, it stands for a block
          // around them, else for a part of its parent's line.
          mine.display = mine.blockChildren ? Display::Block : Display::Inline;
          if (mine.blockChildren) {
            up.blockChildren = true;
            ++up.blockCount;
            ScoreRun(stack.back().node, up, stack.back().run);
          }
        }
        up.text += mine.text;
        up.linkText += mine.linkText;
        up.punctuation += mine.punctuation;
        up.prose += mine.prose;
        switch (Tag(done)) {
          case GUMBO_TAG_BLOCKQUOTE:
          case GUMBO_TAG_PRE:
          case GUMBO_TAG_TABLE:
          case GUMBO_TAG_CODE:
            mine.holdsListing = true;
            break;
          case GUMBO_TAG_BUTTON:
          case GUMBO_TAG_INPUT:
          case GUMBO_TAG_SELECT:
            mine.holdsButtons = true;
            break;
          default:
            break;
        }
        up.holdsListing = up.holdsListing || mine.holdsListing;
        up.holdsButtons = up.holdsButtons || mine.holdsButtons;
        if (IsHeading(done) && mine.text > 0 && mine.linkText * 2 >= mine.text) {
          ++mine.linkedHeadings;
        }
        up.linkedHeadings += mine.linkedHeadings;
        if (!IsBlockLevel(mine.display)) {
          up.lineBreaks += mine.lineBreaks;
          Counts& run = stack.back().run;
          run.text += mine.text;
          run.linkText += mine.linkText;
          run.punctuation += mine.punctuation;
        }
      }
    }
  }

  // A paragraph gives its score to its parent, half to the grandparent, a third beyond.
  void Score(const GumboNode* e, Stats& s) {
    const GumboTag tag = Tag(e);
    const bool paragraph = tag == GUMBO_TAG_P || tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TD ||
                           tag == GUMBO_TAG_BLOCKQUOTE ||
                           ((tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_SECTION) && !s.blockChildren);
    if (!paragraph || s.unlikely) return;
    // Prose set with <br>s in one block is paragraphs, and the block their container: a
    // novel's chapter in one division.
    const bool lines = tag != GUMBO_TAG_PRE && tag != GUMBO_TAG_BLOCKQUOTE && !s.blockChildren &&
                       s.lineBreaks >= kProseBlockBreaks;
    if (Credit(lines ? e : e->parent, s) && !s.furniture) {
      s.prose = std::max(s.prose, s.text);
    }
  }

  // Whether the block's whole text is a site's notice, a disclaimer over a copyright line: a
  // notice of one line goes with the lines of the text (WithoutSiteNotices).
  bool SiteNoticeBlock(const GumboNode* e, const Stats& s) {
    if (!chapterPage_) return false;
    // Bars of links are left out as links are; a notice is the site's own words.
    if (!IsBlockLevel(s.display) || s.text == 0 || s.text > kNoticeText || LinkDensity(s) > 0.5 ||
        (s.blockCount < 2 && s.lineBreaks == 0)) {
      return false;
    }
    // Of short blocks inside one another, the outermost is read (below the body, which may be
    // as short on a page of a few lines): each text is read once, however deep the tree.
    if (e == body_ || e->parent == nullptr) return false;
    if (e->parent != body_) {
      const auto up = stats_.find(e->parent);
      if (up != stats_.end() && up->second.text <= kNoticeText) return false;
    }
    // Asked of each element again as the text is rendered: read once.
    const auto [known, fresh] = notices_.try_emplace(e, false);
    if (fresh) {
      const SiteNotice notice = SiteNoticeOf(ShortText(e, kNoticeBytes));
      known->second = notice == SiteNotice::Anywhere ||
                      (notice == SiteNotice::AtTextEdge && AtContainerEdge(e));
    }
    return known->second;
  }

  // Whether a link of the page leads to the chapter before or after: a chapter's page that does
  // not name it.
  bool LinksToAnotherChapter() {
    bool found = false;
    stats_.ForEach([&](const StatsByNode::Entry& entry) {
      found = found ||
              (Tag(entry.first) == GUMBO_TAG_A && MovesToAnotherChapter(LinkText(entry.first)));
    });
    return found;
  }

  // A link's text where it is the link's only child, or its only child's: read without a copy,
  // as every link of a page may be asked. Empty otherwise.
  static std::string_view LinkText(const GumboNode* n) {
    for (int depth = 0; depth < 3 && IsElement(n) && n->v.element.children.length == 1; ++depth) {
      n = static_cast<const GumboNode*>(n->v.element.children.data[0]);
    }
    return n->type == GUMBO_NODE_TEXT ? std::string_view(n->v.text.text) : std::string_view();
  }

  // Text and inline content between the block children of an element is a paragraph of its
  // own (CSS's anonymous block box): prose set with <br>s beside a share bar or a photo.
  void ScoreRun(const GumboNode* e, Stats& stats, Counts& run) {
    if (!stats.unlikely && Credit(e, run) && !stats.furniture) {
      stats.prose += run.text;
    }
    run = Counts{};
  }

  // Gives a paragraph's score to the container and its ancestors; whether it was one.
  bool Credit(const GumboNode* container, const Counts& s) {
    if (s.text < 25) return false;
    // Links count for nothing: a list of headlines is no prose.
    const double own = (1 + s.punctuation + std::min(s.text / 100, 3.0)) * (1 - LinkDensity(s));
    const GumboNode* a = container;
    for (int level = 0; level < 3 && a != nullptr && IsElement(a); ++level, a = a->parent) {
      Stats& as = stats_[a];
      if (!as.candidate) {
        as.candidate = true;
        candidates_.push_back(a);
        as.score += TagWeight(a) + NameWeight(a);
      }
      as.score += own / (level == 0 ? 1 : level == 1 ? 2 : level * 3);
      if (a == body_) break;
    }
    return true;
  }

  const GumboNode* body_;
  StyleCache styles_;  // shared by the measure and the text: the cascade runs once
  StatsByNode stats_;
  std::unordered_map<const GumboNode*, bool> otherPages_;  // InsideOtherPages, as found
  std::unordered_map<const GumboNode*, bool> notices_;     // SiteNoticeBlock, as found
  std::vector<const GumboNode*> candidates_;
  std::vector<std::size_t> outboundHeadings_;  // places of the headings that link off the page
  bool outboundHeadingsFound_ = false;
  bool chapterPage_ = false;  // a novel's chapter, where the sites' notices are looked for
  ComputedStyle bodyStyle_;
  struct {
    std::string text;
    bool hasLink = false;
    BlockWords words = BlockWords::Article;
  } lastWords_;  // WordsOf's last block
};

}  // namespace

std::string MainContentText(const GumboNode* body, const StyleResolver& styles) {
  return Extractor(body, styles).Text();
}

namespace {

// The main content of a frameset is that of its frame with the most text: the others are its
// menus, banners and footers. Text is weighed in UTF-8 bytes, so that a CJK character counts
// as a few letters, as it does in the main content's own measures.
const LoadedPage& MainFramePage(const std::vector<LoadedPage>& shown) {
  const LoadedPage* main = &shown.front();
  std::size_t most = 0;
  for (const LoadedPage& page : shown) {
    const std::size_t size = RenderedText(page.document.Body(), page.styles).size();
    if (size > most) {
      most = size;
      main = &page;
    }
  }
  return *main;
}

}  // namespace

std::optional<std::string> ShownMainText(const std::vector<LoadedPage>& shown) {
  if (shown.empty()) return std::nullopt;
  const LoadedPage& main = shown.size() == 1 ? shown.front() : MainFramePage(shown);
  return MainContentText(main.document.Body(), main.styles);
}

std::optional<std::string> PageMainText(std::string_view bytes, const SheetFiles* files,
                                        bool scripting, EncodingName encoding) {
  return ShownMainText(
      ShownPages(LoadPage(bytes, files, scripting, encoding), files, scripting, encoding));
}

}  // namespace quorvel

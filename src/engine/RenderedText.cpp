// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/RenderedText.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Cascade.h"
#include "engine/Document.h"
#include "engine/Style.h"
#include "engine/StyleCache.h"
#include "engine/TextTransform.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

// The list of items of the rendered text collection steps: strings and required line break
// counts. Collapsible white space is processed here as CSS Text 3 does across inline
// boundaries: a run becomes one space, and none is kept at the start or end of a line.
class Collector {
 public:
  static constexpr std::string_view kZeroWidthSpace = "\u200B";

  // A required line break count (the standard's step for blocks and paragraphs).
  void RequireLineBreaks(int count) {
    items_.push_back(Item{{}, count});
    LineBoundary();
  }
  // A p element's two, at its start or end. One laid out inline does not break its line: white
  // space around it collapses as inside one line, and a space before it stays unless its line
  // ends there.
  void RequireParagraphBreaks(bool blockLevel) {
    if (blockLevel) {
      RequireLineBreaks(2);
      return;
    }
    if (pendingSpace_) {
      Append(" ");
      pendingSpace_ = false;
      spaceBeforeBreak_ = items_.size() - 1;
    }
    items_.push_back(Item{{}, 2});
    pendingBreak_ = afterZeroWidth_ = false;
  }

  // A forced line break or tab that the standard appends as a string.
  void AppendBreakString(std::string_view s) {
    Text().append(s);
    LineBoundary();
  }

  // The start or end of a box of its own (a table cell): white space does not cross it.
  void LineBoundary() {
    if (spaceBeforeBreak_) {
      std::string& text = items_[*spaceBeforeBreak_].text;
      if (!text.empty() && text.back() == ' ') text.pop_back();
      spaceBeforeBreak_.reset();
    }
    pendingSpace_ = false;
    pendingBreak_ = afterZeroWidth_ = false;
    lineStart_ = true;
    words_ = WordContext{};
  }

  // A wbr element: a zero-width break opportunity in its line.
  void ZeroWidthBreak() {
    if (!pendingSpace_) afterZeroWidth_ = true;
  }

  // An atomic inline (inline-block, replaced element) is content of its line: white space
  // before it stays, and its own text starts and ends lines of its own.
  void AtomicInlineStart() {
    FlushSpace();
    afterZeroWidth_ = false;
    spaceBeforeBreak_.reset();  // the box is content after it
    lineStart_ = true;
    outerWords_.push_back(words_);  // its words are its own
    words_ = WordContext{};
  }
  // An object (an image, a control, generated content) parts the words on each side of it; the
  // words after another atomic inline go on from those before it, as in Chromium.
  void AtomicInlineEnd(bool object) {
    pendingSpace_ = pendingBreak_ = afterZeroWidth_ = false;
    lineStart_ = false;
    if (!outerWords_.empty()) {
      words_ = outerWords_.back();
      outerWords_.pop_back();
    }
    if (object) words_.AddObject();
  }

  // A ::before or ::after box: one with content keeps the white space on each side apart, as
  // an atomic inline without text does; a block-level one ends the line.
  void GeneratedBox(quorvel::GeneratedBox box) {
    switch (box) {
      case GeneratedBox::None:
        break;
      case GeneratedBox::Content:
        AtomicInlineStart();
        AtomicInlineEnd(true);
        break;
      case GeneratedBox::ContentEndingInSpace:
        FlushSpace();
        lineStart_ = true;  // the white space after it collapses into its own
        break;
      case GeneratedBox::Block:
        LineBoundary();
        break;
    }
  }

  void AppendText(std::string_view text, const ComputedStyle& style) {
    transform_ = style.textTransform;
    turkic_ = style.turkic;
    switch (style.whiteSpace) {
      case WhiteSpace::Normal:
      case WhiteSpace::Nowrap:
        AppendCollapsed(text);
        break;
      case WhiteSpace::PreLine:
        // Segment breaks are kept, spaces and tabs around them collapse away.
        for (std::size_t start = 0;;) {
          const std::size_t nl = text.find('\n', start);
          AppendCollapsed(text.substr(start, nl - start));
          if (nl == std::string_view::npos) break;
          AppendBreakString("\n");
          start = nl + 1;
        }
        break;
      case WhiteSpace::Pre:
      case WhiteSpace::PreWrap:
      case WhiteSpace::BreakSpaces:
        if (text.empty()) return;
        FlushSpace();
        Append(text);
        afterZeroWidth_ = text.ends_with(kZeroWidthSpace);
        lineStart_ = text.back() == '\n';
        break;
    }
  }

  // Steps 3 and 4 of the innerText getter: drop leading and trailing required line breaks,
  // replace each run of them by as many newlines as its largest count, and join.
  std::string Result() const {
    std::size_t first = 0, last = items_.size();
    const auto isBreak = [](const Item& item) { return item.breaks > 0 || item.text.empty(); };
    while (first < last && isBreak(items_[first])) ++first;
    while (last > first && isBreak(items_[last - 1])) --last;
    std::string out;
    int pendingBreaks = 0;
    for (std::size_t i = first; i < last; ++i) {
      const Item& item = items_[i];
      if (item.breaks > 0) {
        pendingBreaks = std::max(pendingBreaks, item.breaks);
        continue;
      }
      if (item.text.empty()) continue;
      out.append(static_cast<std::size_t>(pendingBreaks), '\n');
      pendingBreaks = 0;
      out += item.text;
    }
    return out;
  }

 private:
  struct Item {
    std::string text;
    int breaks = 0;
  };

  std::string& Text() {
    if (items_.empty() || items_.back().breaks > 0) items_.push_back(Item{});
    return items_.back().text;
  }

  void FlushSpace() {
    if (pendingSpace_) Append(" ");
    pendingSpace_ = pendingBreak_ = false;
  }

  void Append(std::string_view text) {
    spaceBeforeBreak_.reset();  // content after it keeps it
    afterZeroWidth_ = false;
    if (transform_ == TextTransform::None) {
      Text().append(text);
      words_.Add(text);
    } else {
      Text() += ApplyTextTransform(text, transform_, turkic_, words_);
    }
  }

  // CSS Text 3, segment break transformation, as Chromium applies it: white space holding a
  // segment break is removed after a wbr element or a zero width space, or before the latter.
  void AppendCollapsed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (IsAsciiWhitespace(text[i])) {
        if (!lineStart_ && !spaceBeforeBreak_) {
          pendingSpace_ = true;
          if (text[i] == '\n') pendingBreak_ = true;
        }
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && !IsAsciiWhitespace(text[j])) ++j;
      const std::string_view word = text.substr(i, j - i);
      if (pendingBreak_ && (afterZeroWidth_ || word.starts_with(kZeroWidthSpace))) {
        pendingSpace_ = pendingBreak_ = false;
      }
      FlushSpace();
      Append(word);
      afterZeroWidth_ = word.ends_with(kZeroWidthSpace);
      lineStart_ = false;
      i = j;
    }
  }

  std::vector<Item> items_;
  bool pendingSpace_ = false;
  bool pendingBreak_ = false;    // the pending space holds a segment break
  bool afterZeroWidth_ = false;  // nothing but white space since a wbr or a zero width space
  std::vector<WordContext> outerWords_;  // the lines around the atomic inlines entered
  // The item that ends in a space put before an in-line break, while nothing has followed it.
  std::optional<std::size_t> spaceBeforeBreak_;
  bool lineStart_ = true;
  TextTransform transform_ = TextTransform::None;
  bool turkic_ = false;
  WordContext words_;  // the end of the line so far, where capitalize finds words
};

const GumboVector& Children(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

bool IsElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool IsWhitespaceOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsAsciiWhitespace);
}

// Boxes that hold no text of their own: white space between their children is not rendered.
bool DropsWhitespaceChildren(Display display) {
  return IsTableBox(display) || display == Display::TableColumnGroup ||
         display == Display::TableColumn;
}

// Replaced content in its line, whose box is an object there: an image, a control, an svg.
bool IsObject(const GumboNode* element) {
  return IsReplaced(element) || IsOutermostSvg(element);
}

// Replaced and embedded elements render no text of their children; a select renders its
// options.
bool RendersNoChildren(const GumboNode* element) {
  return IsReplaced(element) && element->v.element.tag != GUMBO_TAG_SELECT;
}

using SkipNode = std::function<bool(const GumboNode*)>;

// The nodes in one box's list of children, in order: an element with display: contents gives
// its children in its place. Comments and white space come too; skipped nodes do not.
class BoxChildren {
 public:
  // The children of element, whose style is style.
  BoxChildren(StyleCache& styles, const GumboNode* element, const ComputedStyle& style,
              const SkipNode& skip)
      : styles_(styles), skip_(skip) {
    levels_.push_back(Level{element, &style, 0});
  }
  // The nodes after node, whose parent's style is parentStyle: past the last child of a parent
  // with display: contents, the nodes after that parent.
  static BoxChildren After(StyleCache& styles, const GumboNode* node,
                           const ComputedStyle& parentStyle, const SkipNode& skip) {
    BoxChildren after(styles, node->parent, parentStyle, skip);
    after.levels_.back().next = static_cast<unsigned>(node->index_within_parent + 1);
    after.climbs_ = true;
    return after;
  }

  // The next node, with its style (null for a node that is not an element); null at the end.
  const GumboNode* Next(const ComputedStyle*& style) {
    while (!levels_.empty()) {
      Level& level = levels_.back();
      const GumboVector& children = Children(level.parent);
      if (level.next >= children.length) {
        if (levels_.size() == 1 && climbs_ && level.style->display == Display::Contents &&
            level.parent->parent != nullptr) {
          // Out of the parent, which has no box of its own, to the nodes after it.
          const ComputedStyle* up = styles_.Find(level.parent->parent);
          if (up == nullptr) return nullptr;
          level = Level{level.parent->parent, up,
                        static_cast<unsigned>(level.parent->index_within_parent + 1)};
          continue;
        }
        levels_.pop_back();
        continue;
      }
      const auto* child = static_cast<const GumboNode*>(children.data[level.next++]);
      if (skip_ && skip_(child)) continue;
      if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE) {
        style = nullptr;
        return child;
      }
      style = &styles_.Compute(child, *level.style);
      if (style->display == Display::Contents) {
        levels_.push_back(Level{child, style, 0});
        continue;
      }
      return child;
    }
    return nullptr;
  }

 private:
  struct Level {
    const GumboNode* parent;
    const ComputedStyle* style;
    unsigned next;
  };
  StyleCache& styles_;
  const SkipNode& skip_;
  std::vector<Level> levels_;
  bool climbs_ = false;
};

// Whether a table part (a cell or a row) is followed by another of the wanted display in the same
// row or table. Inside a table's own box every later one counts, other boxes being wrapped in
// anonymous parts of it; elsewhere the parts are a run that an anonymous table wraps (CSS 2.1,
// "Anonymous table objects"), which any other box or text ends.
bool HasLaterSibling(StyleCache& styles, const GumboNode* node, Display wanted,
                     const ComputedStyle& parentStyle, const SkipNode& skip) {
  const bool inTableBox = IsTableBox(parentStyle.childrenIn);
  // Text or another box after a cell in a row stands in an anonymous cell of its own.
  const bool anonymousCells =
      wanted == Display::TableCell && parentStyle.childrenIn == Display::TableRow;
  BoxChildren after = BoxChildren::After(styles, node, parentStyle, skip);
  const ComputedStyle* style = nullptr;
  for (const GumboNode* sibling = after.Next(style); sibling != nullptr;
       sibling = after.Next(style)) {
    if (style == nullptr) {
      const bool text = sibling->type == GUMBO_NODE_TEXT || sibling->type == GUMBO_NODE_CDATA;
      if (text && anonymousCells) return true;
      if (text && !inTableBox) return false;
      continue;  // white space, comments
    }
    if (style->display == wanted) return true;
    if (anonymousCells && style->display != Display::None && !IsTablePart(style->display)) {
      return true;
    }
    if (!inTableBox && style->display != Display::None && !IsTablePart(style->display)) {
      return false;
    }
  }
  return false;
}

// The element's nearest ancestor with a box, and its style; nothing when none was styled.
const GumboNode* BoxParent(StyleCache& styles, const GumboNode* node, const ComputedStyle*& style) {
  for (const GumboNode* p = node->parent; p != nullptr && IsElement(p); p = p->parent) {
    style = styles.Find(p);
    if (style == nullptr) return nullptr;
    if (style->display != Display::Contents) return p;
  }
  return nullptr;
}

// Whether a row group comes among the nodes of after that holds a row.
bool RowGroupWithRowFollows(StyleCache& styles, BoxChildren after, const SkipNode& skip) {
  const ComputedStyle* style = nullptr;
  for (const GumboNode* next = after.Next(style); next != nullptr; next = after.Next(style)) {
    if (style == nullptr || style->display != Display::TableRowGroup) continue;
    BoxChildren rows(styles, next, *style, skip);
    const ComputedStyle* rowStyle = nullptr;
    for (const GumboNode* r = rows.Next(rowStyle); r != nullptr; r = rows.Next(rowStyle)) {
      if (rowStyle != nullptr && rowStyle->display == Display::TableRow) return true;
    }
  }
  return false;
}

// Whether a table row is followed by another row of the same table, in a later row group
// too. parentStyle is the style of the row's parent.
bool HasLaterRow(StyleCache& styles, const GumboNode* row, const ComputedStyle& parentStyle,
                 const SkipNode& skip) {
  if (HasLaterSibling(styles, row, Display::TableRow, parentStyle, skip)) return true;
  if (parentStyle.childrenIn == Display::Table || parentStyle.childrenIn == Display::InlineTable) {
    return RowGroupWithRowFollows(styles, BoxChildren::After(styles, row, parentStyle, skip), skip);
  }
  const ComputedStyle* groupStyle = nullptr;
  const GumboNode* group = BoxParent(styles, row, groupStyle);
  if (group == nullptr || groupStyle->display != Display::TableRowGroup) return false;
  const ComputedStyle* tableStyle = styles.Find(group->parent);
  return tableStyle != nullptr &&
         RowGroupWithRowFollows(styles, BoxChildren::After(styles, group, *tableStyle, skip), skip);
}

// Which children of an element have boxes of their own.
enum class ChildBoxes {
  All,
  OptionsAndGroups,  // a select's: its option and optgroup elements only
  Options,           // an optgroup's in a select: its option elements only
  FirstSummary,      // a closed details element's: its first summary only
  FirstElement,      // an SVG switch's: the first of its elements, the one it renders
};

struct Frame {
  const GumboNode* node;
  ComputedStyle style;
  bool atomicInline = false;
  ChildBoxes children = ChildBoxes::All;
  bool svgText = false;       // inside an SVG text content element
  bool svgHidden = false;     // inside an SVG element that is never rendered
  bool oneChildSeen = false;  // the one child of FirstSummary or FirstElement has been seen
  unsigned next = 0;          // index of the next child to visit
};

bool IsHtml(const GumboNode* element, GumboTag tag) {
  return element->v.element.tag == tag && element->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool IsNamed(const GumboNode* element, std::initializer_list<std::string_view> names) {
  const std::string_view name = TagName(element);
  for (std::string_view n : names) {
    if (SameTextAscii(name, n)) return true;
  }
  return false;
}

// Whether a child element has a box under its parent's rules for children.
bool HasBox(Frame& parent, const GumboNode* child) {
  switch (parent.children) {
    case ChildBoxes::All:
      return true;
    case ChildBoxes::OptionsAndGroups:
      return IsHtml(child, GUMBO_TAG_OPTION) || IsHtml(child, GUMBO_TAG_OPTGROUP);
    case ChildBoxes::Options:
      return IsHtml(child, GUMBO_TAG_OPTION);
    case ChildBoxes::FirstSummary:
      if (parent.oneChildSeen || !IsHtml(child, GUMBO_TAG_SUMMARY)) return false;
      parent.oneChildSeen = true;
      return true;
    case ChildBoxes::FirstElement:
      if (parent.oneChildSeen) return false;
      parent.oneChildSeen = true;
      return true;
  }
  return true;
}

// Whether a text child is rendered: only in a visible box that renders text at all.
bool RendersText(const Frame& parent) {
  if (parent.style.visibility != Visibility::Visible) return false;
  if (parent.children != ChildBoxes::All) return false;
  if (parent.node->v.element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    return parent.svgText && !parent.svgHidden;
  }
  return true;
}

// The frame for a child element entered from parent.
Frame ChildFrame(const Frame& parent, const GumboNode* child, const ComputedStyle& style) {
  Frame frame{child, style};
  frame.atomicInline =
      IsAtomicInline(style.display) ||
      (style.display == Display::Inline && (RendersNoChildren(child) || IsOutermostSvg(child)));
  if (IsHtml(child, GUMBO_TAG_SELECT)) {
    frame.children = ChildBoxes::OptionsAndGroups;
  } else if (IsHtml(child, GUMBO_TAG_OPTGROUP) && parent.children == ChildBoxes::OptionsAndGroups) {
    frame.children = ChildBoxes::Options;
  } else if (IsHtml(child, GUMBO_TAG_DETAILS) && !AttributeValue(child, "open")) {
    frame.children = ChildBoxes::FirstSummary;
  } else if (child->v.element.tag_namespace == GUMBO_NAMESPACE_SVG && IsNamed(child, {"switch"})) {
    frame.children = ChildBoxes::FirstElement;
  }
  if (child->v.element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    frame.svgText = parent.svgText || IsNamed(child, {"text"});
    // SVG 2's never-rendered elements, and those that hold no drawing. Chromium gives the text
    // of definitions, symbols, clip paths, masks, patterns and markers all the same; the
    // innerText tests of web-platform-tests expect none, as here.
    frame.svgHidden =
        parent.svgHidden || IsNamed(child, {"defs", "symbol", "clipPath", "mask", "pattern",
                                            "marker", "linearGradient", "radialGradient", "filter",
                                            "metadata", "title", "desc", "style", "script"});
  }
  return frame;
}

// Whether child, entered from parent, is an SVG text element of its own (not one inside another):
// browsers lay its text out as a block, in lines of its own.
bool StartsSvgText(const Frame& parent, const Frame& child) {
  return child.svgText && !child.svgHidden && !parent.svgText;
}

// The DOM's "descendant text content": every text node's data, as it stands.
std::string DescendantTextContent(const GumboNode* element) {
  std::string text;
  std::vector<const GumboNode*> stack{element};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
      text += node->v.text.text;
    } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
      const GumboVector& children = node->v.element.children;
      for (unsigned i = children.length; i-- > 0;) {
        stack.push_back(static_cast<const GumboNode*>(children.data[i]));
      }
    }
  }
  return text;
}

// The element's style, with what it inherits from its ancestors; nothing when it or an
// ancestor is not rendered. skipped tells whether it or an ancestor skips its contents.
std::optional<ComputedStyle> StyleInTree(StyleCache& styles, const GumboNode* element,
                                         bool& skipped) {
  std::vector<const GumboNode*> chain;
  for (const GumboNode* n = element; n != nullptr && IsElement(n); n = n->parent) {
    chain.push_back(n);
  }
  ComputedStyle style;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    style = styles.Compute(*it, style);
    if (style.display == Display::None) return std::nullopt;
    skipped = skipped || style.skipsContents;
  }
  return style;
}

}  // namespace

std::string RenderedText(const GumboNode* element) {
  return RenderedText(element, StyleResolver());
}

std::string RenderedText(const GumboNode* element, const StyleResolver& resolver) {
  return RenderedText(element, resolver, {});
}

std::string RenderedText(const GumboNode* element, const StyleResolver& resolver,
                         const std::function<bool(const GumboNode*)>& skip) {
  StyleCache cache(resolver);
  return RenderedText(element, cache, skip);
}

std::string RenderedText(const GumboNode* element, StyleCache& cache,
                         const std::function<bool(const GumboNode*)>& skip) {
  // If the element is not being rendered, its descendant text content.
  bool skipped = false;
  const std::optional<ComputedStyle> rootStyle = StyleInTree(cache, element, skipped);
  if (!rootStyle) return DescendantTextContent(element);
  // Its own contents or an ancestor's are skipped: rendered, with nothing in it.
  if (skipped) return {};
  Collector collector;
  // HTML standard, rendered text collection steps, walked without recursion: a frame per open
  // element, its opening steps on entry and its closing steps when its children are done.
  std::vector<Frame> stack;
  stack.push_back(ChildFrame(Frame{element, *rootStyle}, element, *rootStyle));
  collector.GeneratedBox(rootStyle->before);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const GumboVector& children = Children(frame.node);
    if (frame.next < children.length && !RendersNoChildren(frame.node)) {
      const auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
      if (skip && skip(child)) continue;
      switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: {
          // An invisible box renders none of its own text.
          if (!RendersText(frame)) break;
          const std::string_view text = child->v.text.text;
          if (DropsWhitespaceChildren(frame.style.childrenIn) && IsWhitespaceOnly(text)) break;
          collector.AppendText(text, frame.style);
          break;
        }
        case GUMBO_NODE_ELEMENT: {
          if (!HasBox(frame, child)) break;
          ComputedStyle style = cache.Compute(child, frame.style);
          if (frame.children == ChildBoxes::OptionsAndGroups ||
              frame.children == ChildBoxes::Options) {
            // A select lists every option and group in lines of their own, in Chromium
            // whatever their display and visibility say.
            style.display = Display::Block;
            style.childrenIn = Display::Block;
            style.visibility = frame.style.visibility;
            style.skipsContents = false;
          }
          if (style.display == Display::None) break;
          const bool visible = style.visibility == Visibility::Visible;
          // A br element gives a newline.
          if (IsHtml(child, GUMBO_TAG_BR)) {
            if (visible) collector.AppendBreakString("\n");
            break;
          }
          if (IsHtml(child, GUMBO_TAG_WBR) && style.display == Display::Inline) {
            collector.ZeroWidthBreak();
            break;
          }
          // A box whose contents are skipped gives no text and no line breaks: an inline one
          // stands in its line as an empty image would, a block parts the white space around it.
          if (style.skipsContents) {
            // Out of the flow, it is not even that.
            if (style.outOfFlow) break;
            if (IsAtomicInline(style.display) || style.display == Display::Inline) {
              collector.AtomicInlineStart();
              collector.AtomicInlineEnd(true);
            } else {
              collector.LineBoundary();
            }
            break;
          }
          // A p element is surrounded by two required line breaks, other block-level boxes
          // and table captions by one; an invisible box adds none. A p laid out as a table's
          // cell or row is one, as in Chromium: tabs and newlines part them instead.
          const bool tablePart =
              style.display == Display::TableCell || style.display == Display::TableRow;
          const bool paragraph = IsHtml(child, GUMBO_TAG_P) && style.display != Display::Contents;
          if (visible && paragraph && !tablePart) {
            collector.RequireParagraphBreaks(IsBlockLevel(style.display));
          } else if (visible &&
                     (IsBlockLevel(style.display) || style.display == Display::TableCaption)) {
            collector.RequireLineBreaks(1);
          } else if (style.display == Display::TableCell || IsBlockLevel(style.display)) {
            collector.LineBoundary();
          }
          Frame next = ChildFrame(frame, child, style);
          if (visible && StartsSvgText(frame, next)) collector.RequireLineBreaks(1);
          if (next.atomicInline) collector.AtomicInlineStart();
          collector.GeneratedBox(style.before);
          stack.push_back(next);
          break;
        }
        default:  // comments, templates' contents, the document type
          break;
      }
      continue;
    }
    // The element's children are done: its closing steps.
    collector.GeneratedBox(frame.style.after);
    const Frame done = frame;
    stack.pop_back();
    if (stack.empty()) break;
    const ComputedStyle& parentStyle = stack.back().style;
    const bool visible = done.style.visibility == Visibility::Visible;
    if (done.style.display == Display::TableCell) {
      // A cell that is not the last of its row is followed by a tab.
      collector.LineBoundary();
      if (visible && HasLaterSibling(cache, done.node, Display::TableCell, parentStyle, skip)) {
        collector.AppendBreakString("\t");
      }
    } else if (done.style.display == Display::TableRow) {
      // A row that is not the last of its table is followed by a newline.
      if (visible && HasLaterRow(cache, done.node, parentStyle, skip)) {
        collector.AppendBreakString("\n");
      }
    } else if (visible && IsHtml(done.node, GUMBO_TAG_P) &&
               done.style.display != Display::Contents) {
      collector.RequireParagraphBreaks(IsBlockLevel(done.style.display));
      if (done.atomicInline) collector.AtomicInlineEnd(IsObject(done.node));
    } else if (visible &&
               (IsBlockLevel(done.style.display) || done.style.display == Display::TableCaption)) {
      collector.RequireLineBreaks(1);
    } else if (IsBlockLevel(done.style.display)) {
      collector.LineBoundary();
    } else if (done.atomicInline) {
      collector.AtomicInlineEnd(IsObject(done.node));
    } else if (visible && StartsSvgText(stack.back(), done)) {
      collector.RequireLineBreaks(1);
    }
  }
  return collector.Result();
}

}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Style.h"

#include "engine/Document.h"
#include "engine/css/Parser.h"
#include "engine/css/Tokenizer.h"
#include "platform/Ascii.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel {
namespace {

// An input counts only when its type attribute is present and spelled hidden in any ASCII case; an
// input with no type attribute, or type="text", does not. Both callers reach this only for
// HTML-namespace elements.
bool IsHiddenInput(const GumboNode* element) {
  if (element->v.element.tag != GUMBO_TAG_INPUT) return false;
  const std::optional<std::string_view> type = AttributeValue(element, "type");
  return type && SameTextAscii(*type, "hidden");
}

// HTML standard, "Rendering": the user agent style sheet's display values.
Display DefaultDisplay(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  // This branch comes before the hidden-attribute check, so hidden never hides MathML. For
  // example, <math display="BLOCK"> gives Block, while <math display="inline"> and an <mi> inside
  // a block formula give Inline.
  if (e.tag_namespace == GUMBO_NAMESPACE_MATHML) {
    // A formula shown apart: a block, as Chromium 102's style sheet for MathML has it; within
    // formulas its tokens stay in one line, where MathML Core would give each a box.
    const std::optional<std::string_view> display = AttributeValue(element, "display");
    return SameTextAscii(TagName(element), "math") && display && SameTextAscii(*display, "block")
               ? Display::Block
               : Display::Inline;
  }
  // SVG and any other foreign namespace are inline here, ahead of the hidden check. An outermost
  // svg gets its own box from the replaced-content rules elsewhere, not from this display.
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return Display::Inline;
  // Only the presence of the attribute counts, so hidden="" or hidden="false" still gives None. It
  // comes before the tag switch, so it also wins over a dialog's open attribute and over a table's
  // display.
  if (AttributeValue(element, "hidden")) return Display::None;
  switch (e.tag) {
    // Tags that the parser reports as unknown are matched by name. A dialog is a block only while
    // it carries an open attribute, a search element is a block, and every other unknown element
    // is inline.
    case GUMBO_TAG_UNKNOWN: {
      const std::string_view name = TagName(element);
      if (SameTextAscii(name, "dialog")) {
        return AttributeValue(element, "open") ? Display::Block : Display::None;
      }
      return SameTextAscii(name, "search") ? Display::Block : Display::Inline;
    }
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_DATALIST:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_TITLE:
      return Display::None;
    case GUMBO_TAG_INPUT:
      // For example, <input type=Hidden> gives None, and any other input, including one with no
      // type, is an inline box of its own.
      return IsHiddenInput(element) ? Display::None : Display::InlineBlock;
    // Form controls and the marquee are boxes in their line, as browsers style them.
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_METER:
    case GUMBO_TAG_PROGRESS:
    case GUMBO_TAG_MARQUEE:
      return Display::InlineBlock;
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_FRAME:
      // Every element in this list gives the same Block, whatever its other rendering. The frame
      // and frameset tags land here too; later, in FinishStyle, display: contents on them still
      // computes to none.
      return Display::Block;
    case GUMBO_TAG_LI:
      return Display::ListItem;
    case GUMBO_TAG_TABLE:
      return Display::Table;
    case GUMBO_TAG_CAPTION:
      return Display::TableCaption;
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
      // The header and footer groups have no values of their own. Every row group maps to
      // TableRowGroup, just as ParseDisplay maps table-header-group and table-footer-group.
      return Display::TableRowGroup;
    case GUMBO_TAG_COLGROUP:
      return Display::TableColumnGroup;
    case GUMBO_TAG_COL:
      return Display::TableColumn;
    case GUMBO_TAG_TR:
      return Display::TableRow;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      return Display::TableCell;
    default:
      // Each HTML element not listed is inline, span and img among them. An img gets its own box
      // later through IsReplaced, not through this display.
      return Display::Inline;
  }
}

// Elements outside the HTML namespace keep the parent's value unchanged. For td and th, only the
// presence of nowrap counts, so a <td nowrap> inside a pre gives Nowrap, while a plain <td> there
// inherits Pre.
WhiteSpace DefaultWhiteSpace(const GumboNode* element, WhiteSpace inherited) {
  const GumboElement& e = element->v.element;
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return inherited;
  switch (e.tag) {
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
      return WhiteSpace::Pre;
    case GUMBO_TAG_TEXTAREA:
      return WhiteSpace::PreWrap;
    case GUMBO_TAG_NOBR:
      return WhiteSpace::Nowrap;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      return AttributeValue(element, "nowrap") ? WhiteSpace::Nowrap : inherited;
    default:
      return inherited;
  }
}

// The value that v names in a table of keywords, ASCII case ignored.
template <typename T, std::size_t N>
std::optional<T> Keyword(std::string_view v, const std::pair<std::string_view, T> (&values)[N]) {
  // The scan is linear in table order, and the first match wins. Comparison ignores ASCII case, so
  // "Inline-Block" finds InlineBlock. When nothing matches, the result is nullopt, and
  // ApplyDeclaration then leaves the property as it was.
  for (const auto& [name, value] : values) {
    if (SameTextAscii(v, name)) return value;
  }
  return std::nullopt;
}

// The table takes single keywords only; two-keyword forms go to ParseDisplayPair. Several keywords
// collapse onto the same value: flow-root gives Block, and the header and footer groups give
// TableRowGroup.
std::optional<Display> ParseDisplay(std::string_view v) {
  static constexpr std::pair<std::string_view, Display> kValues[] = {
      {"none", Display::None},
      {"inline", Display::Inline},
      {"block", Display::Block},
      {"list-item", Display::ListItem},
      {"inline-block", Display::InlineBlock},
      {"table", Display::Table},
      {"table-caption", Display::TableCaption},
      {"table-row-group", Display::TableRowGroup},
      {"table-header-group", Display::TableRowGroup},
      {"table-footer-group", Display::TableRowGroup},
      {"table-column-group", Display::TableColumnGroup},
      {"table-column", Display::TableColumn},
      {"table-row", Display::TableRow},
      {"table-cell", Display::TableCell},
      {"flex", Display::Flex},
      {"grid", Display::Grid},
      {"flow-root", Display::Block},
      {"inline-flex", Display::InlineFlex},
      {"inline-grid", Display::InlineGrid},
      {"inline-table", Display::InlineTable},
      {"contents", Display::Contents},
      // The prefixed forms Blink still takes. Its old flexible box lays its children out
      // where they stand, not blockified as a flex container's items are.
      {"-webkit-box", Display::Block},
      {"-webkit-inline-box", Display::InlineBlock},
      {"-webkit-flex", Display::Flex},
      {"-webkit-inline-flex", Display::InlineFlex},
  };
  return Keyword(v, kValues);
}

// Single keywords only. A value of two or more keywords matches no entry, so the declaration
// leaves white-space unchanged.
std::optional<WhiteSpace> ParseWhiteSpace(std::string_view v) {
  static constexpr std::pair<std::string_view, WhiteSpace> kValues[] = {
      {"normal", WhiteSpace::Normal},    {"nowrap", WhiteSpace::Nowrap},
      {"pre", WhiteSpace::Pre},          {"pre-wrap", WhiteSpace::PreWrap},
      {"pre-line", WhiteSpace::PreLine}, {"break-spaces", WhiteSpace::BreakSpaces},
  };
  return Keyword(v, kValues);
}

// The display of a two-keyword value ("inline flow-root", "block flex", ...).
std::optional<Display> ParseDisplayPair(std::string_view v) {
  // This is the index of the first CSS whitespace character. When the value has none, it is a
  // single keyword, which this function does not take. For example, "inline flex" gives space = 6,
  // outer "inline" and inner "flex", which yields InlineFlex.
  const std::size_t space =
      static_cast<std::size_t>(std::find_if(v.begin(), v.end(), css::IsCssWhitespace) - v.begin());
  if (space == v.size()) return std::nullopt;
  const std::string_view outer = v.substr(0, space);
  // The rest still starts with the separator, and it may hold several spaces, so it is trimmed.
  // Because only the first separator splits the value, "inline flow list-item" leaves an inner
  // part that matches nothing, and the result is nullopt.
  const std::string_view inner = TrimAsciiWhitespace(v.substr(space));
  const bool inlineOuter = SameTextAscii(outer, "inline");
  // The outer keyword must come first: "flex block" gives nullopt rather than Flex.
  if (!inlineOuter && !SameTextAscii(outer, "block")) return std::nullopt;
  if (SameTextAscii(inner, "flow")) return inlineOuter ? Display::Inline : Display::Block;
  if (SameTextAscii(inner, "flow-root")) return inlineOuter ? Display::InlineBlock : Display::Block;
  if (SameTextAscii(inner, "flex")) return inlineOuter ? Display::InlineFlex : Display::Flex;
  if (SameTextAscii(inner, "grid")) return inlineOuter ? Display::InlineGrid : Display::Grid;
  if (SameTextAscii(inner, "table")) return inlineOuter ? Display::InlineTable : Display::Table;
  return std::nullopt;
}

// CSS Display 3, "blockification": the block-level equivalent of a display.
Display Blockified(Display display) {
  // The table parts lose their table role and become plain blocks; for example, a floated td is a
  // Block. The inline-level displays map to their block-level twins. None, Contents and the
  // displays that are already block-level fall through to default and come back unchanged.
  switch (display) {
    case Display::Inline:
    case Display::InlineBlock:
    case Display::TableRowGroup:
    case Display::TableColumnGroup:
    case Display::TableColumn:
    case Display::TableRow:
    case Display::TableCell:
    case Display::TableCaption:
      return Display::Block;
    case Display::InlineFlex:
      return Display::Flex;
    case Display::InlineGrid:
      return Display::Grid;
    case Display::InlineTable:
      return Display::Table;
    default:
      return display;
  }
}

bool IsTurkic(std::string_view lang) {
  // This takes the primary subtag, the part before the first '-'. When there is no '-', find
  // returns npos and the whole tag is kept. So "tr-TR", "AZ" and "az-Latn" count, but "tur" and an
  // empty lang do not.
  const std::string_view primary = lang.substr(0, lang.find('-'));
  return SameTextAscii(primary, "tr") || SameTextAscii(primary, "az");
}

}  // namespace

// Only white-space, visibility, text-transform and the Turkic flag come from the parent. Display
// comes from the element alone, and the other fields start at their struct defaults, which include
// not hidden and in flow.
ComputedStyle DefaultStyle(const GumboNode* element, const ComputedStyle& parent) {
  ComputedStyle style;
  style.display = DefaultDisplay(element);
  style.whiteSpace = DefaultWhiteSpace(element, parent.whiteSpace);
  style.visibility = parent.visibility;
  style.textTransform = parent.textTransform;
  style.turkic = parent.turkic;
  // A lang attribute on the element overrides what the parent passed down, in either direction. So
  // lang="en" inside a Turkish block turns turkic off again.
  if (const std::optional<std::string_view> lang = AttributeValue(element, "lang")) {
    style.turkic = IsTurkic(*lang);
  }
  return style;
}

void ApplyDeclaration(std::string_view name, std::string_view value, const ComputedStyle& parent,
                      const ComputedStyle& defaults, ComputedStyle& style, Placement& placement) {
  // The struct's member initializers stand for each property's initial value, such as display
  // inline and white-space normal.
  const ComputedStyle initial;
  // The CSS-wide keywords: which style a value comes from instead.
  const ComputedStyle* from = nullptr;
  // Among the properties handled below, only these three inherit. So unset takes the parent's
  // value for them, while display: unset gives the initial Inline.
  bool inherited = name == "white-space" || name == "visibility" || name == "text-transform";
  if (SameTextAscii(value, "inherit")) {
    from = &parent;
  } else if (SameTextAscii(value, "initial")) {
    from = &initial;
  } else if (SameTextAscii(value, "unset")) {
    from = inherited ? &parent : &initial;
  } else if (SameTextAscii(value, "revert") || SameTextAscii(value, "revert-layer")) {
    // Both revert keywords go back to the defaults style the caller passes in, which it obtains
    // from DefaultStyle in the header's description, not to an earlier author rule.
    from = &defaults;
  }
  // Each branch follows the same order: a CSS-wide keyword first, then a parsed value, and
  // otherwise no change. An invalid value therefore keeps whatever an earlier declaration set, so
  // callers must apply declarations in cascade order.
  if (name == "display") {
    if (from) {
      style.display = from->display;
    } else if (std::optional<Display> d = ParseDisplay(value)) {
      style.display = *d;
    } else if (std::optional<Display> pair = ParseDisplayPair(value)) {
      style.display = *pair;
    }
  } else if (name == "white-space") {
    if (from) {
      style.whiteSpace = from->whiteSpace;
    } else if (std::optional<WhiteSpace> ws = ParseWhiteSpace(value)) {
      style.whiteSpace = *ws;
    }
  } else if (name == "visibility") {
    static constexpr std::pair<std::string_view, Visibility> kValues[] = {
        {"visible", Visibility::Visible},
        {"hidden", Visibility::Hidden},
        {"collapse", Visibility::Collapse}};
    if (from) {
      style.visibility = from->visibility;
    } else if (auto v = Keyword(value, kValues)) {
      style.visibility = *v;
    }
  } else if (name == "text-transform") {
    static constexpr std::pair<std::string_view, TextTransform> kValues[] = {
        {"none", TextTransform::None},
        {"uppercase", TextTransform::Uppercase},
        {"lowercase", TextTransform::Lowercase},
        {"capitalize", TextTransform::Capitalize},
        {"full-width", TextTransform::FullWidth}};
    if (from) {
      style.textTransform = from->textTransform;
    } else if (auto v = Keyword(value, kValues)) {
      style.textTransform = *v;
    }
  } else if (name == "float") {
    // Every CSS-wide keyword, inherit included, clears the float here, because Placement keeps no
    // parent or default to copy from. A value such as "center" leaves the float as it was.
    if (from || SameTextAscii(value, "none")) {
      placement.floated = false;
    } else if (SameTextAscii(value, "left") || SameTextAscii(value, "right") ||
               SameTextAscii(value, "inline-start") || SameTextAscii(value, "inline-end")) {
      placement.floated = true;
    }
  } else if (name == "content-visibility") {
    if (from) {
      style.contentHidden = from->contentHidden;
    } else if (SameTextAscii(value, "hidden")) {
      style.contentHidden = true;
    } else if (SameTextAscii(value, "visible") || SameTextAscii(value, "auto")) {
      style.contentHidden = false;
    }
  } else if (name == "position") {
    // Every CSS-wide keyword puts the box back in flow. Absolute and fixed take it out of flow,
    // and static, relative and sticky put it back. Any other value changes nothing.
    if (from) {
      placement.outOfFlow = false;
    } else if (SameTextAscii(value, "absolute") || SameTextAscii(value, "fixed")) {
      placement.outOfFlow = true;
    } else if (SameTextAscii(value, "static") || SameTextAscii(value, "relative") ||
               SameTextAscii(value, "sticky")) {
      placement.outOfFlow = false;
    }
  }
}

// Only an img, object, embed, iframe or table, or an input whose type is image, can float by its
// align attribute. Left and right are read in any ASCII case; align="center" or a missing align
// leaves the element unfloated.
Placement Placement::Default(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  Placement placement;
  // Non-HTML elements get the default placement: not floated and in flow.
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return placement;
  bool aligns = false;
  switch (e.tag) {
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_TABLE:
      aligns = true;
      break;
    case GUMBO_TAG_INPUT: {
      const std::optional<std::string_view> type = AttributeValue(element, "type");
      aligns = type && SameTextAscii(*type, "image");
      break;
    }
    default:
      break;
  }
  if (!aligns) return placement;
  const std::optional<std::string_view> align = AttributeValue(element, "align");
  placement.floated = align && (SameTextAscii(*align, "left") || SameTextAscii(*align, "right"));
  return placement;
}

// This decides by tag alone, so every input counts, a hidden one included. An object is not listed
// here; ContentsIsNone and HasGeneratedBoxes each name it beside this check. An svg is handled by
// IsOutermostSvg.
bool IsReplaced(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (e.tag) {
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_METER:
    case GUMBO_TAG_PROGRESS:
      return true;
    default:
      return false;
  }
}

namespace {

// CSS Display 3, "Unusual elements": replaced content and the elements that hold no content of
// their own make no box of their children, so display: contents computes to none for them.
bool ContentsIsNone(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  // An svg nested in another svg is not outermost, so display: contents on it is left standing.
  // MathML and other foreign namespaces are never forced to none here.
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG) return IsOutermostSvg(element);
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (e.tag) {
    case GUMBO_TAG_BR:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET:
      return true;
    default:
      return IsReplaced(element);
  }
}

bool KeepsItsOwnBox(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  // Besides replaced content and an outermost svg, only button and fieldset count. FinishStyle
  // uses this to keep such an element out of the table roles.
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG) return IsOutermostSvg(element);
  return IsReplaced(element) || (e.tag_namespace == GUMBO_NAMESPACE_HTML &&
                                 (e.tag == GUMBO_TAG_BUTTON || e.tag == GUMBO_TAG_FIELDSET));
}

}  // namespace

ComputedStyle FinishStyle(const GumboNode* element, const ComputedStyle& parent,
                          ComputedStyle style, const Placement& placement, bool scripting) {
  // The steps run in order. First come the forced nones, then the table-part reset, then the
  // resolution of display: contents. Blockification runs on the display that these steps leave,
  // and childrenIn and the skipping flag are set from the final display.
  const GumboElement& e = element->v.element;
  // With scripting on, noscript's content is never rendered, whatever its style says; nor is a
  // hidden input ever (the HTML standard's rendering rules make both !important).
  if (e.tag_namespace == GUMBO_NAMESPACE_HTML &&
      ((scripting && e.tag == GUMBO_TAG_NOSCRIPT) || IsHiddenInput(element))) {
    style.display = Display::None;
  }
  // Replaced content, form controls and an outermost svg keep boxes of their own: as a table's
  // part one sits in an anonymous cell, as in Chromium, and is no cell or row itself.
  if (IsTablePart(style.display) && KeepsItsOwnBox(element)) style.display = Display::InlineBlock;
  if (style.display == Display::Contents) {
    // The root element is one with no parent, or whose parent is the document node. Display:
    // contents there gives Block, because the root has no parent box to hand its children to.
    const bool root = element->parent == nullptr || element->parent->type == GUMBO_NODE_DOCUMENT;
    if (root) {
      style.display = Display::Block;
    } else if (ContentsIsNone(element)) {
      style.display = Display::None;
    }
  }
  // The parent's childrenIn passes through elements with display: contents. So the child of a
  // contents element inside a flex container is still a flex item and is blockified below.
  const Display container = parent.childrenIn;
  const bool flexOrGridItem = container == Display::Flex || container == Display::Grid ||
                              container == Display::InlineFlex || container == Display::InlineGrid;
  // A None stays None. Contents also comes back unchanged, since Blockified returns it as it is.
  // For example, an inline span that is a grid item, or one with float: left, becomes Block.
  if (style.display != Display::None &&
      (placement.floated || placement.outOfFlow || flexOrGridItem)) {
    style.display = Blockified(style.display);
  }
  // This uses the blockified display, so a floated inline-flex lays out its children as Flex. A
  // contents element hands on its parent's value, which makes its children items of the
  // grandparent's box.
  style.childrenIn = style.display == Display::Contents ? parent.childrenIn : style.display;
  style.outOfFlow = placement.floated || placement.outOfFlow;
  // Size containment, which content-visibility: hidden brings, applies to no inline box but
  // replaced content (an outermost svg, math, SVG text), to no box of a table but a cell, and,
  // in Chromium, to no table.
  if (style.contentHidden) {
    const Display d = style.display;
    const GumboElement& e = element->v.element;
    const bool svgText = e.tag_namespace == GUMBO_NAMESPACE_SVG && TagName(element) == "text";
    const bool math = e.tag_namespace == GUMBO_NAMESPACE_MATHML && e.tag == GUMBO_TAG_MATH;
    style.skipsContents =
        d == Display::Inline
            ? IsReplaced(element) || IsOutermostSvg(element) || svgText || math
            : d == Display::TableCell ||
                  (d != Display::None && d != Display::Contents && d != Display::Table &&
                   d != Display::InlineTable && !IsTablePart(d));
  }
  return style;
}

bool HasGeneratedBoxes(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  return !IsReplaced(element) && e.tag != GUMBO_TAG_OBJECT && e.tag != GUMBO_TAG_BR;
}

namespace {

// What a content value (CSS Generated Content 3) puts in an inline box: nothing (no text, or
// only white space), or text, an image, a counter, a quotation mark, an attribute's text, and
// whether that ends in white space that collapses. Alternative text after "/" is not shown.
GeneratedBox InlineContent(const std::vector<css::ComponentValue>& values, const GumboNode* element,
                           WhiteSpace whiteSpace) {
  // Spaces that the box's white-space keeps are text like any other; a newline it keeps ("\A")
  // ends the line, and the white space after it collapses all the same.
  const bool keepsSpaces = whiteSpace == WhiteSpace::Pre || whiteSpace == WhiteSpace::PreWrap ||
                           whiteSpace == WhiteSpace::BreakSpaces;
  // When white-space keeps spaces, only a newline counts as white space that collapses at the end.
  // So under pre, "a " gives Content and "a\n" gives ContentEndingInSpace. Otherwise, any CSS
  // whitespace counts.
  const auto isSpace = [keepsSpaces](char c) {
    return keepsSpaces ? c == '\n' : css::IsCssWhitespace(static_cast<char32_t>(c));
  };
  GeneratedBox box = GeneratedBox::None;
  // Text that is all white space is a space of the line, which the white space after it joins.
  const auto text = [&](std::string_view s) {
    if (s.empty()) return;
    if (std::all_of(s.begin(), s.end(), isSpace)) {
      box = GeneratedBox::ContentEndingInSpace;
      return;
    }
    box = isSpace(s.back()) ? GeneratedBox::ContentEndingInSpace : GeneratedBox::Content;
  };
  // Items are read in order, and a later item overrides an earlier one. For example, content: "a "
  // counter(c) gives Content, while content: url(x) "b " gives ContentEndingInSpace.
  for (const css::ComponentValue& v : values) {
    const css::Token& t = v.token;
    if (v.kind == css::ComponentValue::Kind::Function) {
      // Only the first identifier argument names the attribute, and it is lower-cased, so
      // attr(DATA-X) reads data-x. An attr() call with no identifier argument leaves the box as it
      // was.
      if (SameTextAscii(t.value, "attr")) {
        for (const css::ComponentValue& arg : v.children) {
          if (arg.token.type != css::TokenType::Ident) continue;
          const std::string attribute = AsciiLowerCase(arg.token.value);
          text(AttributeValue(element, attribute.c_str()).value_or(""));
          break;
        }
      } else {
        box = GeneratedBox::Content;  // counter(), counters(), url(), image-set(), a gradient...
      }
      continue;
    }
    // Blocks and other component kinds, such as a parenthesized group, add nothing.
    if (v.kind != css::ComponentValue::Kind::Token) continue;
    if (t.type == css::TokenType::String) {
      text(t.value);
    } else if (t.type == css::TokenType::Url) {
      box = GeneratedBox::Content;
    } else if (t.type == css::TokenType::Ident &&
               (SameTextAscii(t.value, "open-quote") || SameTextAscii(t.value, "close-quote"))) {
      box = GeneratedBox::Content;
    } else if (t.type == css::TokenType::Delim && t.value == "/") {
      // A "/" starts the alternative text, so nothing after it is read.
      break;
    }
  }
  return box;
}

}  // namespace

GeneratedBox GeneratedBoxOf(const GumboNode* element, const ComputedStyle& style, Display display,
                            const Placement& placement, WhiteSpace whiteSpace,
                            std::string_view content) {
  // Placement is checked before the content value, so a floated or positioned pseudo-element makes
  // no box even with text.
  if (display == Display::None || placement.floated || placement.outOfFlow) {
    return GeneratedBox::None;
  }
  const std::string_view value = TrimAsciiWhitespace(content);
  // An empty content value means none was given, which behaves like none or normal. The quoted
  // empty string "" is two characters long and gets past this check.
  if (value.empty() || SameTextAscii(value, "none") || SameTextAscii(value, "normal")) {
    return GeneratedBox::None;
  }
  // Without a box of its own, the content stands in the line as an inline box's would.
  if (display == Display::Contents) display = Display::Inline;
  // The boxes are the element's first and last children: with display: contents, children of
  // the box its own children are in.
  const Display container = style.childrenIn;
  // This is the element's own childrenIn. When that is a flex or grid box, the pseudo-element is
  // one of its items and blockifies to Block, whatever its own display.
  const bool flexOrGridItem = container == Display::Flex || container == Display::Grid ||
                              container == Display::InlineFlex || container == Display::InlineGrid;
  // The block-level displays and the table parts give Block. An atomic inline gives Content even
  // for content: "", while an inline box with content: "" reaches InlineContent and gives None.
  if (flexOrGridItem || (display != Display::Inline && !IsAtomicInline(display))) {
    return GeneratedBox::Block;
  }
  if (IsAtomicInline(display)) return GeneratedBox::Content;
  // The value is split into component values so that strings, functions, url tokens and the "/"
  // can be told apart.
  return InlineContent(css::ParsePrelude(value), element, whiteSpace);
}

// The svg counts as outermost when it has no parent, when its parent is not an element, or when
// its parent is an element of another namespace. So an svg inside a div is outermost, and an svg
// inside another svg is not.
bool IsOutermostSvg(const GumboNode* element) {
  const GumboNode* parent = element->parent;
  return element->v.element.tag_namespace == GUMBO_NAMESPACE_SVG &&
         (parent == nullptr || parent->type != GUMBO_NODE_ELEMENT ||
          parent->v.element.tag_namespace != GUMBO_NAMESPACE_SVG);
}

// The two sets overlap only in row groups and rows. Table and InlineTable are boxes but not parts,
// while cells, captions and columns are parts but not boxes.
bool IsTableBox(Display display) {
  return display == Display::Table || display == Display::InlineTable ||
         display == Display::TableRowGroup || display == Display::TableRow;
}

bool IsTablePart(Display display) {
  return display == Display::TableCaption || display == Display::TableRowGroup ||
         display == Display::TableColumnGroup || display == Display::TableColumn ||
         display == Display::TableRow || display == Display::TableCell;
}

// Inline-level, table-part, Contents and None displays are all excluded. ListItem and Table count
// as block-level, as do Flex and Grid.
bool IsBlockLevel(Display display) {
  return display == Display::Block || display == Display::ListItem || display == Display::Table ||
         display == Display::Flex || display == Display::Grid;
}

// These are exactly the four inline-level displays that Blockified maps to Block, Flex, Grid and
// Table.
bool IsAtomicInline(Display display) {
  return display == Display::InlineBlock || display == Display::InlineFlex ||
         display == Display::InlineGrid || display == Display::InlineTable;
}

}  // namespace quorvel

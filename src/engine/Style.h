// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string_view>

namespace quorvel {

enum class Display {
  None,
  Inline,
  Block,
  ListItem,
  Flex,
  Grid,
  InlineBlock,
  InlineFlex,
  InlineGrid,
  InlineTable,
  Table,
  TableCaption,
  TableRowGroup,
  TableColumnGroup,
  TableColumn,
  TableRow,
  TableCell,
  Contents,  // no box: the children take the element's place in its parent's box
};

enum class WhiteSpace { Normal, Nowrap, Pre, PreWrap, PreLine, BreakSpaces };
enum class Visibility { Visible, Hidden, Collapse };
enum class TextTransform { None, Uppercase, Lowercase, Capitalize, FullWidth };

// What an element's ::before or ::after box does in its line. Its text is never part of the
// rendered text, but the box is: in Chromium a box with content (text, an image, a counter) or
// an atomic inline one keeps the white space on each side of it apart, as an image does, and a
// block-level one ends the line without a line break of its own. A floated or positioned box,
// one without content and an empty inline one do nothing. Generated text that ends in white
// space (or is only white space) takes in the white space after it.
enum class GeneratedBox : unsigned char { None, Content, ContentEndingInSpace, Block };

// The properties that rendered text depends on.
struct ComputedStyle {
  Display display = Display::Inline;
  // The display of the box the element's children are laid out in: its own, or with
  // display: contents the one its parent's children are in.
  Display childrenIn = Display::Inline;
  WhiteSpace whiteSpace = WhiteSpace::Normal;         // inherited
  Visibility visibility = Visibility::Visible;        // inherited
  TextTransform textTransform = TextTransform::None;  // inherited
  bool turkic = false;  // the language is Turkish or Azeri (lang, inherited)
  GeneratedBox before = GeneratedBox::None;
  GeneratedBox after = GeneratedBox::None;
  // content-visibility: hidden on a box it applies to (CSS Containment 2): the box stays in its
  // line, but nothing inside it is rendered, not even its line breaks or a cell's tab, as in
  // Chromium. content-visibility: auto shows its contents: they are shown once scrolled to.
  bool skipsContents = false;
  bool contentHidden = false;  // the computed value, which a child may inherit where it applies
  bool outOfFlow = false;      // floated or absolutely positioned
};

// What blockifies a box besides its display.
struct Placement {
  // The HTML standard's rendering of align="left" and align="right" on images, embedded
  // content, image inputs and tables: a float, which an author's float property overrides.
  static Placement Default(const GumboNode* element);

  bool floated = false;
  bool outOfFlow = false;
};

// The HTML standard's rendering defaults for an element (the user agent style sheet), with
// what it inherits from parent.
ComputedStyle DefaultStyle(const GumboNode* element, const ComputedStyle& parent);

// Applies one author declaration (name in lower case, value as written) over style;
// "inherit", "initial", "unset" and "revert" take the parent's, the initial and the default
// value. Unknown properties and values change nothing.
void ApplyDeclaration(std::string_view name, std::string_view value, const ComputedStyle& parent,
                      const ComputedStyle& defaults, ComputedStyle& style, Placement& placement);

// The last steps: what HTML forces (with scripting on, noscript is never rendered), then
// blockification of floats, absolutely positioned boxes and flex and grid items (CSS Display 3).
ComputedStyle FinishStyle(const GumboNode* element, const ComputedStyle& parent,
                          ComputedStyle style, const Placement& placement, bool scripting = true);

// Replaced content and form controls: an image, a form control, a video, a frame...
bool IsReplaced(const GumboNode* element);

// An svg element whose parent is not one: replaced content of its HTML parent's line (SVG 2).
bool IsOutermostSvg(const GumboNode* element);

// Whether an element has ::before and ::after boxes at all: an HTML element that is not
// replaced content.
bool HasGeneratedBoxes(const GumboNode* element);

// The box that a ::before or ::after makes in element (of style), from the display, placement,
// white space and content value (as written; empty when none was given) that its cascade left.
GeneratedBox GeneratedBoxOf(const GumboNode* element, const ComputedStyle& style, Display display,
                            const Placement& placement, WhiteSpace whiteSpace,
                            std::string_view content);

// CSS Display 3: block-level boxes, which rendered text surrounds with line breaks.
bool IsBlockLevel(Display display);

// The parts of a table inside it: captions, row groups, rows, columns, cells.
bool IsTablePart(Display display);
// The boxes that hold a table's rows and cells: tables, row groups, rows.
bool IsTableBox(Display display);

// Atomic inlines: content of their line, with lines of their own inside.
bool IsAtomicInline(Display display);

}  // namespace quorvel

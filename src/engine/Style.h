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
};

enum class WhiteSpace { Normal, Nowrap, Pre, PreWrap, PreLine, BreakSpaces };
enum class Visibility { Visible, Hidden, Collapse };
enum class TextTransform { None, Uppercase, Lowercase, Capitalize, FullWidth };

// The properties that rendered text depends on.
struct ComputedStyle {
  Display display = Display::Inline;
  WhiteSpace whiteSpace = WhiteSpace::Normal;         // inherited
  Visibility visibility = Visibility::Visible;        // inherited
  TextTransform textTransform = TextTransform::None;  // inherited
  bool turkic = false;  // the language is Turkish or Azeri (lang, inherited)
};

// The style of an element: the HTML standard's rendering defaults, then its style attribute;
// inherited properties come from parent, and a float, an absolutely positioned box or an item
// of a flex or grid container is blockified (CSS Display 3).
ComputedStyle ComputeStyle(const GumboNode* element, const ComputedStyle& parent);

// CSS Display 3: block-level boxes, which rendered text surrounds with line breaks.
bool IsBlockLevel(Display display);

// ASCII letters compared without regard to case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Atomic inlines: content of their line, with lines of their own inside.
bool IsAtomicInline(Display display);

}  // namespace quorvel

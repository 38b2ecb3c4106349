#pragma once

#include <gumbo.h>

namespace quorvel {

enum class Display {
  None,
  Inline,
  Block,
  ListItem,
  InlineBlock,
  Table,
  TableCaption,
  TableRowGroup,
  TableColumnGroup,
  TableColumn,
  TableRow,
  TableCell,
};

enum class WhiteSpace { Normal, Nowrap, Pre, PreWrap, PreLine, BreakSpaces };

// The properties that rendered text depends on.
struct ComputedStyle {
  Display display = Display::Inline;
  WhiteSpace whiteSpace = WhiteSpace::Normal;  // inherited
};

// The style of an element: the HTML standard's rendering defaults, then its style attribute's
// display and white-space; white-space is inherited from parent.
ComputedStyle ComputeStyle(const GumboNode* element, const ComputedStyle& parent);

// CSS Display 3: block-level boxes, which rendered text surrounds with line breaks.
bool IsBlockLevel(Display display);

}  // namespace quorvel

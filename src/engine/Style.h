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

// What blockifies a box besides its display.
struct Placement {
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

// The last steps: what HTML forces (noscript is never rendered), then blockification of
// floats, absolutely positioned boxes and flex and grid items (CSS Display 3).
ComputedStyle FinishStyle(const GumboNode* element, const ComputedStyle& parent,
                          ComputedStyle style, const Placement& placement);

// CSS Display 3: block-level boxes, which rendered text surrounds with line breaks.
bool IsBlockLevel(Display display);

// Atomic inlines: content of their line, with lines of their own inside.
bool IsAtomicInline(Display display);

}  // namespace quorvel

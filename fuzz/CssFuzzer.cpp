// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Any style sheet and style attribute: parsed, matched and cascaded over a small page without a
// crash, and the page still gives its text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/BuiltinEngine.h"
#include "engine/css/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view css(reinterpret_cast<const char*>(data), size);

  for (const css::Declaration& declaration : css::ParseDeclarations(css)) {
    (void)css::Serialize(declaration.value);
  }

  // The sheet in a style element, and in a style attribute, of a page that uses a bit of
  // everything the cascade looks at.
  std::string page = "<!DOCTYPE html><html><head><meta charset=utf-8><style>";
  page.append(css);
  page.append(
      "</style></head><body class=a id=b><div class='a b' lang=en>one <span>two</span></div>"
      "<table><tr><td>x<td>y</table><ul><li>1<li>2</ul><pre>  p  </pre>"
      "<p style=\"");
  for (char c : css) page.push_back(c == '"' ? '\'' : c);
  page.append("\">three <b>four</b></p><select><option>o</select></body></html>");
  const std::optional<std::string> text = PageBodyText(page);
  fuzz::Check(text.has_value(), "the page keeps its body");
  fuzz::Check(fuzz::IsWellFormedUtf8(*text), "text is UTF-8");
  return 0;
}

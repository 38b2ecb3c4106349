#pragma once

#include <gumbo.h>

#include <string>

namespace quorvel {

// The element's rendered text as the HTML standard's innerText getter gives it, in UTF-8.
std::string RenderedText(const GumboNode* element);

}  // namespace quorvel

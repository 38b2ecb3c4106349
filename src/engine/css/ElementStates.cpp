// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/css/ElementStates.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel::css {
namespace {

// Templates count as elements here for parent checks, although ForEachElement visits only plain
// elements.
bool IsElement(const GumboNode* node) {
  return node != nullptr && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

bool IsHtml(const GumboNode* element) {
  return element->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// Requires an element node: it reads the element fields without checking the node's type.
bool IsHtml(const GumboNode* element, GumboTag tag) {
  return IsHtml(element) && element->v.element.tag == tag;
}

bool HasAttribute(const GumboNode* element, const char* attribute) {
  return AttributeValue(element, attribute).has_value();
}

bool OneOf(std::string_view s, std::initializer_list<std::string_view> values) {
  return std::find(values.begin(), values.end(), s) != values.end();
}

// The document node and anything else that is not an element or template give null, so the upward
// walks below end at the top element.
const GumboNode* ParentElement(const GumboNode* node) {
  return IsElement(node->parent) ? node->parent : nullptr;
}

// The nearest ancestor of the tag, not looking past one of the tag stop.
const GumboNode* Ancestor(const GumboNode* element, GumboTag tag,
                          GumboTag stop = GUMBO_TAG_UNKNOWN) {
  for (const GumboNode* a = ParentElement(element); a != nullptr; a = ParentElement(a)) {
    if (IsHtml(a, tag)) return a;
    if (stop != GUMBO_TAG_UNKNOWN && IsHtml(a, stop)) return nullptr;
  }
  return nullptr;
}

// Each element under root, in tree order; a template's contents are not in the document.
template <typename Visit>
void ForEachElement(const GumboNode* root, Visit visit) {
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type == GUMBO_NODE_ELEMENT) visit(node);
    // Text, comment and template nodes have no children to push, so the loop moves on.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) continue;
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = children.length; i-- > 0;) {
      stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
  }
}

// Climbs through any node kind, the document included, so the walks in this file cover the
// element's whole tree.
const GumboNode* Root(const GumboNode* node) {
  while (node->parent != nullptr) node = node->parent;
  return node;
}

// An input's type in lower case: "text" when it names none the HTML standard knows.
std::string InputType(const GumboNode* input) {
  const std::string type = AsciiLowerCase(AttributeValue(input, "type").value_or(""));
  return OneOf(type, {"hidden", "search", "tel",      "url",   "email",          "password",
                      "date",   "month",  "week",     "time",  "datetime-local", "number",
                      "range",  "color",  "checkbox", "radio", "file",           "submit",
                      "image",  "reset",  "button"})
             ? type
             : "text";
}

bool IsInput(const GumboNode* element, std::string_view type) {
  return IsHtml(element, GUMBO_TAG_INPUT) && InputType(element) == type;
}

// The input types that the readonly attribute applies to: those of typed text.
bool TakesTypedText(std::string_view type) {
  return OneOf(type, {"text", "search", "url", "tel", "email", "password", "date", "month", "week",
                      "time", "datetime-local", "number"});
}

// A button with no type, or a type it does not know such as "bogus", defaults to submit. Only
// "button" and "reset" rule it out.
bool IsSubmitButton(const GumboNode* element) {
  if (IsHtml(element, GUMBO_TAG_INPUT)) return OneOf(InputType(element), {"submit", "image"});
  if (!IsHtml(element, GUMBO_TAG_BUTTON)) return false;
  const std::string type = AsciiLowerCase(AttributeValue(element, "type").value_or("submit"));
  return type != "button" && type != "reset";
}

// Inside a fieldset with a disabled attribute, and not inside its first legend child.
bool InDisabledFieldset(const GumboNode* element) {
  // below is the child of a on the path from element, so it can be compared with the fieldset's
  // first legend. An element inside that legend escapes this fieldset only, and the walk goes on
  // to the fieldsets above it.
  const GumboNode* below = element;
  for (const GumboNode* a = ParentElement(element); a != nullptr; below = a, a = ParentElement(a)) {
    if (!IsHtml(a, GUMBO_TAG_FIELDSET) || !HasAttribute(a, "disabled")) continue;
    const GumboVector& children = a->v.element.children;
    const GumboNode* legend = nullptr;
    // Text and comment children are skipped with IsElement before IsHtml, since they have no
    // element fields.
    for (unsigned i = 0; i < children.length && legend == nullptr; ++i) {
      const auto* c = static_cast<const GumboNode*>(children.data[i]);
      if (IsElement(c) && IsHtml(c, GUMBO_TAG_LEGEND)) legend = c;
    }
    if (below != legend) return true;
  }
  return false;
}

bool CanBeDisabled(const GumboNode* element) {
  if (!IsHtml(element)) return false;
  switch (element->v.element.tag) {
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
      return true;
    default:
      return false;
  }
}

// HTML standard, "actually disabled". An option is also disabled in a disabled select, and in
// the nearest optgroup around it when that is disabled, as in Chromium.
bool ActuallyDisabled(const GumboNode* element) {
  // Other elements are never disabled, so Has's Enabled also asks CanBeDisabled.
  if (!CanBeDisabled(element)) return false;
  switch (element->v.element.tag) {
    case GUMBO_TAG_OPTGROUP:
      return HasAttribute(element, "disabled");
    case GUMBO_TAG_OPTION: {
      if (HasAttribute(element, "disabled")) return true;
      const GumboNode* group = Ancestor(element, GUMBO_TAG_OPTGROUP, GUMBO_TAG_SELECT);
      if (group != nullptr && HasAttribute(group, "disabled")) return true;
      const GumboNode* select = Ancestor(element, GUMBO_TAG_SELECT);
      // The select takes the default branch, so its own attribute and any disabled fieldset around
      // it both count.
      return select != nullptr && ActuallyDisabled(select);
    }
    default:  // the form controls and fieldset
      return HasAttribute(element, "disabled") || InDisabledFieldset(element);
  }
}

// Input types outside typed text, checkbox, radio and file ignore required. A required range
// input, for example, gives false.
bool Required(const GumboNode* element) {
  if (!IsHtml(element) || !HasAttribute(element, "required")) return false;
  if (IsHtml(element, GUMBO_TAG_SELECT) || IsHtml(element, GUMBO_TAG_TEXTAREA)) return true;
  if (!IsHtml(element, GUMBO_TAG_INPUT)) return false;
  const std::string type = InputType(element);
  return TakesTypedText(type) || OneOf(type, {"checkbox", "radio", "file"});
}

// Chromium counts a button among the optional controls too.
bool Optional(const GumboNode* element) {
  if (IsHtml(element, GUMBO_TAG_BUTTON)) return true;
  return (IsHtml(element, GUMBO_TAG_INPUT) || IsHtml(element, GUMBO_TAG_SELECT) ||
          IsHtml(element, GUMBO_TAG_TEXTAREA)) &&
         !Required(element);
}

// HTML standard, "valid floating-point number".
bool IsValidFloatingPointNumber(std::string_view s) {
  // Examples: "-1.5e3" and ".5" pass, while "1.", "+1", "e5" and "" fail. A sign is allowed only
  // on the number and its exponent, and at least one digit must come before the exponent.
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t integer = i;
  while (i < s.size() && IsAsciiDigit(s[i])) ++i;
  bool digits = i > integer;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < s.size() && IsAsciiDigit(s[i])) ++i;
    if (i == fraction) return false;
    digits = true;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const std::size_t exponent = i;
    while (i < s.size() && IsAsciiDigit(s[i])) ++i;
    if (i == exponent) return false;
  }
  return i == s.size();
}

// Whether an input's value, as its type's value sanitization leaves its value attribute, is
// empty.
bool SanitizedValueEmpty(std::string_view value, std::string_view type) {
  // Line breaks are dropped first, as the sanitization of these types does.
  std::string kept;
  for (char c : value) {
    if (c != '\r' && c != '\n') kept += c;
  }
  // An invalid number sanitizes to the empty string, so value="abc" leaves a number input empty
  // and its placeholder shows.
  if (type == "number") return !IsValidFloatingPointNumber(kept);
  if (type == "url" || type == "email") return TrimAsciiWhitespace(kept).empty();
  return kept.empty();
}

bool PlaceholderShown(const GumboNode* element) {
  if (!IsHtml(element) || !HasAttribute(element, "placeholder")) return false;
  if (IsHtml(element, GUMBO_TAG_TEXTAREA)) {
    const GumboVector& children = element->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* c = static_cast<const GumboNode*>(children.data[i]);
      const bool text = c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_WHITESPACE ||
                        c->type == GUMBO_NODE_CDATA;
      // Any text child with a first character, whitespace included, counts as content and hides
      // the placeholder.
      if (text && c->v.text.text[0] != '\0') return false;
    }
    return true;
  }
  if (!IsHtml(element, GUMBO_TAG_INPUT)) return false;
  const std::string type = InputType(element);
  return OneOf(type, {"text", "search", "url", "tel", "email", "password", "number"}) &&
         SanitizedValueEmpty(AttributeValue(element, "value").value_or(""), type);
}

// An SVG a element is matched by its name, while HTML a and area are matched by tag. Either needs
// an href attribute.
bool IsLink(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG)
    return SameTextAscii(TagName(element), "a") && HasAttribute(element, "href");
  return IsHtml(element) && (e.tag == GUMBO_TAG_A || e.tag == GUMBO_TAG_AREA) &&
         HasAttribute(element, "href");
}

// HTML standard, "valid custom element name", of a name in lower case.
bool IsCustomElementName(std::string_view name) {
  // The name must start with a lower-case ASCII letter, hold a hyphen and not be one of the
  // reserved names. For example, "my-card" passes, while "font-face" and "card" fail.
  return !name.empty() && IsAsciiLower(static_cast<unsigned char>(name[0])) &&
         name.find('-') != std::string_view::npos &&
         !OneOf(name, {"annotation-xml", "color-profile", "font-face", "font-face-src",
                       "font-face-uri", "font-face-format", "font-face-name", "missing-glyph"});
}

// No script of a saved page has defined its custom elements, nor the customized built-in
// elements that an is attribute asks for.
bool Defined(const GumboNode* element) {
  // Elements outside the HTML namespace are always defined.
  if (!IsHtml(element)) return true;
  return !HasAttribute(element, "is") && !IsCustomElementName(AsciiLowerCase(TagName(element)));
}

bool Open(const GumboNode* element) {
  return IsHtml(element) &&
         (element->v.element.tag == GUMBO_TAG_DETAILS ||
          SameTextAscii(TagName(element), "dialog")) &&
         HasAttribute(element, "open");
}

// A select's display size: its size attribute, else 4 for a list of several choices and 1.
long DisplaySize(const GumboNode* select) {
  // Leading digits are read after an optional "+", so "3px" gives 3. The value is capped at 1 <<
  // 20 so that long digit runs cannot overflow. "0", "-2" or no digits fall back to the default.
  const std::string_view size = TrimAsciiWhitespace(AttributeValue(select, "size").value_or(""));
  long value = 0;
  std::size_t i = size.starts_with('+') ? 1 : 0;
  const std::size_t digits = i;
  for (; i < size.size() && IsAsciiDigit(size[i]); ++i)
    value = std::min(value * 10 + (size[i] - '0'), 1L << 20);
  if (i > digits && value > 0) return value;
  return HasAttribute(select, "multiple") ? 4 : 1;
}

}  // namespace

bool ElementStates::Has(const GumboNode* element, ElementState state) {
  // Each state goes to its own test. ReadOnly is the exact complement of ReadWrite, so anything
  // not read-write, a div for example, matches read-only.
  switch (state) {
    case ElementState::Checked:
      return Checked(element);
    case ElementState::Default:
      return Default(element);
    case ElementState::Defined:
      return Defined(element);
    case ElementState::Disabled:
      return ActuallyDisabled(element);
    case ElementState::Enabled:
      return CanBeDisabled(element) && !ActuallyDisabled(element);
    case ElementState::Indeterminate:
      return Indeterminate(element);
    case ElementState::Link:
      return IsLink(element);
    case ElementState::Open:
      return Open(element);
    case ElementState::Optional:
      return Optional(element);
    case ElementState::PlaceholderShown:
      return PlaceholderShown(element);
    case ElementState::ReadOnly:
      return !ReadWrite(element);
    case ElementState::ReadWrite:
      return ReadWrite(element);
    case ElementState::Required:
      return Required(element);
  }
  // Reached only by a value outside the enumerators.
  return false;
}

bool ElementStates::Checked(const GumboNode* element) {
  if (IsHtml(element, GUMBO_TAG_OPTION)) return Selected(element);
  if (!IsHtml(element, GUMBO_TAG_INPUT)) return false;
  const std::string type = InputType(element);
  if (type == "checkbox") return HasAttribute(element, "checked");
  if (type != "radio") return false;
  // The groups are found once, over the whole tree, by the first call, and later calls read the
  // cached sets.
  FindRadioGroups(element);
  return checkedRadios_.contains(element);
}

bool ElementStates::Default(const GumboNode* element) {
  if (IsInput(element, "checkbox") || IsInput(element, "radio")) {
    return HasAttribute(element, "checked");
  }
  if (IsHtml(element, GUMBO_TAG_OPTION)) return HasAttribute(element, "selected");
  // A submit button is the default only when it is the first one, in tree order, of its form.
  if (!IsSubmitButton(element)) return false;
  FindDefaultButtons(element);
  return defaultButtons_.contains(element);
}

bool ElementStates::Indeterminate(const GumboNode* element) {
  if (IsHtml(element, GUMBO_TAG_PROGRESS)) return !HasAttribute(element, "value");
  if (!IsInput(element, "radio")) return false;
  FindRadioGroups(element);
  // A radio is indeterminate when no radio of its group is checked. An unnamed, unchecked radio is
  // always indeterminate.
  return !radiosOfCheckedGroups_.contains(element);
}

bool ElementStates::ReadWrite(const GumboNode* element) {
  if (!IsHtml(element)) return false;
  if (IsHtml(element, GUMBO_TAG_INPUT)) {
    return TakesTypedText(InputType(element)) && !HasAttribute(element, "readonly") &&
           !ActuallyDisabled(element);
  }
  if (IsHtml(element, GUMBO_TAG_TEXTAREA)) {
    return !HasAttribute(element, "readonly") && !ActuallyDisabled(element);
  }
  // Elements other than input and textarea are read-write only through contenteditable.
  return Editable(element);
}

void ElementStates::FindRadioGroups(const GumboNode* element) {
  // Runs once per ElementStates, over the tree of the first element asked about.
  if (radioGroupsFound_) return;
  radioGroupsFound_ = true;
  // A group is the radio buttons of one form owner and one name (compared with case); a
  // button without a name is a group of its own.
  std::map<std::pair<const GumboNode*, std::string_view>, std::vector<const GumboNode*>> groups;
  // The name views stay valid while the parsed tree lives, so they can serve as map keys.
  ForEachElement(Root(element), [&](const GumboNode* e) {
    if (!IsInput(e, "radio")) return;
    const std::string_view name = AttributeValue(e, "name").value_or("");
    if (name.empty()) {
      if (HasAttribute(e, "checked")) {
        checkedRadios_.insert(e);
        radiosOfCheckedGroups_.insert(e);
      }
      return;
    }
    groups[{FormOwner(e), name}].push_back(e);
  });
  // When several radios of a group carry checked, the last in tree order wins, as parsing would
  // leave it. Every radio of a group with a checked one counts as determinate.
  for (const auto& [key, radios] : groups) {
    const auto last = std::find_if(radios.rbegin(), radios.rend(),
                                   [](const GumboNode* r) { return HasAttribute(r, "checked"); });
    if (last == radios.rend()) continue;
    checkedRadios_.insert(*last);
    radiosOfCheckedGroups_.insert(radios.begin(), radios.end());
  }
}

// Runs once, like FindRadioGroups. Buttons without a form owner are never default.
void ElementStates::FindDefaultButtons(const GumboNode* element) {
  if (defaultButtonsFound_) return;
  defaultButtonsFound_ = true;
  std::unordered_set<const GumboNode*> forms;
  ForEachElement(Root(element), [&](const GumboNode* e) {
    if (!IsSubmitButton(e)) return;
    const GumboNode* form = FormOwner(e);
    // insert's second member is true only the first time a form is seen, so only its first submit
    // button is kept.
    if (form != nullptr && forms.insert(form).second) defaultButtons_.insert(e);
  });
}

bool ElementStates::Selected(const GumboNode* option) {
  const GumboNode* select = Ancestor(option, GUMBO_TAG_SELECT);
  if (select == nullptr) return HasAttribute(option, "selected");
  // Each select's selected options are computed once, on the first of its options asked about, and
  // are kept in selected_.
  auto [it, added] = selected_.try_emplace(select);
  if (added) {
    // HTML standard, "selectedness setting algorithm", on the options as parsed.
    std::vector<const GumboNode*> options;
    ForEachElement(select, [&](const GumboNode* e) {
      // Options inside a nested select belong to that one, so they are left out.
      if (IsHtml(e, GUMBO_TAG_OPTION) && Ancestor(e, GUMBO_TAG_SELECT) == select) {
        options.push_back(e);
      }
    });
    const auto selected = [](const GumboNode* o) { return HasAttribute(o, "selected"); };
    // A multiple select keeps every option marked selected. A single select keeps the last marked
    // one.
    if (HasAttribute(select, "multiple")) {
      for (const GumboNode* o : options) {
        if (selected(o)) it->second.insert(o);
      }
    } else if (const auto last = std::find_if(options.rbegin(), options.rend(), selected);
               last != options.rend()) {
      it->second.insert(*last);
    } else if (DisplaySize(select) == 1) {
      const auto first = std::find_if(options.begin(), options.end(), [](const GumboNode* o) {
        const GumboNode* group = Ancestor(o, GUMBO_TAG_OPTGROUP, GUMBO_TAG_SELECT);
        return !HasAttribute(o, "disabled") &&
               (group == nullptr || !HasAttribute(group, "disabled"));
      });
      if (first != options.end()) it->second.insert(*first);
    }
  }
  return it->second.contains(option);
}

// Every element passed on the way up gets the same answer cached. For a div with
// contenteditable="true" holding a p holding a span, asking for the span walks span, p and div,
// and marks all three editable.
bool ElementStates::Editable(const GumboNode* element) {
  // HTML standard, the contenteditable attribute: the nearest one with a known value decides;
  // "inherit" and others leave it to the parent.
  std::vector<const GumboNode*> undecided;
  bool editable = false;
  for (const GumboNode* e = element; e != nullptr; e = ParentElement(e)) {
    if (const auto it = editable_.find(e); it != editable_.end()) {
      editable = it->second;
      break;
    }
    undecided.push_back(e);
    const std::optional<std::string_view> value =
        IsHtml(e) ? AttributeValue(e, "contenteditable") : std::nullopt;
    // Non-HTML elements, and elements without the attribute, defer to their parent. Reaching the
    // top undecided leaves editable false.
    if (!value) continue;
    if (value->empty() || SameTextAscii(*value, "true") ||
        SameTextAscii(*value, "plaintext-only")) {
      editable = true;
      break;
    }
    if (SameTextAscii(*value, "false")) break;
  }
  for (const GumboNode* e : undecided) editable_[e] = editable;
  return editable;
}

// Without a form attribute, the owner is the nearest form ancestor.
const GumboNode* ElementStates::FormOwner(const GumboNode* element) {
  const std::optional<std::string_view> form = AttributeValue(element, "form");
  if (!form) return Ancestor(element, GUMBO_TAG_FORM);
  if (!idsFound_) {
    idsFound_ = true;
    // The id map is built once. try_emplace keeps the first element in tree order for each id, as
    // getElementById would return.
    ForEachElement(Root(element), [&](const GumboNode* e) {
      if (const std::optional<std::string_view> id = AttributeValue(e, "id")) {
        firstWithId_.try_emplace(std::string(*id), e);
      }
    });
  }
  const auto it = firstWithId_.find(std::string(*form));
  // The id must name a form element. An id on any other element gives no owner.
  return it != firstWithId_.end() && IsHtml(it->second, GUMBO_TAG_FORM) ? it->second : nullptr;
}

}  // namespace quorvel::css

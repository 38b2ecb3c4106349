// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvel::css {

// The pseudo-classes of element states that a saved page's markup decides, as a browser
// matches them on a page no one has touched (HTML standard, "Pseudo-classes").
enum class ElementState : unsigned char {
  Checked,
  Default,
  Defined,
  Disabled,
  Enabled,
  Indeterminate,
  Link,  // :link and :any-link: no link of a saved page has been visited
  Open,
  Optional,
  PlaceholderShown,
  ReadOnly,
  ReadWrite,
  Required,
};

// Which states elements of one document are in. What depends on more of the document than
// the element and its ancestors (radio button groups, a select's selected options, a form's
// default button, editing hosts) is worked out the first time a selector asks, then kept:
// a page that uses none of these pseudo-classes pays nothing.
class ElementStates {
 public:
  bool Has(const GumboNode* element, ElementState state);

 private:
  bool Checked(const GumboNode* element);
  bool Default(const GumboNode* element);
  bool ReadWrite(const GumboNode* element);
  bool Indeterminate(const GumboNode* element);
  // A radio button group's checked button: the last with a checked attribute, as each one
  // inserted unchecks the others.
  void FindRadioGroups(const GumboNode* element);
  // Each form's default button: its first submit button in tree order.
  void FindDefaultButtons(const GumboNode* element);
  bool Selected(const GumboNode* option);
  bool Editable(const GumboNode* element);
  const GumboNode* FormOwner(const GumboNode* element);

  bool radioGroupsFound_ = false;
  std::unordered_set<const GumboNode*> checkedRadios_;
  std::unordered_set<const GumboNode*> radiosOfCheckedGroups_;
  bool defaultButtonsFound_ = false;
  std::unordered_set<const GumboNode*> defaultButtons_;
  // Each select's selected options, found when one of its options is first asked about.
  std::unordered_map<const GumboNode*, std::unordered_set<const GumboNode*>> selected_;
  std::unordered_map<const GumboNode*, bool> editable_;
  bool idsFound_ = false;
  std::unordered_map<std::string, const GumboNode*> firstWithId_;
};

}  // namespace quorvel::css

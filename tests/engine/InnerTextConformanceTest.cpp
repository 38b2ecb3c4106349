// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The web-platform-tests innerText getter cases and white-space cases, read from the public
// conformance data. A case that fails must be listed, with its reason, in
// innertext-known-failures.txt; a listed case that passes is reported too, so the list
// only shrinks.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Cascade.h"
#include "engine/Document.h"
#include "engine/RenderedText.h"

namespace quorvel {
namespace {

// Root folder of the conformance JSON files, set at build time.
const std::filesystem::path kData =
    std::filesystem::path(QUORVEL_CONFORMANCE_DIR) / "wpt-innertext";

// A file that cannot be opened, or JSON whose top level is not an array, gives an empty array. The
// suite then runs no cases, and the test's case count check fails.
QJsonArray ReadCases(const char* name) {
  QFile file(QString::fromStdString((kData / name).string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).array();
}

// "getter 12" or "white-space 34" -> the reason it is known to fail.
std::map<std::string, std::string> KnownFailures() {
  // A missing list file leaves the map empty.
  std::map<std::string, std::string> known;
  std::ifstream in(std::filesystem::path(QUORVEL_SOURCE_DIR) /
                   "tests/engine/innertext-known-failures.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The key is the text before the first colon, and the reason keeps everything after it.
    // "getter 12: no layout" gives key "getter 12" and reason " no layout". A line without a colon
    // is a key with an empty reason.
    const std::size_t colon = line.find(':');
    known[line.substr(0, colon)] = colon == std::string::npos ? "" : line.substr(colon + 1);
  }
  return known;
}

bool IsElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT;
}

// The first element, in tree order, that matches.
template <typename Match>
const GumboNode* Find(const GumboNode* root, Match match) {
  // Depth-first walk with an explicit stack. Children go in reversed so the first child pops
  // first, which keeps tree order. Subtrees of non-element nodes are never entered.
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (!IsElement(node)) continue;
    if (match(node)) return node;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = children.length; i-- > 0;) {
      stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
  }
  return nullptr;
}

const GumboNode* ById(const GumboNode* root, std::string_view id) {
  return Find(root, [&](const GumboNode* e) { return AttributeValue(e, "id") == id; });
}

const GumboNode* FirstElementChild(const GumboNode* parent) {
  // Returning null for a null parent lets the caller pass ById's result straight in when there is
  // no container.
  if (parent == nullptr) return nullptr;
  const GumboVector& children = parent->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (IsElement(child)) return child;
  }
  return nullptr;
}

// innerText of the target, or nothing where the target has none (it is no HTML element).
std::optional<std::string> TargetText(const ParsedDocument& document, const std::string& target) {
  const GumboNode* element = nullptr;
  if (target == "#target") {
    element = ById(document.Root(), "target");
    // Inside an iframe the "element" is text; the harness then takes the container's child.
    if (element == nullptr) element = FirstElementChild(ById(document.Root(), "container"));
  } else if (target == "first <div> in <body>") {
    element =
        Find(document.Root(), [](const GumboNode* e) { return e->v.element.tag == GUMBO_TAG_DIV; });
  } else {
    element = FirstElementChild(ById(document.Root(), "container"));
  }
  // Targets outside the HTML namespace, such as SVG, count as having no innerText, matching a null
  // expected value.
  if (element == nullptr || element->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
    return std::nullopt;
  }
  // Resolves styles over the whole parsed document in its own quirks mode, with both trailing
  // arguments left empty.
  const StyleResolver styles(document.Root(), document.QuirksMode(), {}, {});
  return RenderedText(element, styles);
}

struct Outcome {
  int cases = 0;
  int passed = 0;
};

Outcome RunSuite(const char* file, const char* prefix, bool skipScripted) {
  const std::map<std::string, std::string> known = KnownFailures();
  Outcome outcome;
  for (const QJsonValue& value : ReadCases(file)) {
    const QJsonObject c = value.toObject();
    // Skipped scripted cases are not counted, so the expected totals exclude them.
    if (skipScripted && c["needs_script"].toBool()) continue;
    ++outcome.cases;
    const std::string key = std::string(prefix) + " " + std::to_string(c["id"].toInt());
    const ParsedDocument document(c["html"].toString().toStdString());
    const std::optional<std::string> got =
        TargetText(document, c["target"].toString().toStdString());
    // A JSON null expected value means the harness found no innerText.
    const std::optional<std::string> expected =
        c["expected"].isNull() ? std::nullopt
                               : std::optional<std::string>(c["expected"].toString().toStdString());
    const bool pass = got == expected;
    outcome.passed += pass;
    const bool listed = known.contains(key);
    // A failure is reported only when unlisted, and a listed case that passes is reported too, so
    // the known-failures list stays exact.
    if (!pass && !listed) {
      ADD_FAILURE() << key << " (" << c["title"].toString().toStdString()
                    << ")\n  snippet: " << c["snippet"].toString().toStdString()
                    << "\n  expected: " << testing::PrintToString(expected)
                    << "\n  got:      " << testing::PrintToString(got);
    }
    if (pass && listed) ADD_FAILURE() << key << " passes now: take it off the known failures";
  }
  return outcome;
}

TEST(InnerTextConformanceTest, GetterCases) {
  const Outcome outcome = RunSuite("cases.json", "getter", true);
  // The exact count catches missing or changed data, which would otherwise pass with zero cases.
  EXPECT_EQ(outcome.cases, 260);
  std::cout << "getter cases: " << outcome.passed << " of " << outcome.cases << " pass\n";
}

TEST(InnerTextConformanceTest, WhiteSpaceCases) {
  const Outcome outcome = RunSuite("cases-white-spaces.json", "white-space", false);
  EXPECT_EQ(outcome.cases, 948);
  std::cout << "white-space cases: " << outcome.passed << " of " << outcome.cases << " pass\n";
}

}  // namespace
}  // namespace quorvel

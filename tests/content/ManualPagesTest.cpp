// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The main content of a manual's page is the whole of it: all the sections of a chapter, all the
// entries of an API page, the whole list of a reference and the introduction over it, where one
// of them scores best. A story beside blocks of other pages still gives the story alone.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "content/MainContent.h"
#include "engine/BuiltinEngine.h"
#include "support/CaseName.h"

namespace quorvel {
namespace {

std::string Sentences(const std::string& topic, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += topic + " is described here, with its options, its defaults and its limits. ";
  }
  return text;
}

std::string SiteMenu() {
  std::string menu = "<div class=sidebar><ul>";
  for (int i = 0; i < 12; ++i) {
    menu +=
        "<li><a href=/p" + std::to_string(i) + ".html>Chapter " + std::to_string(i) + "</a></li>";
  }
  return menu + "</ul></div>";
}

// A method's entry of an API page: its signature over its description, in paragraphs.
std::string Method(const std::string& name, int paragraphs) {
  std::string entry = "<dl class=\"py method\"><dt class=sig><code>loop." + name +
                      "(host, port, *, ssl=None)</code></dt><dd>";
  for (int i = 0; i < paragraphs; ++i) entry += "<p>" + Sentences(name, 2) + "</p>";
  return entry + "</dd></dl>";
}

// Four entries in two sections, the first entry far longer than the others.
std::string ApiPage() {
  return SiteMenu() + "<div class=body><section id=loop><h1>Event loop</h1><p>" +
         Sentences("The loop", 1) + "</p><section id=network><h2>Opening connections</h2>" +
         Method("open_connection", 6) + Method("open_unix_connection", 1) +
         "</section><section id=servers><h2>Creating servers</h2>" + Method("create_server", 2) +
         Method("start_tls", 1) + "</section></section></div>";
}

// A reference of keys: definition lists of short entries, notes in prose between them.
std::string KeyReference() {
  std::string page = SiteMenu() + "<div class=refentry><div class=refsect1><h2>View</h2>";
  const char* keys[][2] = {{"F10", "Main menu"},
                           {"F11", "Toggle fullscreen"},
                           {"Shift+Q", "Toggle quick mask"},
                           {"Ctrl+T", "Toggle selection outline"}};
  for (int list = 0; list < 2; ++list) {
    page += "<div class=variablelist><dl>";
    for (const auto& key : keys) {
      page += "<dt>" + std::string(key[0]) + "</dt><dd><p>" + key[1] + " " + std::to_string(list) +
              "</p></dd>";
    }
    page += "</dl></div><div class=note><table><tr><th>Note</th></tr><tr><td><p>" +
            Sentences("The key " + std::to_string(list), 2) + "</p></td></tr></table></div>";
  }
  return page + "</div></div>";
}

// A menu's page: a short introduction over the list of its commands, each with a paragraph.
std::string IntroductionOverList() {
  std::string page = SiteMenu() +
                     "<div class=sect2><h3>The Edit menu</h3><p>This section describes the Edit "
                     "menu, which holds the commands that copy, paste and undo.</p>"
                     "<div class=orderedlist><ol>";
  for (const char* command : {"Undo", "Redo", "Cut", "Copy", "Paste"}) {
    page += "<li><p>" + Sentences(command, 3) + "</p></li>";
  }
  return page + "</ol></div></div>";
}

// A story in one column, teasers of other stories in the column beside it, named alike.
std::string StoryBesideTeasers() {
  std::string page = "<div class=columns><div class=column><article><h1>Rain at last</h1><p>" +
                     Sentences("The storm", 4) + "</p><p>" + Sentences("The flood", 4) +
                     "</p></article></div><div class=column>";
  for (const char* topic : {"Snow", "Wind", "Fog", "Hail"}) {
    page += "<div class=teaser><h3><a href=/" + std::string(topic) + ".html>" + topic +
            " is coming</a></h3><p>" + Sentences(topic, 1) + "</p></div>";
  }
  return page + "</div></div>";
}

// A story and its readers' comments under one parent, each comment a block of the same kind.
std::string StoryOverComments() {
  std::string page = "<div class=main><div class=entry><p>" + Sentences("The parade", 4) +
                     "</p><p>" + Sentences("The march", 4) + "</p></div><div class=comments>";
  for (const char* reader : {"Ann", "Bob", "Cy"}) {
    page += "<div class=comment><p>" + Sentences(std::string("The view of ") + reader, 2) +
            "</p></div>";
  }
  return page + "</div></div>";
}

struct ManualCase {
  const char* name;
  std::string body;
  std::vector<std::string> kept;
  std::vector<std::string> dropped;
};

void PrintTo(const ManualCase& c, std::ostream* os) {
  *os << c.name;
}

class ManualPagesTest : public testing::TestWithParam<ManualCase> {};

TEST_P(ManualPagesTest, KeepsTheWholeArticle) {
  const ManualCase& c = GetParam();
  const std::string page = "<!doctype html><meta charset=utf-8><body>" + c.body;
  const std::optional<std::string> text = PageMainText(page);
  ASSERT_TRUE(text);
  for (const std::string& kept : c.kept) {
    EXPECT_NE(text->find(kept), std::string::npos) << kept << "\n" << *text;
  }
  for (const std::string& dropped : c.dropped) {
    EXPECT_EQ(text->find(dropped), std::string::npos) << dropped << "\n" << *text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Manuals, ManualPagesTest,
    testing::Values(ManualCase{"an API page's entries in sibling sections",
                               ApiPage(),
                               {"open_connection is described", "open_unix_connection is described",
                                "create_server is described", "start_tls is described",
                                "loop.create_server(host"},
                               {"Chapter 3"}},
                    ManualCase{"a reference of definition lists with notes between them",
                               KeyReference(),
                               {"Toggle fullscreen 0", "Toggle quick mask 1",
                                "The key 0 is described", "The key 1 is described"},
                               {"Chapter 3"}},
                    ManualCase{"an introduction over a list of commands",
                               IntroductionOverList(),
                               {"This section describes the Edit menu", "Undo is described",
                                "Paste is described"},
                               {"Chapter 3"}},
                    ManualCase{"a story beside a column of teasers",
                               StoryBesideTeasers(),
                               {"The storm is described", "The flood is described"},
                               {"Snow is coming", "Fog is described"}},
                    ManualCase{"a story over its readers' comments",
                               StoryOverComments(),
                               {"The parade is described", "The march is described"},
                               {"The view of Ann", "The view of Cy"}}),
    test::CaseName());

}  // namespace
}  // namespace quorvel

// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/Usage.h"

#include <cerrno>

#include "cli/SharedOptions.h"
#include "platform/Error.h"

namespace quorvel {
namespace {

// The synopses are shared by the program's whole usage and by each command's own help, so a change
// to a command's form shows in both. The spaces after them in UsageText depend on their lengths.
// The convert synopsis is 32 characters and gets three spaces. The text synopsis is 34 characters
// and gets one. Both descriptions thus start at the same column as those of the literal lines.
constexpr const char* kConvertSynopsis = "quorvel convert FOLDER [OPTIONS]";
constexpr const char* kTextSynopsis = "quorvel text [OPTIONS] [FILE...|-]";

// Each command's help is cut into an about paragraph, its own options and a closing part. This
// lets UsageText and the per-command helps put the shared options in different places between
// them.
constexpr const char* kConvertAbout =
    "Converts every page (a file named .htm or .html, in any letter case; with --mht\n"
    "also a web archive, a page saved as a single file: .mht or .mhtml) in the\n"
    "subfolders of FOLDER, at any depth, into plain text: the text of the page's body as\n"
    "a browser renders it. Pages directly in FOLDER are skipped unless --top-pages is\n"
    "given; when they are all there is, a hint on standard error says so. The folder\n"
    "of a page saved whole (X_files or X.files beside X.htm or X.html) holds its\n"
    "images and frames: no page in it is converted. Text files are written\n"
    "in the locale's code page (or as --encoding says) with CR LF line ends; existing\n"
    "files of the same name are replaced. Two pages whose texts go to one file (a.htm\n"
    "and a.html or a.mht, or a page named after its folder with --merge) are named on\n"
    "standard error: the later text is kept.\n";

// Only convert takes these. Every option is padded to one fixed column and each continuation line
// starts there, so a new option must keep that column for the descriptions to align.
constexpr const char* kConvertOptions =
    "  --no-per-page            do not write a .txt beside each page\n"
    "  --merge                  write one merged .txt per subfolder, inside it and named\n"
    "                           after it; index pages come first\n"
    "  --collapse-blank-lines   shrink runs of four or more blank lines, and delete every\n"
    "                           ideographic space (U+3000) from every line, paragraph\n"
    "                           indents included (a line of them alone is blank)\n"
    "  --natural-order          take the pages of a folder in natural order, numbers by\n"
    "                           their value, in digits or in Chinese numerals (ch2\n"
    "                           before ch10, 第九章 before 第十章 before 第101章); default:\n"
    "                           by name, letters compared without case\n"
    "  --header TEXT            first line of every file written, unless blank\n"
    "  --footer TEXT            last line of every file written, unless blank\n"
    "  --top-pages              convert the pages directly in FOLDER too, as those of a\n"
    "                           subfolder: a .txt beside each, and with --merge one\n"
    "                           inside FOLDER named after it; its subfolders' pages are\n"
    "                           converted as ever\n"
    "  --mht                    read web archives too (.mht or .mhtml, in any letter\n"
    "                           case: a page saved as a single file, by Internet Explorer,\n"
    "                           Chrome or Edge): a .txt beside each, merged with the\n"
    "                           folder's other pages in the same order (index.mht an\n"
    "                           index page)\n"
    "  -k, --keep-going         go on past a page that cannot be read: it is named on\n"
    "                           standard error, gets no .txt and is left out of its\n"
    "                           merged file; the run ends with status 1\n";

// The closing part of convert's help, after all its options. It names the exit statuses 0, 1 and 2
// and the folders left out.
constexpr const char* kConvertEnd =
    "Folders that cannot be read are named on standard error and their pages left out.\n"
    "Exit status: 0 done, 1 an error stopped the run (files written before it stay) or,\n"
    "with --keep-going, a page could not be read, 2 the folder does not exist or the\n"
    "arguments are wrong.\n";

// The paragraph about text, shown under its synopsis both in UsageText and in TextUsage.
constexpr const char* kTextAbout =
    "Writes the text of each page FILE to standard output, in the order given: the text\n"
    "that quorvel convert writes to the page's .txt, without header or footer, with LF\n"
    "line ends, each page's text ending with a newline. Without FILE, or with - alone,\n"
    "reads one page from standard input. Such a page has no folder: the style sheets it\n"
    "links to are not read (its own <style> elements are), nor, with the browser engine,\n"
    "any other file it links to. A web archive (a page saved as a single file, .mht or\n"
    "MHTML) is read as one by its first bytes, whatever its name, from standard input\n"
    "too: its page with the style sheets and frames it holds.\n";

// Only "--" belongs to text alone. TextUsage prints it after the shared options, and UsageText
// prints it under text's own "Options:" heading.
constexpr const char* kTextOptions =
    "  --                       the arguments after it are files, also those that begin\n"
    "                           with \"-\"\n";

// The closing part of text's help, after all its options. Its exit statuses differ from convert's:
// 1 here means a page could not be read.
constexpr const char* kTextEnd =
    "A page that cannot be read (missing, a folder, over its time or memory limit, an\n"
    "error of the engine) is named on standard error as \"quorvel: FILE: REASON\"; the\n"
    "other pages are still written.\n"
    "Exit status: 0 done, 1 a page could not be read, 2 the arguments are wrong.\n";

// Written once for both commands. UsageText shows it once at the end under "Options of both
// commands". ConvertUsage puts it after convert's own options, and TextUsage puts it before "--".
constexpr const char* kSharedOptions =
    "  --encoding NAME          the encoding of the text: locale (default: the locale's\n"
    "                           code page), utf-8, utf-8-bom (UTF-8 after a byte-order\n"
    "                           mark, which Windows' older Notepad needs for Chinese),\n"
    "                           gbk (code page 936 as Chinese Windows writes it; cp936\n"
    "                           and gb2312 name it too) or gb18030; names without case,\n"
    "                           \"-\" or \"_\" (utf8). A character the encoding lacks\n"
    "                           becomes \"?\" (in gbk, a no-break space a space)\n"
    "  --input-encoding NAME    read every page in this encoding, whatever it declares\n"
    "                           (gbk, gb18030, big5, utf-8, windows-1252, ...: the labels\n"
    "                           of web pages' charset); a byte-order mark still wins.\n"
    "                           With the browser engine, the frames of a frameset\n"
    "                           page are read as they declare, else as UTF-8\n"
    "  --main-content           keep only each page's main content (the article or\n"
    "                           chapter), without navigation, menus, related links,\n"
    "                           comments and footers; a page where none stands out (a\n"
    "                           list, a home page) keeps its whole text. With the\n"
    "                           browser engine it is found in the page as its scripts\n"
    "                           left it\n"
    "  --jobs N                 read pages with N worker processes, 1 to 256 (default: one\n"
    "                           per core); the text is the same for any N\n"
    "  --page-timeout SECONDS   a page that takes longer to read is an error (default\n"
    "                           60; 0: no limit; at most 86400)\n"
    "  --page-memory MIB        a page that needs more memory is an error (default\n"
    "                           2048; 384 to 1048576, the page reader's own program\n"
    "                           and libraries counted). Built-in engine only\n"
    "  --engine builtin|browser the engine that reads the pages: our own (default), or\n"
    "                           the real browser (Chromium through Qt WebEngine), which\n"
    "                           runs the pages' scripts; one page at a time, never\n"
    "                           reaching the network\n"
    "  --no-scripts             read each page as saved, as a browser with scripts off\n"
    "                           shows it: its <noscript> content shown, and with the\n"
    "                           browser engine none of its scripts run (the built-in\n"
    "                           engine never runs them, but hides <noscript> content)\n"
    "  --verbose                let the browser's own messages through to stderr: the\n"
    "                           pages' console output and its set-up reports\n";

// Appended only to the per-command helps. UsageText states -h and --help on its own synopsis line
// instead.
constexpr const char* kHelpOption = "  -h, --help               show this text\n";

}  // namespace

// Builds the whole program's help in a fixed order: the synopsis lines, convert's full section,
// text's full section, then the shared options last.
std::string UsageText() {
  // The first operand is made a std::string so that each + appends to a string. Adding a const
  // char* constant straight to another pointer would not compile.
  return std::string(
             "Usage:\n"
             "  quorvel                            open the window\n"
             "  ") +
         kConvertSynopsis + "   convert a folder tree into text files\n  " + kTextSynopsis +
         " write the text of pages to standard output\n"
         "  quorvel [COMMAND] -h, --help       show this text, or the command's own\n"
         "  quorvel --version                  show quorvel's version\n"
         "\n" +
         kConvertSynopsis + "\n\n" + kConvertAbout + "\nOptions:\n" + kConvertOptions + "\n" +
         kConvertEnd + "\n" + kTextSynopsis + "\n\n" + kTextAbout + "\nOptions:\n" + kTextOptions +
         "\n" + kTextEnd + "\nOptions of both commands:\n" + kSharedOptions;
}

// Built in this order: the synopsis, the about text, convert's own options, the shared options,
// -h, then the closing part after a blank line.
std::string ConvertUsage() {
  return std::string("Usage: ") + kConvertSynopsis + "\n\n" + kConvertAbout + "\nOptions:\n" +
         kConvertOptions + kSharedOptions + kHelpOption + "\n" + kConvertEnd;
}

// Same layout as ConvertUsage, but the shared options come before text's own "--" line.
std::string TextUsage() {
  return std::string("Usage: ") + kTextSynopsis + "\n\n" + kTextAbout + "\nOptions:\n" +
         kSharedOptions + kTextOptions + kHelpOption + "\n" + kTextEnd;
}

// Gives "Try 'quorvel convert --help'." for "convert". For an empty command it gives "Try 'quorvel
// --help'.", since the conditional space keeps a double space out.
std::string TryHelp(std::string_view command) {
  return "Try 'quorvel " + std::string(command) + (command.empty() ? "" : " ") + "--help'.\n";
}

// Both the byte count and the flush must succeed. Output is buffered, so a failure may show only
// when fflush pushes the bytes out.
int WriteHelp(std::string_view text, std::FILE* out, std::FILE* err) {
  if (std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0) {
    return kExitOk;
  }
  // Reads errno as the failing fwrite or fflush left it. A reader that closed the pipe (as "|
  // head" does) gets no message, only kExitOutputClosed.
  if (errno == EPIPE) return kExitOutputClosed;
  // Any other failure is named on err with its system reason and turns into kExitError, even
  // though the help text itself was not printed.
  std::fprintf(err, "quorvel: write error: %s\n", SystemReason(errno).c_str());
  return kExitError;
}

// The given version follows the program's name on the first line; every line after it is fixed
// text.
std::string VersionText(std::string_view version) {
  return "quorvel " + std::string(version) +
         "\n"
         "Copyright 2026 The Quorvel developers\n"
         "Licensed under the Apache License, Version 2.0\n"
         "<https://www.apache.org/licenses/LICENSE-2.0>: free software that you may use,\n"
         "change and share on its terms. It comes with no warranty of any kind.\n"
         "It uses Qt 6 and Qt WebEngine (LGPL-3 or GPL-2), gumbo (Apache-2.0) and\n"
         "uchardet (MPL-1.1 or GPL-2+ or LGPL-2.1+); see /usr/share/doc/quorvel/copyright.\n";
}

}  // namespace quorvel

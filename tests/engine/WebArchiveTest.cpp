// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/WebArchive.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "support/CaseName.h"

namespace quorvel {
namespace {

// A multipart/related archive of parts (each its headers, a blank line and its body), boundary
// "=_b", with CRLF line ends as archives are written; more goes into the top Content-Type.
std::string Multipart(std::initializer_list<std::string_view> parts, std::string_view more = "") {
  // The top Content-Type quotes the boundary "=_b", so the parser must strip the quotes before
  // matching the bare =_b on delimiter lines; more goes in before the blank line that ends the
  // headers, so "; start=\"<two@x>\"" becomes another parameter of that type.
  std::string s = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"=_b\"";
  (s += more) += "\r\n\r\n";
  // Each part gets its own "--=_b" line and a trailing CRLF; that CRLF belongs to the next
  // delimiter, not to the body, so a part ending in "\r\n\r\none" has the body "one".
  for (const std::string_view part : parts) ((s += "--=_b\r\n") += part) += "\r\n";
  // The close delimiter always ends archives built here; rows that need an archive cut short or
  // with an epilogue spell out their bytes by hand.
  return s + "--=_b--\r\n";
}

// One row: the bytes of a whole archive and the body Root() should give after any transfer
// decoding.
struct BodyCase {
  std::string name;
  std::string bytes;  // an archive
  std::string root;   // the body of its root part
};

// Only the name is printed, since the bytes can hold binary data and long bodies.
void PrintTo(const BodyCase& c, std::ostream* os) {
  *os << c.name;
}

// Shared by the TransferEncodings and RootChoice tables; each table's prefix keeps their case
// names apart.
class WebArchiveRootTest : public testing::TestWithParam<BodyCase> {};

TEST_P(WebArchiveRootTest, DecodesTheRootPart) {
  // Comparing the body checks both which part became the root and how its transfer encoding was
  // undone.
  EXPECT_EQ(WebArchive(GetParam().bytes).Root().body, GetParam().root);
}

// A single text/html part in a transfer encoding.
std::string Encoded(std::string_view encoding, std::string_view body) {
  // With no multipart type the top entity itself is the only part, and its own
  // Content-Transfer-Encoding applies to the body after the blank line.
  return "MIME-Version: 1.0\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: " +
         std::string(encoding) + "\r\n\r\n" + std::string(body);
}

// Quoted-printable: "=3D" gives '=', "=E4=B8=\r\n=AD" joins three bytes across a soft break, and
// white space between '=' and the line end belongs to the break. Base64 skips characters outside
// its alphabet, such as '*' and '!', and '=' padding inside the text does not stop it, so "YQ==",
// "Yg==" and "Yw" give "abc"; a last group of three characters still gives the two bytes it
// completes. 8bit, binary, unknown and missing encodings keep the bytes, so "=41" stays as
// written. Encoding names match in any case.
INSTANTIATE_TEST_SUITE_P(
    TransferEncodings, WebArchiveRootTest,
    testing::Values(
        BodyCase{"QuotedPrintableSoftBreaksAndEscapes",
                 Encoded("quoted-printable", "<p class=3D\"a\">=E4=B8=\r\n=AD</p>=\r\n"),
                 "<p class=\"a\">\xE4\xB8\xAD</p>"},
        BodyCase{"QuotedPrintableSoftBreakAfterWhiteSpace",
                 Encoded("quoted-printable", "a= \t\r\nb"), "ab"},
        BodyCase{"QuotedPrintableWithLfLineEnds", Encoded("quoted-printable", "a=\nb\nc"), "ab\nc"},
        // As mail readers read it: lower-case digits decode, an '=' that starts nothing stays.
        BodyCase{"QuotedPrintableLowerCaseAndBadEscapes",
                 Encoded("Quoted-Printable", "=e4=b8=ad =G1 =4 100% x="),
                 "\xE4\xB8\xAD =G1 =4 100% x"},
        BodyCase{"Base64WithLineBreaksAndJunk", Encoded("base64", "PHA+\r\n5Lit\r\n*!PC9w\r\nPg=="),
                 "<p>\xE4\xB8\xAD</p>"},
        BodyCase{"Base64PiecesOneAfterAnother", Encoded("BASE64", "YQ==\r\nYg==Yw"), "abc"},
        BodyCase{"Base64CutShort", Encoded("base64", "PHA+5Li"), "<p>\xE4\xB8"},
        BodyCase{"Base64OfJunkOnly", Encoded("base64", "*** ??? !!!"), ""},
        BodyCase{"EightBitAsItIs", Encoded("8bit", "<p>\xD6\xD0=41"), "<p>\xD6\xD0=41"},
        BodyCase{"BinaryAsItIs", Encoded("binary", std::string("a\0b", 3)), std::string("a\0b", 3)},
        BodyCase{"AnUnknownEncodingAsItIs", Encoded("x-uuencode", "=41"), "=41"},
        BodyCase{"NoEncodingAsItIs", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n=41",
                 "=41"}),
    test::CaseName());

// The start parameter picks the root by the Content-ID it names in angle brackets or by
// Content-Location. When start names no part, or a part that is not HTML, the first text/html or
// application/xhtml+xml part is the root, passing over parts of other types and a part with empty
// headers. A delimiter may end in spaces or tabs, while "--=_bx" or "--=_b-- x" are body lines.
// The preamble and epilogue are never parts, and without a close delimiter the last part runs to
// the end of input. In the last row the quoted boundary unescapes to a;b "c", its ';' kept.
INSTANTIATE_TEST_SUITE_P(
    RootChoice, WebArchiveRootTest,
    testing::Values(
        BodyCase{"StartByContentId",
                 Multipart({"Content-Type: text/html\r\nContent-ID: <one@x>\r\n\r\none",
                            "Content-Type: text/html\r\nContent-ID: <two@x>\r\n\r\ntwo"},
                           "; start=\"<two@x>\""),
                 "two"},
        BodyCase{"StartByLocation",
                 Multipart({"Content-Type: text/html\r\nContent-Location: http://a.example/1\r\n"
                            "\r\none",
                            "Content-Type: text/html\r\nContent-Location: http://a.example/2\r\n"
                            "\r\ntwo"},
                           "; start=http://a.example/2"),
                 "two"},
        BodyCase{"StartNamingNoPartLeavesTheFirstPage",
                 Multipart({"Content-Type: text/html\r\n\r\none"}, "; start=\"<gone@x>\""), "one"},
        BodyCase{"StartNamingNoPageLeavesTheFirstPage",
                 Multipart({"Content-Type: image/gif\r\nContent-ID: <logo@x>\r\n\r\nGIF89a",
                            "Content-Type: text/html\r\n\r\npage"},
                           "; start=\"<logo@x>\""),
                 "page"},
        BodyCase{"TheFirstPageAfterOtherParts",
                 Multipart({"Content-Type: text/plain\r\n\r\nplain",
                            "Content-Type: image/gif\r\n\r\nGIF89a", "\r\nno headers: text/plain",
                            "Content-Type: text/html\r\n\r\npage",
                            "Content-Type: text/html\r\n\r\nsecond"}),
                 "page"},
        BodyCase{"AnXhtmlPage", Multipart({"Content-Type: application/xhtml+xml\r\n\r\nxhtml"}),
                 "xhtml"},
        BodyCase{"ASinglePart",
                 "MIME-Version: 1.0\r\nContent-Type: text/html; charset=gbk\r\n\r\n<p>\xD6\xD0",
                 "<p>\xD6\xD0"},
        // Mail programs put a page and its plain text in multipart/alternative: one level of
        // multipart inside is opened, a second is not.
        BodyCase{"APageInsideAlternative",
                 Multipart({"Content-Type: multipart/alternative; boundary=in\r\n\r\n"
                            "--in\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
                            "--in\r\nContent-Type: text/html\r\n\r\ninner\r\n--in--"}),
                 "inner"},
        BodyCase{"TwoLevelsInsideAreNotOpened",
                 Multipart({"Content-Type: multipart/alternative; boundary=in\r\n\r\n"
                            "--in\r\nContent-Type: multipart/related; boundary=deep\r\n\r\n"
                            "--deep\r\nContent-Type: text/html\r\n\r\ndeep\r\n--deep--\r\n--in--",
                            "Content-Type: text/html\r\n\r\ntop"}),
                 "top"},
        BodyCase{"LfLineEnds",
                 "MIME-Version: 1.0\nContent-Type: multipart/related;\n boundary=b\n\n--b\n"
                 "Content-Type: text/html\n\nline 1\nline 2\n--b--\n",
                 "line 1\nline 2"},
        // A delimiter line may end in white space; a longer line that starts like one is body.
        BodyCase{"DelimitersAndLookalikes",
                 Multipart({"Content-Type: text/html\r\n\r\n--=_bx\r\n--=_b-- x\r\nend\r\n--=_b \t",
                            "Content-Type: text/html\r\n\r\nsecond"}),
                 "--=_bx\r\n--=_b-- x\r\nend"},
        BodyCase{"PreambleAndEpilogueLeftOut",
                 "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n"
                 "This is a multi-part message in MIME format.\r\n--b\r\n"
                 "Content-Type: text/html\r\n\r\npage\r\n--b--\r\nepilogue\r\n",
                 "page"},
        BodyCase{"CutShortWithoutItsCloseDelimiter",
                 "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
                 "Content-Type: text/html\r\n\r\n<p>cut short",
                 "<p>cut short"},
        // A boundary quoted, with a ';' and an escaped quote inside it; names of any case, a
        // folded header.
        BodyCase{"QuotedParametersAndFoldedHeaders",
                 "mime-version: 1.0\r\ncontent-TYPE: Multipart/Related; type=\"text/html\";\r\n"
                 "\tBOUNDARY=\"a;b \\\"c\\\"\"\r\n\r\n--a;b \"c\"\r\nCONTENT-type:\r\n"
                 " text/HTML\r\n\r\npage\r\n--a;b \"c\"--",
                 "page"}),
    test::CaseName());

// One archive of three parts checks the fields parsed from a part's headers and the raw lookup of
// a header by name.
TEST(WebArchiveTest, APartsHeadersAndFields) {
  const WebArchive archive(Multipart(
      {"content-TYPE: Text/HTML;\r\n\tCharSet=\"GB2312\"\r\nCONTENT-LOCATION: http://a.example/\r\n"
       " very/long/page.htm\r\ncontent-id: <p1@x>\r\nX-Note: two\r\n  lines\r\n\r\npage",
       "Content-Type: text/css\r\nContent-Location: =?gb2312?B?1tDOxA==?=.css\r\n\r\ncss",
       "Content-Type: nonsense\r\n\r\nplain"}));
  // The part typed "nonsense" is kept; its type just reads as text/plain.
  ASSERT_EQ(archive.Parts().size(), 3u);
  const ArchivePart& page = archive.Root();
  // The media type comes lower-cased and without its parameters.
  EXPECT_EQ(page.mediaType, "text/html");
  // The charset keeps the case it was written in; only its quotes are removed.
  EXPECT_EQ(page.charset, "GB2312");
  // A URL's folds go with the white space they brought; other values keep it.
  EXPECT_EQ(page.location, "http://a.example/very/long/page.htm");
  // contentId drops the angle brackets, while Header returns the raw value with them.
  EXPECT_EQ(page.contentId, "p1@x");
  // Header names match in any case; the fold of X-Note loses only its CRLF, so the two spaces that
  // began the next line stay.
  EXPECT_EQ(page.Header("x-note"), "two  lines");
  EXPECT_EQ(page.Header("Content-ID"), "<p1@x>");
  // A header the part lacks gives nullopt, not an empty string.
  EXPECT_EQ(page.Header("Subject"), std::nullopt);
  // Address() here equals the location with its fold removed.
  EXPECT_EQ(page.Address(), "http://a.example/very/long/page.htm");
  // An encoded word's location in its charset, decoded.
  EXPECT_EQ(archive.Parts()[1].location, "\xE4\xB8\xAD\xE6\x96\x87.css");
  // An unparseable Content-Type reads as text/plain.
  EXPECT_EQ(archive.Parts()[2].mediaType, "text/plain");
}

// A link, the address of the page it appears in, and the body of the part it should find, or
// nullopt for none.
struct LookupCase {
  std::string link;
  std::string base;
  std::optional<std::string> body;  // of the part found
};

// Link and base together tell the rows apart in failure output.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.link << " from " << c.base;
}

class WebArchiveLookupTest : public testing::TestWithParam<LookupCase> {};

// Static, so the archive is parsed once for all rows. Its top-level Content-Location is a
// directory, so relative part locations such as today.htm and style/site.css resolve under it; the
// last two parts share one location, and one Content-ID holds a '%'.
TEST_P(WebArchiveLookupTest, FindsThePartALinkNames) {
  // Relative locations resolve against the archive's own Content-Location.
  static const WebArchive archive(
      "MIME-Version: 1.0\r\nContent-Location: http://a.example/news/\r\n"
      "Content-Type: multipart/related; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/html\r\nContent-Location: today.htm\r\n\r\nroot\r\n"
      "--b\r\nContent-Type: text/css\r\nContent-Location: style/site.css\r\n\r\nsite\r\n"
      "--b\r\nContent-Type: image/gif\r\nContent-ID: <logo%1@x>\r\n\r\nlogo\r\n"
      "--b\r\nContent-Type: text/css\r\nContent-Location: cid:css-1@mhtml.blink\r\n\r\ninline\r\n"
      "--b\r\nContent-Type: text/css\r\nContent-Location: http://a.example/my%20files/a.css\r\n"
      "\r\nspace\r\n"
      "--b\r\nContent-Type: text/html\r\nContent-Location: frame.htm#top\r\n\r\nframe\r\n"
      "--b\r\nContent-Type: text/css\r\nContent-Location: /dup.css\r\n\r\nfirst\r\n"
      "--b\r\nContent-Type: text/css\r\nContent-Location: /dup.css\r\n\r\nsecond\r\n--b--\r\n");
  // Find resolves the link against base and returns a pointer to a part inside the archive, or
  // nullptr when none matches.
  const ArchivePart* part = archive.Find(GetParam().link, GetParam().base);
  // Each part's body is different, so comparing bodies shows which part matched.
  EXPECT_EQ(part ? std::optional<std::string>(part->body) : std::nullopt, GetParam().body);
}

// The root page's address: its location today.htm resolved against the archive's directory.
constexpr const char* kToday = "http://a.example/news/today.htm";

// " ./style/../style/site.css " is trimmed and its dot segments removed, giving the address of
// style/site.css; an absolute link with an upper-case scheme needs no base. From a page in another
// directory the same relative link resolves elsewhere and finds nothing. A cid: link matches a
// Content-ID after percent-decoding, so "logo%251@x" finds "<logo%1@x>" and "logo@x" does not,
// whatever the scheme's case. "my files" matches a location spelled with %20, fragments are
// ignored, the empty link finds nothing, and of two parts at one location the first wins.
INSTANTIATE_TEST_SUITE_P(
    Table, WebArchiveLookupTest,
    testing::Values(
        LookupCase{"style/site.css", kToday, "site"},
        LookupCase{" ./style/../style/site.css ", kToday, "site"},
        LookupCase{"/news/style/site.css", kToday, "site"},
        LookupCase{"//a.example/news/style/site.css", kToday, "site"},
        LookupCase{"HTTP://a.example/news/style/site.css", "", "site"},
        LookupCase{"style/site.css", "http://a.example/other/page.htm", std::nullopt},
        LookupCase{"http://b.example/news/style/site.css", kToday, std::nullopt},
        LookupCase{"cid:logo%251@x", kToday, "logo"}, LookupCase{"CID:logo%251@x", kToday, "logo"},
        LookupCase{"cid:logo@x", kToday, std::nullopt},
        LookupCase{"cid:css-1@mhtml.blink", kToday, "inline"},
        LookupCase{"../my files/a.css", kToday, "space"}, LookupCase{"frame.htm", kToday, "frame"},
        LookupCase{"frame.htm#other", kToday, "frame"}, LookupCase{"today.htm", kToday, "root"},
        LookupCase{"", kToday, std::nullopt}, LookupCase{"missing.css", kToday, std::nullopt},
        LookupCase{"../dup.css", kToday, "first"}),
    test::CaseName());

// Archive bytes, the exact message expected, and limits that stay at their defaults unless a row
// sets a field by designated initializer.
struct BadArchiveCase {
  std::string name;
  std::string bytes;
  std::string error;
  WebArchiveLimits limits = {};
};

void PrintTo(const BadArchiveCase& c, std::ostream* os) {
  *os << c.name;
}

class BadWebArchiveTest : public testing::TestWithParam<BadArchiveCase> {};

// Building the archive must throw Error; if it returns instead, the failure shows up to 80 bytes
// of the root it took as the page.
TEST_P(BadWebArchiveTest, RaisesItsReason) {
  try {
    const WebArchive archive(GetParam().bytes, GetParam().limits);
    // FAIL returns from the test body, so the archive is not used past this point.
    FAIL() << "no error; root: " << archive.Root().body.substr(0, 80);
  } catch (const Error& e) {
    // The whole message is compared, so rewording any reason changes these rows.
    EXPECT_EQ(std::string(e.what()), GetParam().error);
  }
}

// An archive of count images between a first part and a last.
std::string ManyParts(std::string_view first, int count, std::string_view last) {
  // The boundary here is the bare b, unquoted.
  std::string s = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n";
  ((s += "--b\r\n") += first) += "\r\n";
  // Each image is a full part with its own delimiter, so the archive holds count + 2 parts in all.
  for (int i = 0; i < count; ++i) s += "--b\r\nContent-Type: image/gif\r\n\r\nGIF89a\r\n";
  // Parts come in the order first, the images, last, then the close delimiter.
  return s + "--b\r\n" + std::string(last) + "\r\n--b--\r\n";
}

// Shared by every row in which no HTML part is read, whether the archive has none or has one only
// past where reading stops.
const std::string kNoPage = "It is a web archive without a page: none of its parts is HTML";

// A boundary parameter that is missing or empty fails before any part is read. "--b" in the middle
// of a line begins no part, and headers cut short before their blank line give no parts either. A
// page over partBytes by one byte fails the whole archive, while an oversized part that is not the
// page is only dropped, as the next test shows. With parts set to 3, an archive of one style
// sheet, two images and a page stops after the second image, so its page is never reached.
INSTANTIATE_TEST_SUITE_P(
    Table, BadWebArchiveTest,
    testing::Values(
        BadArchiveCase{"NoBoundary",
                       "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=text/html\r\n"
                       "\r\n--\r\nContent-Type: text/html\r\n\r\npage",
                       "It is a web archive whose multipart type names no boundary"},
        BadArchiveCase{"AnEmptyBoundary",
                       "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"\"\r\n\r\n"
                       "--\r\n\r\npage",
                       "It is a web archive whose multipart type names no boundary"},
        BadArchiveCase{"ABoundaryThatNeverBeginsALine",
                       "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n"
                       "<html> --b </html>",
                       "It is a web archive without parts: its boundary never begins a line"},
        BadArchiveCase{"CutShortInItsHeaders",
                       "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n boundary=b",
                       "It is a web archive without parts: its boundary never begins a line"},
        BadArchiveCase{"NoHtmlPart",
                       Multipart({"Content-Type: text/css\r\n\r\np {}",
                                  "Content-Type: image/gif\r\n\r\nGIF89a"}),
                       kNoPage},
        BadArchiveCase{"ASinglePartOfPlainText",
                       "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nplain", kNoPage},
        BadArchiveCase{"NothingAtAll", "", kNoPage},
        // What follows the close delimiter is no part.
        BadArchiveCase{"APageOnlyAfterTheEnd",
                       "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n"
                       "\r\n--b\r\nContent-Type: text/plain\r\n\r\nplain\r\n--b--\r\n--b\r\n"
                       "Content-Type: text/html\r\n\r\nafter the end\r\n",
                       kNoPage},
        BadArchiveCase{"APageOverTheLimit",
                       Multipart({"Content-Type: text/html\r\n\r\n" +
                                  std::string((std::size_t{1} << 20) + 1, 'x')}),
                       "It is a web archive whose page is over 1 MiB",
                       WebArchiveLimits{.partBytes = std::size_t{1} << 20}},
        // Parts past the cap are not read: a page among them is none.
        BadArchiveCase{"APageAfterThePartsRead",
                       ManyParts("Content-Type: text/css\r\n\r\ncss", 2,
                                 "Content-Type: text/html\r\n\r\npage"),
                       kNoPage, WebArchiveLimits{.parts = 3}}),
    test::CaseName());

// This archive has 10002 parts with the page first.
TEST(WebArchiveTest, PartsOverTheLimitsAreLeftOut) {
  // Thousands of parts: the first ones are read, up to the cap.
  const WebArchive many(ManyParts("Content-Type: text/html\r\n\r\npage", 10000,
                                  "Content-Type: text/css\r\n\r\nlast"));
  // Only the first WebArchiveLimits().parts parts are kept, however many follow.
  EXPECT_EQ(many.Parts().size(), WebArchiveLimits().parts);
  // The last part kept is an image, so the style sheet at the end was left out with the images
  // past the cap.
  EXPECT_EQ(many.Parts().back().mediaType, "image/gif");

  // A part larger than the limit is not kept, nor found.
  const WebArchive large(
      Multipart({"Content-Type: text/html\r\n\r\npage",
                 "Content-Type: image/gif\r\nContent-Location: http://a.example/big.gif\r\n\r\n" +
                     std::string((std::size_t{1} << 20) + 1, 'x'),
                 "Content-Type: text/css\r\nContent-Location: http://a.example/s.css\r\n\r\ncss"}),
      WebArchiveLimits{.partBytes = std::size_t{1} << 20});
  // The image one byte over 1 MiB is dropped while the parts on either side of it stay, so
  // dropping one part does not end reading.
  EXPECT_EQ(large.Parts().size(), 2u);
  EXPECT_EQ(large.Root().body, "page");
  // Find cannot return a dropped part, even by its exact absolute location.
  EXPECT_EQ(large.Find("http://a.example/big.gif", ""), nullptr);
  // ASSERT rather than EXPECT stops the test before the pointer is dereferenced below.
  ASSERT_NE(large.Find("http://a.example/s.css", ""), nullptr);
  EXPECT_EQ(large.Find("http://a.example/s.css", "")->body, "css");
}

// An archive built so that a pass of quadratic time takes minutes over it, linear a second: a
// location of 200,000 starts of encoded words whose end comes last, and a page of as many lines
// that start like a delimiter.
TEST(LargePagesTest, AWebArchiveOfManyStartsAndLookalikesIsReadOnce) {
  // Both strings grow in one loop of 200,000 rounds.
  std::string starts;
  std::string lookalikes;
  for (int i = 0; i < 200000; ++i) {
    // Each "=?x?q?a" looks like the start of an encoded word, but none ends until the single "?="
    // after the last one.
    starts += "=?x?q?a";
    // Each line starts like the delimiter --=_b, but the x after it makes it body; at 8 bytes a
    // line this gives 1,600,000 bytes.
    lookalikes += "--=_bx\r\n";
  }
  // The location header holds 1,400,002 bytes: 200,000 starts of 7 bytes and the closing "?=".
  const WebArchive archive(Multipart(
      {"Content-Type: text/html\r\nContent-Location: " + starts + "?=\r\n\r\n" + lookalikes}));
  // The location comes back unchanged, so none of the starts was taken for an encoded word.
  EXPECT_EQ(archive.Root().location, starts + "?=");
  // Equal sizes show that no lookalike ended the part: the lookalikes' own last CRLF stays in the
  // body, and only the CRLF that Multipart adds goes with the delimiter.
  EXPECT_EQ(archive.Root().body.size(), lookalikes.size());
}

// A row: the first bytes of a file and whether IsWebArchive should take it for an archive.
struct StartCase {
  std::string name;
  std::string bytes;
  bool archive;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class IsWebArchiveTest : public testing::TestWithParam<StartCase> {};

TEST_P(IsWebArchiveTest, ToldByItsFirstBytes) {
  // Only the bytes given are seen, so a row can stop partway through the headers.
  EXPECT_EQ(IsWebArchive(GetParam().bytes), GetParam().archive);
}

// A file counts as an archive when its opening header block, before any blank line, holds a
// MIME-Version header or a multipart/related Content-Type, in any case and with LF or CRLF line
// ends, even if the blank line never comes. It does not when the first line is no header, such as
// a doctype, an HTML comment or an HTTP status line, when that line is blank or a folded
// continuation, when MIME-Version comes only after the blank line, or when the only header is a
// single part's text/html type, which WebArchive itself still reads.
INSTANTIATE_TEST_SUITE_P(
    Table, IsWebArchiveTest,
    testing::Values(
        StartCase{"Chromiums",
                  "From: <Saved by Blink>\r\nSnapshot-Content-Location: file:///tmp/a.html\r\n"
                  "Subject: =?utf-8?Q?=E6=B5=8B?=\r\n =?utf-8?Q?=E8=AF=95?=\r\n"
                  "Date: Wed, 16 Dec 2026 14:33:37 GMT\r\nMIME-Version: 1.0\r\n",
                  true},
        StartCase{"InternetExplorers",
                  "From: <Saved by Windows Internet Explorer 8>\r\nSubject: news\r\n"
                  "Date: Fri, 12 May 2006 10:20:31 +0800\r\nMIME-Version: 1.0\r\n"
                  "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n",
                  true},
        StartCase{"MultipartRelatedWithoutMimeVersion",
                  "content-type: Multipart/Related; boundary=b\n\n", true},
        StartCase{"CutBeforeItsBlankLine", "MIME-Version: 1.0", true},
        StartCase{"ASinglePartsTypeAlone", "Content-Type: text/html\r\n\r\n<p>", false},
        StartCase{"APage", "<!DOCTYPE html>\r\n<html><head>\r\nMIME-Version: 1.0", false},
        StartCase{"APageWithAColonFirst", "<!-- saved from url=(0022)http://a.example/ -->", false},
        StartCase{"AnHttpResponse", "HTTP/1.1 200 OK\r\nMIME-Version: 1.0\r\n", false},
        StartCase{"ABlankLineFirst", "\r\nMIME-Version: 1.0\r\n", false},
        StartCase{"AFoldedLineFirst", " MIME-Version: 1.0\r\n", false},
        StartCase{"AfterTheBlankLine", "X-Note: a\r\n\r\nMIME-Version: 1.0\r\n", false},
        StartCase{"Nothing", "", false}),
    test::CaseName());

// A base address, a reference, and the address the reference should resolve to.
struct ResolutionCase {
  std::string base;
  std::string reference;
  std::string resolved;
};

// Only the reference is printed, since most rows share kBase.
void PrintTo(const ResolutionCase& c, std::ostream* os) {
  *os << c.reference;
}

class ResolveReferenceTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolveReferenceTest, AsRfc3986Resolves) {
  // ResolveReference works on strings, so each result is compared as text.
  EXPECT_EQ(ResolveReference(GetParam().base, GetParam().reference), GetParam().resolved);
}

// RFC 3986's own examples of normal and abnormal references, then locations of saved pages.
constexpr const char* kBase = "http://a/b/c/d;p?q";

// On the base path /b/c/d;p, ".." drops d;p and then c, giving /b/; "g;x=1/../y" removes g;x=1 and
// gives /b/c/y; "?y" replaces only the query and the empty reference gives the base back. A
// fragment such as "#s/../x" is kept as written, with no dot segments removed. A base with no path
// gets a '/' before g, a relative base still merges and loses its "./", an empty base returns the
// reference as it is, and a reference with a scheme of its own, such as cid:, comes back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveReferenceTest,
    testing::Values(
        ResolutionCase{kBase, "g:h", "g:h"}, ResolutionCase{kBase, "g", "http://a/b/c/g"},
        ResolutionCase{kBase, "./g", "http://a/b/c/g"},
        ResolutionCase{kBase, "g/", "http://a/b/c/g/"}, ResolutionCase{kBase, "/g", "http://a/g"},
        ResolutionCase{kBase, "//g", "http://g"}, ResolutionCase{kBase, "?y", "http://a/b/c/d;p?y"},
        ResolutionCase{kBase, "g?y", "http://a/b/c/g?y"},
        ResolutionCase{kBase, "#s", "http://a/b/c/d;p?q#s"},
        ResolutionCase{kBase, "g?y#s", "http://a/b/c/g?y#s"},
        ResolutionCase{kBase, ";x", "http://a/b/c/;x"},
        ResolutionCase{kBase, "", "http://a/b/c/d;p?q"},
        ResolutionCase{kBase, ".", "http://a/b/c/"}, ResolutionCase{kBase, "..", "http://a/b/"},
        ResolutionCase{kBase, "../g", "http://a/b/g"}, ResolutionCase{kBase, "../..", "http://a/"},
        ResolutionCase{kBase, "../../../g", "http://a/g"},
        ResolutionCase{kBase, "/./g", "http://a/g"}, ResolutionCase{kBase, "/../g", "http://a/g"},
        ResolutionCase{kBase, "g.", "http://a/b/c/g."},
        ResolutionCase{kBase, "..g", "http://a/b/c/..g"},
        ResolutionCase{kBase, "./g/.", "http://a/b/c/g/"},
        ResolutionCase{kBase, "g;x=1/../y", "http://a/b/c/y"},
        ResolutionCase{kBase, "g#s/../x", "http://a/b/c/g#s/../x"},
        ResolutionCase{"http://a", "g", "http://a/g"},
        ResolutionCase{"file:///C:/Docs/news.htm", "news_files/s.css",
                       "file:///C:/Docs/news_files/s.css"},
        ResolutionCase{"file:///C:/Docs/news.htm", "cid:css-1@mhtml.blink",
                       "cid:css-1@mhtml.blink"},
        ResolutionCase{"news.htm", "news_files/./s.css", "news_files/s.css"},
        ResolutionCase{"", "s.css", "s.css"}),
    test::CaseName());

}  // namespace
}  // namespace quorvel

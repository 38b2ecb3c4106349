// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/WebArchive.h"

#include <cstdint>

#include "engine/Encoding.h"
#include "platform/Ascii.h"
#include "platform/Error.h"

namespace quorvel {
namespace {

// A header's value keeps a '\n' where it was folded, so that a URL's folds can go with the
// white space they brought (RFC 2557) while other values keep it (RFC 5322 unfolding).
using Headers = std::vector<std::pair<std::string, std::string>>;

// The line at pos without its line break (LF, or CRLF as RFC 5322 writes it); next is where the
// line after it starts.
std::string_view LineAt(std::string_view s, std::size_t pos, std::size_t& next) {
  std::size_t end = s.find('\n', pos);
  if (end == std::string_view::npos) {
    end = s.size();
    next = end;
  } else {
    next = end + 1;
  }
  std::string_view line = s.substr(pos, end - pos);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool IsFoldedLine(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// A header line's name (RFC 5322: printable ASCII but the colon), or nothing for a line that is
// no header. White space before the colon is the old syntax's, still written.
std::optional<std::string_view> HeaderName(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  for (const char c : name) {
    if (c <= ' ' || c > '~') return std::nullopt;
  }
  return name;
}

// Reads the header section at the start of s, up to its blank line or the end; s is left with
// what follows. A line that is no header is passed over, as mail readers pass it over.
Headers ReadHeaders(std::string_view& s) {
  Headers headers;
  bool skipping = false;  // the folds of a line passed over go with it
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next;
    const std::string_view line = LineAt(s, pos, next);
    pos = next;
    if (line.empty()) break;
    if (IsFoldedLine(line)) {
      if (!skipping && !headers.empty()) (headers.back().second += '\n') += line;
      continue;
    }
    const std::optional<std::string_view> name = HeaderName(line);
    skipping = !name;
    if (name) {
      headers.emplace_back(AsciiLowerCase(*name), std::string(line.substr(line.find(':') + 1)));
    }
  }
  s.remove_prefix(pos);
  return headers;
}

// RFC 5322 unfolding: the line breaks go, the white space stays.
std::string Unfolded(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c != '\n') out += c;
  }
  return std::string(TrimAsciiWhitespace(out));
}

// A URL's unfolding: the white space that folding brought goes too.
std::string UnfoldedUrl(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\n') {
      out += value[i];
      continue;
    }
    while (i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t')) ++i;
  }
  return std::string(TrimAsciiWhitespace(out));
}

std::optional<std::string_view> FindHeader(const Headers& headers, std::string_view name) {
  for (const auto& [n, value] : headers) {
    if (n == name) return value;
  }
  return std::nullopt;
}

// A Content-Type (RFC 2045): its type/subtype in lower case and its parameters, names in lower
// case, quoted values unquoted.
struct ContentType {
  std::string mediaType;
  std::vector<std::pair<std::string, std::string>> parameters;

  std::optional<std::string_view> Parameter(std::string_view name) const {
    for (const auto& [n, value] : parameters) {
      if (n == name) return value;
    }
    return std::nullopt;
  }
};

ContentType ParseContentType(std::string_view value) {
  ContentType type;
  std::size_t pos = std::min(value.find(';'), value.size());
  type.mediaType = AsciiLowerCase(TrimAsciiWhitespace(value.substr(0, pos)));
  while (pos < value.size()) {
    ++pos;  // the ';'
    const std::size_t nameEnd = std::min(value.find_first_of("=;", pos), value.size());
    std::string name = AsciiLowerCase(TrimAsciiWhitespace(value.substr(pos, nameEnd - pos)));
    pos = nameEnd;
    if (pos == value.size() || value[pos] == ';') continue;
    ++pos;  // the '='
    while (pos < value.size() && IsAsciiWhitespace(value[pos])) ++pos;
    std::string parameter;
    if (pos < value.size() && value[pos] == '"') {
      for (++pos; pos < value.size() && value[pos] != '"'; ++pos) {
        if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
        parameter += value[pos];
      }
      pos = std::min(value.find(';', pos), value.size());
    } else {
      const std::size_t end = std::min(value.find(';', pos), value.size());
      parameter = TrimAsciiWhitespace(value.substr(pos, end - pos));
      pos = end;
    }
    if (!name.empty()) type.parameters.emplace_back(std::move(name), std::move(parameter));
  }
  return type;
}

// RFC 2045 quoted-printable, read as mail readers read it: an '=' that starts no escape and no
// soft line break stays as it is, and an escape's digits may be lower case.
std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '=') {
      out += s[i];
      continue;
    }
    // A soft line break: '=' at a line's end, white space after it allowed.
    std::size_t j = i + 1;
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
    if (j == s.size() || s[j] == '\n') {
      i = j;
      continue;
    }
    if (s[j] == '\r' && (j + 1 == s.size() || s[j + 1] == '\n')) {
      i = j + 1;
      continue;
    }
    if (i + 2 < s.size() && IsAsciiHexDigit(s[i + 1]) && IsAsciiHexDigit(s[i + 2])) {
      out += static_cast<char>(AsciiHexValue(s[i + 1]) * 16 + AsciiHexValue(s[i + 2]));
      i += 2;
      continue;
    }
    out += '=';
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// RFC 2045 base64: characters outside its alphabet (line breaks, junk) are passed over, and
// padding ends a group, so that pieces encoded one after another decode as a whole.
std::string DecodeBase64(std::string_view s) {
  std::string out;
  out.reserve(s.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : s) {
    if (c == '=') {
      count = 0;
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

std::string DecodeTransfer(std::string_view body, const Headers& headers) {
  const std::string encoding =
      AsciiLowerCase(Unfolded(FindHeader(headers, "content-transfer-encoding").value_or("")));
  if (encoding == "quoted-printable") return DecodeQuotedPrintable(body);
  if (encoding == "base64") return DecodeBase64(body);
  return std::string(body);  // 7bit, 8bit, binary, and what no reader knows
}

// RFC 2047, an encoded word "=?charset?B|Q?text?=" at pos, decoded to UTF-8; end is where it
// ends. Nothing when there is none, or its charset is unknown. close is the last "?=" found,
// kept from one call to the next, so that a value of many starts and no end is read once.
std::optional<std::string> EncodedWordAt(std::string_view s, std::size_t pos, std::size_t& end,
                                         std::size_t& close) {
  if (s.substr(pos, 2) != "=?") return std::nullopt;
  const std::size_t charsetEnd = s.find('?', pos + 2);
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= s.size() ||
      s[charsetEnd + 2] != '?') {
    return std::nullopt;
  }
  const char kind = AsciiLower(s[charsetEnd + 1]);
  if (close < charsetEnd + 3) close = s.find("?=", charsetEnd + 3);
  const std::size_t textEnd = close;
  if ((kind != 'b' && kind != 'q') || textEnd == std::string_view::npos) return std::nullopt;
  std::string_view charset = s.substr(pos + 2, charsetEnd - pos - 2);
  charset = charset.substr(0, charset.find('*'));  // RFC 2231's language
  const std::optional<EncodingName> encoding = GetEncoding(charset);
  if (!encoding) return std::nullopt;
  const std::string_view text = s.substr(charsetEnd + 3, textEnd - charsetEnd - 3);
  std::string bytes;
  if (kind == 'b') {
    bytes = DecodeBase64(text);
  } else {
    std::string underscores(text);
    for (char& c : underscores) {
      if (c == '_') c = ' ';
    }
    bytes = DecodeQuotedPrintable(underscores);
  }
  end = textEnd + 2;
  return DecodeToUtf8(bytes, *encoding);
}

// A header value with its encoded words decoded; the white space between two of them goes.
std::string DecodeEncodedWords(std::string_view s) {
  std::string out;
  std::string space;
  bool afterWord = false;
  std::size_t close = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t end;
    if (std::optional<std::string> word = EncodedWordAt(s, i, end, close)) {
      if (!afterWord) out += space;
      space.clear();
      out += *word;
      afterWord = true;
      i = end;
      continue;
    }
    if (s[i] == ' ' || s[i] == '\t') {
      space += s[i++];
      continue;
    }
    out += space;
    space.clear();
    out += s[i++];
    afterWord = false;
  }
  return out + space;
}

// What two locations of one part have in common: no fragment, no escapes, the scheme in lower
// case. Archives escape what pages write plainly ("%20" for a space), and the other way round.
std::string LocationKey(std::string_view url) {
  std::string key = PercentDecoded(url.substr(0, url.find('#')));
  const std::size_t colon = key.find_first_of(":/?#");
  if (colon != std::string::npos && key[colon] == ':') {
    for (std::size_t i = 0; i < colon; ++i) key[i] = AsciiLower(key[i]);
  }
  return key;
}

// RFC 3986, appendix B: a URI reference's five components.
struct UriComponents {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

UriComponents SplitUri(std::string_view s) {
  UriComponents uri;
  const std::size_t colon = s.find_first_of(":/?#");
  if (colon != std::string_view::npos && colon > 0 && s[colon] == ':') {
    uri.scheme = s.substr(0, colon);
    s.remove_prefix(colon + 1);
  }
  if (s.starts_with("//")) {
    const std::size_t end = std::min(s.find_first_of("/?#", 2), s.size());
    uri.authority = s.substr(2, end - 2);
    s.remove_prefix(end);
  }
  const std::size_t pathEnd = std::min(s.find_first_of("?#"), s.size());
  uri.path = s.substr(0, pathEnd);
  s.remove_prefix(pathEnd);
  if (s.starts_with('?')) {
    const std::size_t end = std::min(s.find('#'), s.size());
    uri.query = s.substr(1, end - 1);
    s.remove_prefix(end);
  }
  if (s.starts_with('#')) uri.fragment = s.substr(1);
  return uri;
}

// RFC 3986, "Remove Dot Segments", segment by segment.
std::string RemoveDotSegments(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> segments;
  bool endsInFolder = false;  // a last "." or ".." leaves the path ending in '/'
  for (std::size_t start = absolute ? 1 : 0;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view segment = path.substr(start, end - start);
    endsInFolder = segment == "." || segment == "..";
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += '/';
    out += segments[i];
  }
  if (endsInFolder && !segments.empty()) out += '/';
  return out;
}

// RFC 3986, "Merge Paths".
std::string MergePaths(const UriComponents& base, std::string_view path) {
  if (base.authority && base.path.empty()) return "/" + std::string(path);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(base.path.substr(0, slash + 1)) + std::string(path);
}

constexpr std::string_view kWebArchive = "It is a web archive ";

// A part as read from the archive, its body still in its transfer encoding.
struct RawPart {
  Headers headers;
  std::string_view body;
  std::string base;  // the location its own relative location resolves against
};

// The bodies of a multipart body's parts (RFC 2046), between delimiter lines: "--" and the
// boundary at a line's start, white space after it allowed. The close delimiter ends the last
// part; in an archive cut short, the end of its bytes. At most max parts.
std::vector<std::string_view> SplitMultipart(std::string_view body, std::string_view boundary,
                                             std::size_t max) {
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<std::string_view> parts;
  std::optional<std::size_t> partStart;
  for (std::size_t pos = 0; pos < body.size() && parts.size() < max;) {
    std::size_t next;
    std::string_view line = LineAt(body, pos, next);
    if (line.starts_with(delimiter)) {
      line.remove_prefix(delimiter.size());
      const bool close = line.starts_with("--");
      if (close) line.remove_prefix(2);
      if (line.find_first_not_of(" \t") == std::string_view::npos) {
        if (partStart) {
          // The line break before a delimiter belongs to it.
          std::string_view part = body.substr(*partStart, pos - *partStart);
          if (part.ends_with('\n')) part.remove_suffix(1);
          if (part.ends_with('\r')) part.remove_suffix(1);
          parts.push_back(part);
        }
        if (close) return parts;
        partStart = next;
      }
    }
    pos = next;
  }
  if (partStart && *partStart < body.size() && parts.size() < max) {
    parts.push_back(body.substr(*partStart));
  }
  return parts;
}

ContentType ContentTypeOf(const Headers& headers) {
  return ParseContentType(Unfolded(FindHeader(headers, "content-type").value_or("")));
}

// The location that a part's relative locations resolve against (RFC 2557): its Content-Base,
// else its own Content-Location, resolved against the one of the part around it.
std::string BaseOf(const Headers& headers, std::string_view outer) {
  std::optional<std::string_view> base = FindHeader(headers, "content-base");
  if (!base) base = FindHeader(headers, "content-location");
  if (!base) return std::string(outer);
  return ResolveReference(outer, DecodeEncodedWords(UnfoldedUrl(*base)));
}

// The parts of a multipart body, a multipart part inside it opened too (multipart/alternative
// around a page and its plain text, as mail programs write it), one level deep.
void AddParts(std::string_view body, std::string_view boundary, std::string_view base,
              bool openInner, std::size_t max, std::vector<RawPart>& parts) {
  for (std::string_view text : SplitMultipart(body, boundary, max - parts.size())) {
    if (parts.size() >= max) return;
    RawPart part{ReadHeaders(text), text, std::string(base)};
    const ContentType type = ContentTypeOf(part.headers);
    const std::optional<std::string_view> inner = type.Parameter("boundary");
    if (openInner && type.mediaType.starts_with("multipart/") && inner && !inner->empty()) {
      AddParts(part.body, *inner, BaseOf(part.headers, base), false, max, parts);
      continue;
    }
    parts.push_back(std::move(part));
  }
}

std::string ContentIdOf(const Headers& headers) {
  std::string id = Unfolded(FindHeader(headers, "content-id").value_or(""));
  if (id.starts_with('<') && id.ends_with('>') && id.size() >= 2) id = id.substr(1, id.size() - 2);
  return id;
}

// An archive part without its body, which is decoded once the part is known to be kept.
ArchivePart Described(const RawPart& raw) {
  ArchivePart part;
  for (const auto& [name, value] : raw.headers) part.headers.emplace_back(name, Unfolded(value));
  const ContentType type = ContentTypeOf(raw.headers);
  // RFC 2045: a Content-Type that is missing or makes no sense is text/plain.
  part.mediaType = type.mediaType.find('/') != std::string::npos ? type.mediaType : "text/plain";
  part.charset = type.Parameter("charset").value_or("");
  if (const std::optional<std::string_view> location =
          FindHeader(raw.headers, "content-location")) {
    // Trimmed again: an encoded word may hold white space, which links never start with.
    const std::string decoded = DecodeEncodedWords(UnfoldedUrl(*location));
    const std::string_view trimmed = TrimAsciiWhitespace(decoded);
    if (!trimmed.empty()) part.location = ResolveReference(raw.base, trimmed);
  }
  part.base = part.location.empty() ? raw.base : part.location;
  part.contentId = ContentIdOf(raw.headers);
  return part;
}

}  // namespace

bool IsWebArchive(std::string_view start) {
  for (std::size_t pos = 0; pos < start.size();) {
    std::size_t next;
    const std::string_view line = LineAt(start, pos, next);
    if (line.empty()) return false;
    if (IsFoldedLine(line)) {
      if (pos == 0) return false;
      pos = next;
      continue;
    }
    const std::optional<std::string_view> name = HeaderName(line);
    if (!name) return false;
    if (SameTextAscii(*name, "MIME-Version")) return true;
    if (SameTextAscii(*name, "Content-Type")) {
      const std::string_view value = TrimAsciiWhitespace(line.substr(line.find(':') + 1));
      constexpr std::string_view kRelated = "multipart/related";
      if (value.size() >= kRelated.size() &&
          SameTextAscii(value.substr(0, kRelated.size()), kRelated))
        return true;
    }
    pos = next;
  }
  return false;
}

std::optional<std::string_view> ArchivePart::Header(std::string_view name) const {
  for (const auto& [n, value] : headers) {
    if (SameTextAscii(n, name)) return value;
  }
  return std::nullopt;
}

bool ArchivePart::IsPage() const {
  return mediaType == "text/html" || mediaType == "application/xhtml+xml";
}

std::string ArchivePart::Address() const {
  return !location.empty() || contentId.empty() ? location : "cid:" + contentId;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && IsAsciiHexDigit(s[i + 1]) && IsAsciiHexDigit(s[i + 2])) {
      out += static_cast<char>(AsciiHexValue(s[i + 1]) * 16 + AsciiHexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string ResolveReference(std::string_view base, std::string_view reference) {
  const UriComponents r = SplitUri(reference);
  const UriComponents b = SplitUri(base);
  std::optional<std::string_view> scheme = r.scheme;
  std::optional<std::string_view> authority = r.authority;
  std::optional<std::string_view> query = r.query;
  std::string path;
  if (r.scheme) {
    path = RemoveDotSegments(r.path);
  } else {
    if (r.authority) {
      path = RemoveDotSegments(r.path);
    } else {
      if (r.path.empty()) {
        path = b.path;
        if (!r.query) query = b.query;
      } else if (r.path.starts_with('/')) {
        path = RemoveDotSegments(r.path);
      } else {
        path = RemoveDotSegments(MergePaths(b, r.path));
      }
      authority = b.authority;
    }
    scheme = b.scheme;
  }
  std::string out;
  if (scheme) (out += *scheme) += ':';
  if (authority) (out += "//") += *authority;
  out += path;
  if (query) (out += '?') += *query;
  if (r.fragment) (out += '#') += *r.fragment;
  return out;
}

WebArchive::WebArchive(std::string_view bytes, const WebArchiveLimits& limits) {
  std::string_view body = bytes;
  const Headers top = ReadHeaders(body);
  const ContentType type = ContentTypeOf(top);
  const std::string base = BaseOf(top, "");
  std::vector<RawPart> raw;
  if (type.mediaType.starts_with("multipart/")) {
    const std::optional<std::string_view> boundary = type.Parameter("boundary");
    if (!boundary || boundary->empty()) {
      throw Error(std::string(kWebArchive) + "whose multipart type names no boundary");
    }
    AddParts(body, *boundary, base, true, limits.parts, raw);
    if (raw.empty()) {
      throw Error(std::string(kWebArchive) + "without parts: its boundary never begins a line");
    }
  } else {
    raw.push_back(RawPart{top, body, base});
  }

  std::vector<ArchivePart> described;
  described.reserve(raw.size());
  for (const RawPart& part : raw) described.push_back(Described(part));

  // The root: the part that start names, by Content-ID or by location, if it is a page.
  std::optional<std::size_t> root;
  if (const std::optional<std::string_view> start = type.Parameter("start")) {
    std::string_view id = TrimAsciiWhitespace(*start);
    if (id.starts_with('<') && id.ends_with('>') && id.size() >= 2)
      id = id.substr(1, id.size() - 2);
    const std::string key = LocationKey(ResolveReference(base, id));
    for (std::size_t i = 0; i < described.size() && !root; ++i) {
      if (described[i].IsPage() &&
          (described[i].contentId == id ||
           (!described[i].location.empty() && LocationKey(described[i].location) == key))) {
        root = i;
      }
    }
  }
  for (std::size_t i = 0; i < described.size() && !root; ++i) {
    if (described[i].IsPage()) root = i;
  }
  if (!root) {
    throw Error(std::string(kWebArchive) + "without a page: none of its parts is HTML");
  }
  if (raw[*root].body.size() > limits.partBytes) {
    throw Error(std::string(kWebArchive) + "whose page is over " +
                std::to_string(limits.partBytes >> 20) + " MiB");
  }

  for (std::size_t i = 0; i < described.size(); ++i) {
    if (raw[i].body.size() > limits.partBytes) continue;
    if (i == *root) root_ = parts_.size();
    described[i].body = DecodeTransfer(raw[i].body, raw[i].headers);
    parts_.push_back(std::move(described[i]));
  }
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (!parts_[i].location.empty()) byLocation_.try_emplace(LocationKey(parts_[i].location), i);
    if (!parts_[i].contentId.empty()) byContentId_.try_emplace(parts_[i].contentId, i);
  }
}

const ArchivePart* WebArchive::Find(std::string_view link, std::string_view base) const {
  link = TrimAsciiWhitespace(link);
  if (link.empty()) return nullptr;
  if (link.size() > 4 && SameTextAscii(link.substr(0, 4), "cid:")) {
    const auto found = byContentId_.find(PercentDecoded(link.substr(4)));
    if (found != byContentId_.end()) return &parts_[found->second];
  }
  const auto found = byLocation_.find(LocationKey(ResolveReference(base, link)));
  return found != byLocation_.end() ? &parts_[found->second] : nullptr;
}

}  // namespace quorvel

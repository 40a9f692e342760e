/*
 * Reads the scheme and host out of a web address and decides from those two alone where the
 * address may go. Both deciding functions first run parseUrl, then require http or https, then
 * compare the host with a lowercased domain. An address that fails to parse is refused by both.
 * Nothing is kept between calls.
 */
#include "platform/UrlFilter.h"

#include <cctype>

namespace platform {

namespace {

// std::tolower is undefined for negative values other than EOF, and a plain char holding a UTF-8
// byte can be negative, hence the cast.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool isSchemeChar(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) return true;
  if (first) return false;
  return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool isHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

}  // namespace

// Needs a colon after at least one character, with only scheme characters before it, so "/a:b"
// fails at the slash. The output is written only on success.
bool parseScheme(const std::string& url, std::string& scheme) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string s;
  for (size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(url[i], i == 0)) return false;
    s += lower(url[i]);
  }
  scheme = s;
  return true;
}

bool parseUrl(const std::string& url, ParsedUrl& out) {
  // Browsers strip or reinterpret these (a backslash is a slash in http
  // addresses), so an address holding them cannot be judged safely.
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return false;
  }
  std::string scheme;
  if (!parseScheme(url, scheme)) return false;
  // Lowercasing keeps the length, so the scheme's size plus one is the position just after the
  // colon in the original address.
  size_t pos = scheme.size() + 1;
  if (url.compare(pos, 2, "//") != 0) return false;
  pos += 2;
  const size_t end = url.find_first_of("/?#", pos);
  std::string authority = url.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  std::string host = authority;
  const size_t colon = authority.find(':');
  if (colon != std::string::npos) {
    host = authority.substr(0, colon);
    const std::string port = authority.substr(colon + 1);
    if (port.size() > 5) return false;
    for (char c : port)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // "a.com." and "a.com" name the same host, so the final dot goes before comparing.
  if (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  std::string lowered;
  char prev = 0;
  for (char c : host) {
    if (!isHostChar(c)) return false;
    if (c == '.' && prev == '.') return false;
    lowered += lower(c);
    prev = c;
  }
  // Filled in only after every check has passed; on failure the caller's struct is unchanged.
  out.scheme = scheme;
  out.host = lowered;
  return true;
}

bool isSameOrSubdomain(const std::string& host, const std::string& domain) {
  if (domain.empty() || host.size() < domain.size()) return false;
  if (host == domain) return true;
  const size_t cut = host.size() - domain.size();
  return host[cut - 1] == '.' && host.compare(cut, std::string::npos, domain) == 0;
}

namespace {
std::string lowerCopy(const std::string& s) {
  std::string r;
  for (char c : s) r += lower(c);
  return r;
}
bool isWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
}  // namespace

LinkAction classifyLink(const std::string& url, const std::string& ownDomain) {
  ParsedUrl parsed;
  if (!parseUrl(url, parsed) || !isWeb(parsed.scheme)) return LinkAction::IGNORE;
  return isSameOrSubdomain(parsed.host, lowerCopy(ownDomain)) ? LinkAction::STAY : LinkAction::BROWSER;
}

const char* linkActionName(LinkAction action) {
  switch (action) {
    case LinkAction::STAY: return "stay";
    case LinkAction::BROWSER: return "browser";
    case LinkAction::IGNORE: return "ignore";
  }
  return "ignore";
}

bool isAllowedExternalUrl(const std::string& url, const std::string& domainA, const std::string& domainB) {
  ParsedUrl parsed;
  if (!parseUrl(url, parsed) || !isWeb(parsed.scheme)) return false;
  return isSameOrSubdomain(parsed.host, lowerCopy(domainA)) || isSameOrSubdomain(parsed.host, lowerCopy(domainB));
}

}  // namespace platform

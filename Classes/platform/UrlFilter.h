// Address checks for the web view and for links handed to the system
// browser. Addresses are parsed, never matched as substrings: an address
// that merely mentions the game's domain in its path, query or user part,
// or a host that only starts with it, is somebody else's.
#pragma once

#include <string>

namespace platform {

struct ParsedUrl {
  std::string scheme;  // lower case, without ':'
  std::string host;    // lower case, without port, user part or trailing dot
};

// Parses "scheme://[user@]host[:port][/path][?query][#fragment]" for the
// schemes that have a host. Returns false for anything it cannot read with
// certainty (spaces, control characters, backslashes, percent signs or
// other odd characters in the host, empty labels, a bad port).
bool parseUrl(const std::string& url, ParsedUrl& out);
// Only the scheme (lower case), for addresses without a host ("mailto:").
bool parseScheme(const std::string& url, std::string& scheme);

// `host` is `domain` or a subdomain of it (both lower case, no dots at the ends).
bool isSameOrSubdomain(const std::string& host, const std::string& domain);

// What the privacy page's web view does with an address it is about to load.
enum class LinkAction {
  STAY,     // http/https on the game's own domain: load it in the view
  BROWSER,  // other http/https: hand it to the system browser
  IGNORE,   // any other scheme, or unreadable: do nothing (logged)
};
LinkAction classifyLink(const std::string& url, const std::string& ownDomain);
const char* linkActionName(LinkAction action);

// For opening addresses outside the game: http/https whose host is one of
// the allowed domains or a subdomain of one.
bool isAllowedExternalUrl(const std::string& url, const std::string& domainA, const std::string& domainB);

}  // namespace platform

/*
 * Checks the two decisions made about an address before it is followed. classifyLink sorts a link
 * tapped in the page into staying there, going to the browser or being ignored, and runs once per
 * row of a table. isAllowedExternalUrl answers yes or no against a store host and a web host. Both
 * have to judge by the host parsed out of the address, so many rows carry the expected domain in
 * the wrong place.
 */
#include "platform/UrlFilter.h"

#include <gtest/gtest.h>

using platform::LinkAction;

namespace {

struct LinkCase {
  const char* url;
  LinkAction expected;
};

// Each row of the table below becomes a test of its own, so one wrong row does not stop the
// others.
class LinkFilter : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkFilter, ParsesTheHostInsteadOfMatchingText) {
  const LinkCase& c = GetParam();
  // The second argument is the domain that counts as the game's own; the address is printed
  // because the row number alone says little.
  EXPECT_EQ(platform::classifyLink(c.url, "nekomichi.example.jp"), c.expected) << c.url;
}

// The host is what lies between the last @ and the port or path. In the row with :80 before an @,
// the game's domain is therefore only user information and the link goes to the browser. A
// subdomain needs a dot before the domain, so a longer name that merely ends in the same letters
// is elsewhere. Letter case and one trailing dot make no difference. A backslash, percent sign or
// space in the host part, or a port above 65535, makes the address unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkFilter,
    ::testing::Values(
        // the game's own site and its subdomains stay
        LinkCase{"https://nekomichi.example.jp/privacy/", LinkAction::STAY},
        LinkCase{"http://nekomichi.example.jp", LinkAction::STAY},
        LinkCase{"https://NEKOMICHI.Example.JP/Privacy", LinkAction::STAY},
        LinkCase{"https://www.nekomichi.example.jp/a?b=c#d", LinkAction::STAY},
        LinkCase{"https://nekomichi.example.jp:443/privacy/", LinkAction::STAY},
        LinkCase{"https://nekomichi.example.jp./", LinkAction::STAY},
        LinkCase{"https://user@nekomichi.example.jp/", LinkAction::STAY},
        // the domain only mentioned, or only a prefix of the host: elsewhere
        LinkCase{"https://evil.com/?nekomichi.example.jp", LinkAction::BROWSER},
        LinkCase{"https://evil.com/nekomichi.example.jp/", LinkAction::BROWSER},
        LinkCase{"https://evil.com#nekomichi.example.jp", LinkAction::BROWSER},
        LinkCase{"https://nekomichi.example.jp.evil.com/", LinkAction::BROWSER},
        LinkCase{"https://evilnekomichi.example.jp/", LinkAction::BROWSER},
        LinkCase{"https://nekomichi.example.jp@evil.com/", LinkAction::BROWSER},
        LinkCase{"https://nekomichi.example.jp:80@evil.com/", LinkAction::BROWSER},
        LinkCase{"http://play.google.com/store", LinkAction::BROWSER},
        LinkCase{"HTTPS://example.org", LinkAction::BROWSER},
        // other schemes and unreadable addresses: nothing happens
        LinkCase{"javascript:alert(1)//nekomichi.example.jp", LinkAction::IGNORE},
        LinkCase{"mailto:info@nekomichi.example.jp", LinkAction::IGNORE},
        LinkCase{"file:///etc/passwd", LinkAction::IGNORE},
        LinkCase{"intent://nekomichi.example.jp/#Intent;end", LinkAction::IGNORE},
        LinkCase{"ftp://nekomichi.example.jp/", LinkAction::IGNORE},
        LinkCase{"data:text/html,nekomichi.example.jp", LinkAction::IGNORE},
        LinkCase{"https://evil.com\\@nekomichi.example.jp/", LinkAction::IGNORE},
        LinkCase{"https://nekomichi.example.jp%2eevil.com/", LinkAction::IGNORE},
        LinkCase{"https://nekomichi .example.jp/", LinkAction::IGNORE},
        LinkCase{"https:nekomichi.example.jp", LinkAction::IGNORE},
        LinkCase{"https://", LinkAction::IGNORE},
        LinkCase{"https://nekomichi.example.jp:99999999/", LinkAction::IGNORE},
        LinkCase{"//nekomichi.example.jp/", LinkAction::IGNORE},
        LinkCase{"", LinkAction::IGNORE}));

TEST(ExternalUrl, OpensOnlyTheGamesWebAndStoreHosts) {
  const char* store = "play.google.com";
  const char* web = "nekomichi.example.jp";
  // Either host is enough, and the path and query play no part in the decision.
  EXPECT_TRUE(platform::isAllowedExternalUrl("https://play.google.com/store/apps/details?id=x", store, web));
  EXPECT_TRUE(platform::isAllowedExternalUrl("https://nekomichi.example.jp/contact/", store, web));
  // Subdomains count here too, as they do in classifyLink.
  EXPECT_TRUE(platform::isAllowedExternalUrl("https://m.play.google.com/", store, web));
  // The allowed name is only the beginning of this host, and in the next row it is only in the
  // query.
  EXPECT_FALSE(platform::isAllowedExternalUrl("https://play.google.com.evil.com/", store, web));
  EXPECT_FALSE(platform::isAllowedExternalUrl("https://evil.com/?play.google.com", store, web));
  // The scheme is checked as well: a store address outside the web schemes is refused.
  EXPECT_FALSE(platform::isAllowedExternalUrl("market://details?id=x", store, web));
  EXPECT_FALSE(platform::isAllowedExternalUrl("file:///tmp/x", store, web));
}

}  // namespace

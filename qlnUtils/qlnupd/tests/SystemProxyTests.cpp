/*
 * Checks ProxyForScheme against a table of proxy setting texts. A bare host:port serves every
 * scheme, and per-scheme entries may be separated by ';' or blanks. Scheme names match in any
 * case, and a value may be wrapped as a URL. A bracketed IPv6 host keeps its brackets. A missing,
 * out-of-range or non-numeric port reads as 0, and a scheme without an entry is not found.
 */
#include "SystemProxy.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemProxy, PicksHostAndPortForScheme) {
    struct Case {
        const char* text;
        const char* scheme;
        bool found;
        const char* host;
        int port;
    } cases[] = {
        {"proxy.example:8080", "http", true, "proxy.example", 8080},
        {"proxy.example:8080", "https", true, "proxy.example", 8080},
        {"proxy.example", "http", true, "proxy.example", 0},
        {"http=web:3128;https=secure:8443", "http", true, "web", 3128},
        {"http=web:3128;https=secure:8443", "https", true, "secure", 8443},
        {"ftp=files:21 http=web:3128", "http", true, "web", 3128},
        {"HTTP=web:3128", "http", true, "web", 3128},
        {"https=secure:8443", "http", false, "", 0},  // no entry: direct
        {"socks=socks:1080", "http", false, "", 0},
        {"http=", "http", false, "", 0},
        {"", "http", false, "", 0},
        {"http=http://web:3128/", "http", true, "web", 3128},
        {"[::1]:8080", "http", true, "[::1]", 8080},
        {"proxy:99999", "http", true, "proxy", 0},     // out of range
        {"proxy:80x", "http", true, "proxy", 0},       // not a number
        {"proxy:123456789012", "http", true, "proxy", 0},
    };
    for (const Case& c : cases) {
        // Seeded with values no case expects, so a found case passes only if the call writes both
        // host and port.
        std::string host = "stale";
        int port = -1;
        EXPECT_EQ(c.found, ProxyForScheme(c.text, c.scheme, &host, &port)) << c.text << " / " << c.scheme;
        // When nothing is found, host and port are not checked, so what is left in them then is
        // not tested.
        if (c.found) {
            EXPECT_EQ(c.host, host) << c.text;
            EXPECT_EQ(c.port, port) << c.text;
        }
    }
}

}  // namespace

/*
 * Checks how site configuration text becomes three addresses, first from strings and then from a
 * real file. Describe flattens a whole configuration into one string, so each comparison also
 * shows that the other addresses kept their values.
 */
#include "SiteConfig.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string Describe(const SiteConfig& c) {
    return c.primary.ip + ":" + std::to_string(c.primary.port) + " " + c.secondary.ip + ":" +
           std::to_string(c.secondary.port) + " " + c.host.ip + ":" + std::to_string(c.host.port);
}

// The first address and its space take 13 characters, so substr(13) in the table below leaves the
// last two addresses.
const std::string Defaults = "127.0.0.1:80 127.0.0.1:80 127.0.0.1:80";

TEST(SiteConfig, ReadsLines) {
    struct Case {
        std::string text, expected;
    };
    // A missing port gives 80, and of two valid lines for one address the later wins. The explicit
    // length of 18 keeps the NUL and the x after it in the text.
    for (const Case& c : {
             Case{"", Defaults},
             Case{"primary 10.0.0.1:8080\nsecondary 10.0.0.2:81\nhost 10.0.0.3:82\n",
                  "10.0.0.1:8080 10.0.0.2:81 10.0.0.3:82"},
             Case{"primary 10.0.0.1:8080\r\nhost 10.0.0.3\r\n",
                  "10.0.0.1:8080 127.0.0.1:80 10.0.0.3:80"},
             Case{"  secondary \t 10.0.0.2:9000  ", "127.0.0.1:80 10.0.0.2:9000 127.0.0.1:80"},
             Case{"primary 10.0.0.1:1\nprimary 10.0.0.9:65535",
                  "10.0.0.9:65535 127.0.0.1:80 127.0.0.1:80"},
             // Each bad line is ignored and keeps the default or the earlier value.
             Case{"primary 10.0.0.1:8080\nprimary example.com:80",
                  "10.0.0.1:8080 " + Defaults.substr(13)},
             Case{"primary localhost", Defaults},
             Case{"primary 127.1:8080", Defaults},
             Case{"primary 10.0.0.256", Defaults},
             Case{"primary 10.0.0.1:0", Defaults},
             Case{"primary 10.0.0.1:65536", Defaults},
             Case{"primary 10.0.0.1:", Defaults},
             Case{"primary 10.0.0.1:80x", Defaults},
             Case{"primary 10.0.0.1:-1", Defaults},
             Case{"primary 10.0.0.1:8080 extra", Defaults},
             Case{"primary ::1", Defaults},
             Case{std::string("primary 10.0.0.1\0x", 18), Defaults},
             Case{"primary", Defaults},
             Case{"Primary 10.0.0.1", Defaults},
             Case{"mirror 10.0.0.1\n# primary 10.0.0.1", Defaults},
         }) {
        EXPECT_EQ(Describe(LoadSiteConfigText(c.text)), c.expected) << c.text;
    }
}

TEST(SiteConfig, AddressTextLeavesOutPort80) {
    EXPECT_EQ((SiteAddress{"10.0.0.1", 80}).Text(), "10.0.0.1");
    EXPECT_EQ((SiteAddress{"10.0.0.1", 8080}).Text(), "10.0.0.1:8080");
}

TEST(SiteConfig, LoadsFileOrFallsBackToDefaults) {
    char dir[] = "/tmp/lotsentry-site-cfg.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so dir must be a writable array.
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/site.cfg";
    // Nothing has created the file yet, so this is the fallback for a missing one.
    EXPECT_EQ(Describe(LoadSiteConfig(path)), Defaults);
    // The temporary stream is closed at the end of this statement, so the line is on disk before
    // the next load.
    std::ofstream(path) << "secondary 10.1.2.3:8081\r\n";
    EXPECT_EQ(Describe(LoadSiteConfig(path)), "127.0.0.1:80 10.1.2.3:8081 127.0.0.1:80");
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

} // namespace

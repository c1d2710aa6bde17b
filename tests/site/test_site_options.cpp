#include "SiteOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::optional<SiteOptions> Parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "lotsentry-site");
    std::vector<char*> argv;
    // argv points into the strings in args, so args must be complete, program name included,
    // before the pointers are taken and must outlive the call.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return ParseSiteOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(SiteOptions, TheClockSkewIsWholeMillisecondsEitherWay) {
    struct Case {
        const char* value;
        std::optional<std::int64_t> skew; // nullopt: refused
    } cases[] = {{"-2600", -2600},
                 {"750", 750},
                 {"0", 0},
                 {"1.5", std::nullopt},
                 {"abc", std::nullopt},
                 {"", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
    for (const Case& c : cases) {
        std::string error;
        const auto options = Parse({"--clock-skew-ms", c.value}, error);
        ASSERT_EQ(options.has_value(), c.skew.has_value()) << c.value << ": " << error;
        if (options)
            EXPECT_EQ(options->clockSkewMs, c.skew) << c.value;
        else
            EXPECT_NE(error.find("--clock-skew-ms"), std::string::npos) << c.value;
    }
    std::string error;
    EXPECT_FALSE(Parse({}, error)->clockSkewMs.has_value());
}

TEST(SiteOptions, HelpAndVersionAreAskedForAndAnUnknownOptionIsRefused) {
    std::string error;
    EXPECT_TRUE(Parse({"--version"}, error)->version);
    EXPECT_FALSE(Parse({"--version"}, error)->help);
    EXPECT_TRUE(Parse({"--help"}, error)->help);
    EXPECT_FALSE(Parse({}, error)->version);
    EXPECT_FALSE(Parse({"--versions"}, error).has_value());
    EXPECT_NE(error.find("--versions"), std::string::npos) << error;
}

} // namespace

// FetchPage against lotsentry-site: the page arrives whole, the activity light is off
// afterwards and the request, which may carry the password, is wiped.
#include "PageFetch.h"
#include "SiteProcess.h"
#include "SiteRequests.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Looks at the whole array and not only at its first character, since an emptied string could
// still hold the password further on.
bool Wiped(const TGetHtml& fetch) {
    return std::all_of(std::begin(fetch.RequestPath), std::end(fetch.RequestPath),
                       [](char c) { return c == '\0'; });
}

} // namespace

TEST(PageFetch, FetchesThePageThenPutsOutTheLightAndWipesTheRequest) {
    SiteProcess site(R"({"users":[{"id":"sniper","password":"s3cret-pw"}]})");
    ASSERT_TRUE(site.Started());
    site.UseAsSite();

    struct Case {
        const char* name;
        std::string path;
        bool failedReply;
    };
    // The refused case stands last: nothing in this test clears the fault it adds, so a case put
    // after it could meet that fault as well.
    const Case cases[] = {
        {"the time page", TimeShowPath(), false},
        {"a request with the password", ReturnUserEmailPath("alice", "sniper", "s3cret-pw"), false},
        {"a refused connection", TimeShowPath(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failedReply) {
            site.AddFault("refuse");
        }
        std::vector<bool> light;
        WaitOptions options;
        options.tickMs = 20;
        // Keeps every switch of the light in order, so the last entry tells whether it ended up
        // off.
        options.activity = [&light](bool on) { light.push_back(on); };
        const FetchedPage page = FetchPage(c.path, SecondaryServer, options);
        // A refused connection is also in time: it fails before the wait runs out, and only Status
        // tells it from a page that arrived. The light and the wipe are checked on both paths.
        EXPECT_TRUE(page.InTime());
        ASSERT_FALSE(light.empty());
        EXPECT_FALSE(light.back()) << "the light stayed on";
        EXPECT_TRUE(Wiped(page.Fetch()));
        if (c.failedReply) {
            EXPECT_NE(page.Status(), FetchDone);
        } else {
            EXPECT_EQ(page.Status(), FetchDone);
            EXPECT_GT(page.Bytes(), 0);
            EXPECT_NE(page.Reply()[0], '\0');
        }
    }
}

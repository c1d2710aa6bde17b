// Reader throughput on pages of the size the site really sends.
#include "AuctionRecord.h"
#include "ItemPage.h"
#include "ListReplies.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// A 50,000-byte item page: headers, the facts table, then a long item description.
std::string ItemPage() {
    std::string page =
        "HTTP/1.0 200 OK\r\nServer: lotsentry-site\r\nContent-Type: text/html\r\n\r\n"
        "<html><head><title>eBay item 123456789 - Vintage brass pocket watch"
        "</title></head>\r\n<body bgcolor=\"#FFFFFF\">\r\n<table border=0>\r\n";
    // The values carry bold tags, links and mailto addresses, so StripTags has nested markup to
    // remove inside the cells as well as around them.
    const char* facts[][2] = {
        {"Currently", "<b>$12.50</b> (reserve not yet met)"},
        {"First bid", "$5.00"},
        {"Quantity", "1"},
        {"# of bids", "7 (<a href=\"/aw-cgi/eBayISAPI.dll?ViewBids&item=123456789\">history</a>)"},
        {"Time left", "2 days, 4 hours +"},
        {"Location", "Portland, Oregon"},
        {"Started", "12/18/26 09:15:00 PST"},
        {"Ends", "12/25/26 18:30:00 PST"},
        {"Seller (Rating)", "<a href=\"mailto:clockfan@example.com\">clockfan</a> (<a>153</a>)"},
        {"High bid", "<a href=\"mailto:tickertock@example.com\">tickertock</a> (<a>27</a>)"},
    };
    for (const auto& fact : facts) {
        // The first piece is made a std::string because two character pointers can't be joined
        // with +.
        page += std::string("<tr><td><font size=2>") + fact[0] + "</font></td>\r\n<td>" + fact[1] +
                "</td></tr>\r\n";
    }
    page += "</table>\r\n<hr><h3>Description</h3>\r\n";
    // Repeated tagged prose makes up the bulk of the page, so the ten fact rows are a small part
    // of the work.
    while (page.size() < 49900) {
        page += "<p><font face=\"Arial\" size=2>A fine working watch with its original chain, "
                "<b>serviced</b> in 1998; see the <a href=\"http://example.com/p.jpg\">photo"
                "</a>.</font></p>\r\n";
    }
    page.resize(49990);
    page += "\r\n</body>\r\n";
    return page;
}

// Builds one header row and then one table row per auction, so ListPage(99) holds 100 rows of
// which 99 are auctions. With rows at 0 only the header row is left.
std::string ListPage(int rows) {
    std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>\r\n"
                       "<TABLE border=1>\r\n<tr><th>Item</th><th>Start</th><th>End</th>"
                       "<th>Price</th><th>Title</th><th>High bidder</th></tr>\r\n";
    for (int i = 0; i < rows; ++i) {
        // Each row gets its own nine-digit number, from 123400000 for row 0 to 123400098 for row
        // 98 of 99.
        const std::string item = std::to_string(123400000 + i);
        page += "<tr><td><a href=\"/aw-cgi/eBayISAPI.dll?ViewItem&item=" + item + "\">" + item +
                "</a></td><td>12/18/26</td><td>12/25/26 18:30:00 PST</td><td>$12.50</td>"
                "<td>Vintage brass pocket watch, lot " +
                std::to_string(i) + "</td><td>tickertock</td></tr>\r\n";
    }
    page += "</TABLE>\r\n</body></html>\r\n";
    return page;
}

void BM_StripTagsAndParseItemPage(benchmark::State& state) {
    const std::string page = ItemPage();
    // The buffer and the record are made once, outside the timed loop, so their set-up is not
    // measured.
    std::vector<char> text(50000);
    AuctionRecord record;
    InitAuctionRecord(record);
    for (auto _ : state) {
        StripTags(page.c_str(), text.data(), text.size());
        const bool ok = ParseItemPage(text.data(), record);
        // Without these two calls the compiler could drop work whose results nobody reads.
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(record);
    }
    // A parse that gives up early would look fast, so the text left by the last iteration is
    // parsed once more, untimed, and a failure is reported as an error.
    if (!ParseItemPage(text.data(), record)) {
        state.SkipWithError("the benchmark page did not parse");
    }
    // Throughput counts the page before stripping, not the shorter text that ParseItemPage reads.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_StripTagsAndParseItemPage);

void BM_ReduceListPageAndParseItemList(benchmark::State& state) {
    const std::string page = ListPage(99);
    // ReduceListPage is given no length, so the buffer itself must have the full ListBufferSize.
    // ParseItemList likewise gets no record limit.
    std::vector<char> reduced(ListBufferSize);
    std::vector<AuctionRecord> records(MaxListRecords);
    int count = 0;
    for (auto _ : state) {
        ReduceListPage(page.c_str(), reduced.data());
        count = ParseItemList(records.data(), reduced.data());
        benchmark::DoNotOptimize(count);
    }
    // The expected number must match the argument of ListPage above. The header row must not be
    // counted: 100 would fail here just as 98 would.
    if (count != 99) {
        state.SkipWithError("the benchmark list did not give 99 rows");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ReduceListPageAndParseItemList);

} // namespace

BENCHMARK_MAIN();

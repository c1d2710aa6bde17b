/*
 * Builds the catalogue that a demo site is filled with, as one JSON object holding users, items
 * and bids. MakeDemoSeed puts the three arrays together from small builders and returns them with
 * the login of the demo user. The records refer to each other by plain text, so a seller or bidder
 * has to match a user's id and a bid has to match an item's number. Nothing here checks those
 * links.
 */
#include "SecureRandom.h"
#include "Seed.h"

using nlohmann::json;

namespace {

// In seconds, so 1 * Day + 5 * Hour is 86400 + 18000 = 104400.
constexpr std::int64_t Minute = 60, Hour = 3600, Day = 86400;

// The random password is drawn afresh on every call, so these accounts differ from one seed to the
// next, and their passwords can be read only from the catalogue itself.
json User(const char* id, int rating) {
    // Braces holding nothing but pairs that start with a string become a JSON object, not an
    // array; an entry of another shape would turn the whole record into an array.
    return {{"id", id},
            {"password", SecureRandomHex(12)},
            {"email", std::string(id) + "@example.com"},
            {"rating", rating}};
}

// Times are offsets, not dates: a negative starts_in puts the opening two hours in the past, and
// endsIn counts forward from the same moment. The optional fields, reserve and quantity, are added
// by the caller afterwards.
json Item(const char* number, const char* title, const char* seller, const char* location,
          const char* firstBid, std::int64_t endsIn, const char* description) {
    return {{"item", number},        {"title", title},
            {"seller", seller},      {"location", location},
            {"first_bid", firstBid}, {"starts_in", -2 * Hour},
            {"ends_in", endsIn},     {"description", description}};
}

// Amounts stay text, as in Item, so that 9.99 is not rounded to a binary fraction on the way.
json Bid(const char* item, const char* bidder, const char* amount, int quantity = 1) {
    return {{"item", item}, {"bidder", bidder}, {"amount", amount}, {"quantity", quantity}};
}

} // namespace

DemoSeed MakeDemoSeed(const std::string& password) {
    DemoSeed demo;
    demo.user = "sniper";
    // A password made here is new on each call; the caller learns it from the returned
    // demo.password.
    demo.password = password.empty() ? SecureRandomHex(6) : password;
    json users = json::array({
        {{"id", demo.user},
         {"password", demo.password},
         {"email", "sniper@example.com"},
         {"rating", 27}},
        User("oldclocks", 153),
        User("camera_cal", 87),
        User("dutchdeals", 64),
        User("tinkerer", 5),
        User("bookworm_bea", 12),
        User("coinhunter", 230),
        User("vinyl.vic", 19),
        User("retro_rita", 42),
        User("bargainbob", 3),
    });
    json items = json::array();
    // Takes its own copy, so a field set on clock or glass after the add call would not reach the
    // catalogue. Set reserve and quantity first.
    auto add = [&](json item) { items.push_back(std::move(item)); };
    json clock = Item("139482017", "Vintage brass ship's clock, working", "oldclocks",
                      "Portland, Oregon", "25.00", 8 * Minute,
                      "Solid brass bulkhead clock from a 1950s freighter. Keeps good time, "
                      "winds with the original key. Light patina, glass intact.");
    // The one bid on this clock, 30.00, stays under the reserve, while the typewriter's 125.00
    // passes its 120.00.
    clock["reserve"] = "80.00";
    add(clock);
    add(Item("139482023", "Kodak Retina IIa 35mm camera with leather case", "camera_cal",
             "San Jose, California", "15.00", 25 * Minute,
             "Folding rangefinder, shutter fires at all speeds, clean lens with no haze. "
             "Comes with the original ever-ready case."));
    json glass = Item("139482031", "Blue Depression glass tumbler (10 available)", "dutchdeals",
                      "Columbus, Ohio", "4.00", 2 * Hour,
                      "Ten matching tumblers from one estate; bid on as many as you like. "
                      "No chips or cracks.");
    glass["quantity"] = 10;
    add(glass);
    add(Item("139482046", "Lionel O gauge boxcar in the original box", "tinkerer",
             "Scranton, Pennsylvania", "9.99", 50 * Minute,
             "Runs smoothly, couplers work. The box has some shelf wear."));
    json book = Item("139482058", "First edition hardcover novel, signed by the author",
                     "bookworm_bea", "Boston, Massachusetts", "20.00", 6 * Hour,
                     "Signed on the title page; dust jacket in protective sleeve. A fine copy.");
    book["reserve"] = "150.00";
    add(book);
    add(Item("139482064", "Morgan silver dollar 1921, circulated", "coinhunter", "Denver, Colorado",
             "18.00", 1 * Day,
             "Honest wear, no cleaning, no scratches. Ships in a flip inside a padded mailer."));
    add(Item("139482077", "Abbey Road LP, early UK pressing", "vinyl.vic", "Austin, Texas", "30.00",
             1 * Day + 5 * Hour,
             "Vinyl plays with light surface noise; cover has a small seam split."));
    json typewriter = Item("139482089", "Olympia SM3 portable typewriter with case", "retro_rita",
                           "Tucson, Arizona", "40.00", 2 * Day,
                           "Serviced last year, new ribbon, every key strikes cleanly.");
    typewriter["reserve"] = "120.00";
    add(typewriter);
    json bulbs = Item("139482092", "LED light bulb, E26 base, warm white (25 available)",
                      "dutchdeals", "Columbus, Ohio", "1.50", 3 * Day,
                      "New in box. 9 watts, 800 lumens. Bid on any quantity.");
    bulbs["quantity"] = 25;
    add(bulbs);
    add(Item("139482105", "Handmade oak bookshelf, four shelves", demo.user.c_str(),
             "Sacramento, California", "35.00", 4 * Day,
             "Solid quarter-sawn oak, oil finish, 48 inches tall. Local pick-up preferred."));
    add(Item("139482118", "Elgin pocket watch, 17 jewels, running", "oldclocks", "Portland, Oregon",
             "45.00", 5 * Day, "Gold-filled case, crisp enamel dial, recently cleaned and oiled."));
    add(Item("139482121", "Pyrex mixing bowl set, primary colours", "retro_rita", "Tucson, Arizona",
             "12.00", 6 * Day,
             "All four bowls, bright colours, dishwasher marks on the yellow one."));
    // Within an item the amounts rise in the order listed, and nobody bids on an item of their
    // own. The demo user has the highest amount on the camera (17.50 over 16.00), is outbid on the
    // record (32.00 under 35.00) and has a bid on the bookshelf being sold. The tumblers are asked
    // for 3 and 2 at a time, 5 of the 10 available.
    json bids = json::array({
        Bid("139482017", "bargainbob", "30.00"),
        Bid("139482023", "bargainbob", "16.00"),
        Bid("139482023", demo.user.c_str(), "17.50"),
        Bid("139482031", "bargainbob", "4.00", 3),
        Bid("139482031", "vinyl.vic", "4.50", 2),
        Bid("139482064", "tinkerer", "20.00"),
        Bid("139482064", "camera_cal", "25.00"),
        Bid("139482077", demo.user.c_str(), "32.00"),
        Bid("139482077", "coinhunter", "35.00"),
        Bid("139482089", "coinhunter", "125.00"),
        Bid("139482105", "bookworm_bea", "35.00"),
    });
    demo.catalogue = {{"users", users}, {"items", items}, {"bids", bids}};
    return demo;
}

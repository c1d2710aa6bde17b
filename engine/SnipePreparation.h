#pragma once

#include "PreparedSnipe.h"
#include "TGetHtml.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class AsyncFetch;

// What a bid is made of before it goes to the site: the auction, the amount and quantity
// as the user gave them, and the account that bids. The password is wiped with the value.
struct BidValues {
    std::string itemNumber;
    std::string amount;
    std::string quantity = "1";
    std::string userId;
    std::string password;
    int lead = 0; // a snipe's own lead in seconds; 0: the program-wide SnipeOffset

    ~BidValues();
};

// Why a bid or snipe does not go ahead, in the words the bid dialog shows.
struct SnipeRefusal {
    enum class Kind {
        Amount,       // the amount is not in a form the site takes
        TooLong,      // the AcceptBid request would not fit what the fetcher sends
        NoConnection, // MakeBid got no reply
        Site,         // MakeBid refused, or gave no usable key
    };
    Kind kind;
    QString text;
};

// The checks before anything is sent, for Bid Now and a snipe alike: the amount's form
// (values.amount is then the amount to send) and whether an AcceptBid request without a
// key would fit. nullopt when the bid may ask for its key.
std::optional<SnipeRefusal> CheckBid(BidValues& values, bool snipe);

// The MakeBid reply's code: 1 with the bid key in key, 2 an amount problem, 3 a quantity
// problem, 4 anything else; a key that is missing, empty or too long for the auction
// record counts as 4, since it could never be accepted.
int ReadBidKey(const std::string& reply, char (&key)[100]);

// A snipe prepared: asks the site for the bid key (MakeBid) for an auction, an amount and
// a quantity, and yields the snipe with its key, or the refusal in the site's and the bid
// dialog's words. The bid dialog sends the request itself, waiting in place as its other
// requests do; a program without the dialog calls Start, which never waits.
class SnipePreparation final {
public:
    using Result = std::variant<PreparedSnipe, SnipeRefusal>;
    using Done = std::function<void(const Result& result)>;

    explicit SnipePreparation(BidValues values);
    ~SnipePreparation();
    SnipePreparation(const SnipePreparation&) = delete;
    SnipePreparation& operator=(const SnipePreparation&) = delete;

    // For values that passed CheckBid: the MakeBid request, and its reply read (the key
    // must also leave the AcceptBid request short enough to send).
    std::string MakeBidRequestPath() const;
    Result Read(FetchResult status, const std::string& reply) const;

    // CheckBid, then MakeBid from the event loop: done runs once the reply is in. A refusal
    // of CheckBid comes back at once, nothing is sent and done never runs. Destroying the
    // preparation abandons the request.
    std::optional<SnipeRefusal> Start(Done done);
    bool Pending() const;

private:
    BidValues m_values;
    std::unique_ptr<AsyncFetch> m_fetch;
};

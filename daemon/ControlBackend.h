#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the control interface asks of the watch session, in its own plain terms, so that
// the HTTP side can be tested against a stand-in.

struct ControlSnipe {
    std::string amount; // as the site shows it: "$12.50"
    int quantity = 1;
    int leadS = 0;
    std::optional<std::string> group; // "1/2": group 1, two wins wanted
    std::string state;                // armed, held, sent, settled
};

struct ControlOutcome {
    std::string result; // won, lost, not-sent, unknown, cancelled
    std::string reason;
};

struct ControlAuction {
    std::string item;
    std::string title;
    std::string url;
    std::string price;
    int bids = 0;
    std::string highBidder;
    std::string seller;
    int quantity = 1;
    std::int64_t endTime = 0; // site clock, seconds since 1970
    std::int64_t timeLeftS = 0;
    bool ended = false;
    std::string userPart;
    std::optional<ControlSnipe> snipe;
    std::optional<ControlOutcome> outcome;
};

struct ControlAuctionList {
    std::int64_t offsetMs = 0;
    std::uint64_t generation = 0;         // grows with every change of the list or a row
    std::vector<ControlAuction> auctions; // in end order
};

struct ControlNextSnipe {
    std::string item;
    std::int64_t at = 0; // site clock, seconds since 1970
    std::int64_t inS = 0;
};

struct ControlStatus {
    std::string state; // starting, running, stopping
    std::string version;
    bool synced = false;
    std::int64_t offsetMs = 0;
    std::int64_t siteTime = 0;
    int armed = 0;
    std::optional<ControlNextSnipe> next;
    std::string statusText;
};

struct ControlAddResult {
    std::vector<std::string> added;
    std::vector<std::pair<std::string, std::string>> refused; // item, why
    std::string message;
};

struct ControlSnipeOrder {
    std::string item;
    std::string amount;
    int quantity = 1;
    std::optional<int> leadS;
    std::optional<std::string> group;
};

struct ControlBidResult {
    std::string outcome;
    std::string message;
};

struct ControlLog {
    std::string month;                // "2027-01"
    std::string file;                 // "snipe1_27.txt"
    std::vector<std::string> entries; // newest first
};

enum class ControlLogKind { Snipe, Ended };

// A call's refusal: the HTTP status and the words for the buyer.
struct ControlRefusal {
    int status = 400;
    std::string message;
};

// Either the answer or why there is none.
template <typename T> struct ControlReply {
    std::optional<T> value;
    ControlRefusal refusal;

    static ControlReply Ok(T answer) { return {std::move(answer), {}}; }
    static ControlReply Refused(int status, std::string message) {
        return {std::nullopt, {status, std::move(message)}};
    }
};

class ControlBackend {
public:
    template <typename T> using Done = std::function<void(ControlReply<T>)>;

    virtual ~ControlBackend() = default;

    virtual ControlStatus Status() const = 0;
    virtual ControlAuctionList Auctions() const = 0;
    // Watches the item numbers and links in the text, as a paste does.
    virtual void Add(const std::string& text, Done<ControlAddResult> done) = 0;
    // False when the item is not watched.
    virtual bool Remove(const std::string& item) = 0;
    virtual bool Update(const std::string& item) = 0;
    virtual void UpdateAll() = 0;
    virtual void Sync() = 0;
    // Asks the site for the bid key, as the bid dialog does; a refusal carries the site's
    // words (422), or 404 when the item is not watched.
    virtual void SetSnipe(const ControlSnipeOrder& order, Done<ControlAuction> done) = 0;
    virtual ControlReply<ControlAuction> CancelSnipe(const std::string& item) = 0;
    virtual void BidNow(const std::string& item, const std::string& amount, int quantity,
                        Done<ControlBidResult> done) = 0;
    // month "YYYY-MM", empty for this month; nullopt when the month is not one.
    virtual std::optional<ControlLog> Log(ControlLogKind kind, const std::string& month) const = 0;

protected:
    ControlBackend() = default;
    ControlBackend(const ControlBackend&) = default;
    ControlBackend& operator=(const ControlBackend&) = default;
};

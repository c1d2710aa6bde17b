// A watch session stand-in for the control interface: a list in memory, and the calls
// it was given. A snipe's or bid's answer is held until the test gives it, as the site's
// MakeBid reply would come later.
#pragma once

#include "ControlBackend.h"

#include <algorithm>
#include <string>
#include <vector>

// Answers the control interface from a public vector of auctions and from fixed values, and
// records what it was asked. Add and BidNow call their callback before they return, while SetSnipe
// only stores the order and the callback, which the test then invokes through pendingSnipe. Remove
// and CancelSnipe change the vector; Add and the update calls leave it as it is. Status, Auctions,
// Log, SetSnipe and CancelSnipe do not appear in calls.
class FakeControlBackend final : public ControlBackend {
public:
    std::vector<ControlAuction> auctions;
    std::vector<std::string> calls;
    std::vector<ControlSnipeOrder> snipeOrders;
    // Holds only the latest callback: a second SetSnipe replaces the first one, which then is
    // never answered.
    Done<ControlAuction> pendingSnipe;

    // The pointer leads into auctions, so it is good only until an entry is added or erased. Null
    // when no entry has this item.
    ControlAuction* Find(const std::string& item) {
        const auto found =
            std::find_if(auctions.begin(), auctions.end(),
                         [&item](const ControlAuction& a) { return a.item == item; });
        return found == auctions.end() ? nullptr : &*found;
    }

    ControlStatus Status() const override {
        ControlStatus status;
        status.state = "running";
        status.version = "9.9.9";
        status.synced = true;
        status.armed = 1;
        status.next = ControlNextSnipe{"100", 1767000100, 60};
        return status;
    }
    ControlAuctionList Auctions() const override { return {250, 7, auctions}; }
    void Add(const std::string& text, Done<ControlAddResult> done) override {
        calls.push_back("add " + text);
        ControlAddResult result;
        // One item added and one refused whatever the text says, so an answer has both lists
        // filled.
        result.added = {"300"};
        result.refused = {{"400", "Already in the list."}};
        result.message = "1 auction added.";
        done(ControlReply<ControlAddResult>::Ok(result));
    }
    bool Remove(const std::string& item) override {
        // Recorded before the search, so a call for an unknown item is in calls too, though it
        // returns false.
        calls.push_back("remove " + item);
        return std::erase_if(auctions,
                             [&item](const ControlAuction& a) { return a.item == item; }) > 0;
    }
    bool Update(const std::string& item) override {
        calls.push_back("update " + item);
        return Find(item) != nullptr;
    }
    void UpdateAll() override { calls.push_back("update all"); }
    void Sync() override { calls.push_back("sync"); }
    void SetSnipe(const ControlSnipeOrder& order, Done<ControlAuction> done) override {
        snipeOrders.push_back(order);
        pendingSnipe = std::move(done);
    }
    ControlReply<ControlAuction> CancelSnipe(const std::string& item) override {
        ControlAuction* auction = Find(item);
        if (auction == nullptr) {
            return ControlReply<ControlAuction>::Refused(404, "Not watched: " + item);
        }
        // Clears the snipe in the list entry itself, so the copy returned and later lists both
        // lack it. An auction without a snipe is answered with Ok as well.
        auction->snipe.reset();
        return ControlReply<ControlAuction>::Ok(*auction);
    }
    void BidNow(const std::string& item, const std::string& amount, int quantity,
                Done<ControlBidResult> done) override {
        calls.push_back("bid " + item + " " + amount + " " + std::to_string(quantity));
        done(ControlReply<ControlBidResult>::Ok({"high-bidder", "You are the high bidder."}));
    }
    std::optional<ControlLog> Log(ControlLogKind kind, const std::string& month) const override {
        // An empty month is answered like 2027-01; another month has no log.
        if (!month.empty() && month != "2027-01") {
            return std::nullopt;
        }
        return ControlLog{"2027-01",
                          kind == ControlLogKind::Snipe ? "snipe1_27.txt" : "ended1_27.txt",
                          {"newest", "oldest"}};
    }
};

#pragma once

// The session tests' suites on the site-backed session fixture (SiteSessionTest): each
// suite starts its site with its own users and items, as the window's suites do.
#include "ScopedTimeZone.h"
#include "SiteSessionFixture.h"

#include <string>

// Watch-list tests: each test puts its own items on the site and nobody is signed in.
// The site's own zone, so that an unsynchronised clock reads its times right too.
class SessionWatchListTest : public SiteSessionTest {
protected:
    std::string Seed() const override {
        return R"({"users": [
            {"id": "alice", "password": "pw"}, {"id": "bob", "password": "pw"},
            {"id": "sniper", "password": "secret-pw"}], "items": []})";
    }
    std::string KeptPassword() const override { return {}; }

    ScopedTimeZone zone{"America/Los_Angeles"};
};

// Snipe tests: the user signed in; two auctions ending in the same second and a later one.
class SessionSnipeTest : public SiteSessionTest {
protected:
    static constexpr const char* Compass = "100000001";
    static constexpr const char* Robot = "100000002";
    static constexpr const char* Box = "100000003";

    std::string Seed() const override {
        return R"({
          "users": [{"id": "sniper", "password": "s3cret&pw"},
                    {"id": "alice", "password": "pw"}, {"id": "bob", "password": "pw"}],
          "items": [
            {"item": "100000001", "title": "Brass compass", "seller": "alice",
             "first_bid": "5.00", "starts_in": -3600, "ends_in": 1800},
            {"item": "100000002", "title": "Tin robot", "seller": "alice",
             "first_bid": "5.00", "starts_in": -3600, "ends_in": 1800},
            {"item": "100000003", "title": "Oak box", "seller": "alice",
             "first_bid": "5.00", "starts_in": -3600, "ends_in": 2400}]
        })";
    }
};

// Account and tracking tests: "sniper" (password "pw") sells two auctions and has bid on
// two of alice's; "busy" sells five; "quiet" sells nothing. The suites sign in themselves.
class SessionAccountTest : public SiteSessionTest {
protected:
    std::string Seed() const override {
        return R"({
          "users": [
            {"id": "sniper", "password": "pw", "email": "sniper@example.com", "rating": 3},
            {"id": "alice", "password": "pa", "email": "alice@example.com", "rating": 12},
            {"id": "busy", "password": "pb", "rating": 40},
            {"id": "quiet", "password": "pq"}],
          "items": [
            {"item": "200000001", "title": "Sniper's lamp", "seller": "sniper", "first_bid": "5.00",
             "starts_in": -3600, "ends_in": 7200},
            {"item": "200000002", "title": "Sniper's vase", "seller": "sniper", "first_bid": "8.00",
             "starts_in": -3600, "ends_in": 3600},
            {"item": "200000011", "title": "Alice's clock", "seller": "alice", "first_bid": "5.00",
             "starts_in": -3600, "ends_in": 5400},
            {"item": "200000012", "title": "Alice's spoons", "seller": "alice", "first_bid": "2.00",
             "quantity": 3, "starts_in": -3600, "ends_in": 9000},
            {"item": "200000013", "title": "Alice's unbid chair", "seller": "alice",
             "first_bid": "9.00", "starts_in": -3600, "ends_in": 9000},
            {"item": "200000021", "title": "Busy 1", "seller": "busy", "first_bid": "1.00", "ends_in": 4000},
            {"item": "200000022", "title": "Busy 2", "seller": "busy", "first_bid": "1.00", "ends_in": 4100},
            {"item": "200000023", "title": "Busy 3", "seller": "busy", "first_bid": "1.00", "ends_in": 4200},
            {"item": "200000024", "title": "Busy 4", "seller": "busy", "first_bid": "1.00", "ends_in": 4300},
            {"item": "200000025", "title": "Busy 5", "seller": "busy", "first_bid": "1.00", "ends_in": 4400}],
          "bids": [
            {"item": "200000011", "bidder": "sniper", "amount": "7.50"},
            {"item": "200000012", "bidder": "sniper", "amount": "2.50", "quantity": 1}]
        })";
    }
    std::string KeptPassword() const override { return {}; }
};

#pragma once

#include "AuctionTypes.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct BidKeyRecord {
    std::string keyHash; // hex SHA-256 of the key; the key itself is never stored
    std::string item;
    Cents amount = 0;
    int quantity = 1;
    bool used = false;
};

// The site's state in SQLite. Not thread-safe: Market serialises every call. Every
// statement is prepared with bound parameters.
class Store final {
public:
    // path ":memory:" (or empty) keeps the state in memory; a file uses WAL mode.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool AddUser(const UserRecord& user);
    std::optional<UserRecord> FindUser(const std::string& id);
    std::vector<UserRecord> AllUsers();

    bool AddItem(const ItemFacts& item);
    std::optional<ItemFacts> FindItem(const std::string& item);
    std::vector<ItemFacts> AllItems();
    std::vector<ItemFacts> ItemsSoldBy(const std::string& seller);
    std::vector<ItemFacts> ItemsBidOnBy(const std::string& bidder);
    std::string HighestItemNumber();

    std::int64_t AddBid(const BidRecord& bid);
    std::vector<BidRecord> BidsFor(const std::string& item);
    std::vector<BidRecord> AllBids();

    bool AddKey(const BidKeyRecord& key);
    // Marks the key used and returns it as it was; nullopt when unknown.
    std::optional<BidKeyRecord> TakeKey(const std::string& keyHash);

    std::optional<std::string> Meta(const std::string& name);
    void SetMeta(const std::string& name, const std::string& value);

    bool Empty();

private:
    class Statement;
    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql);

    sqlite3* m_db = nullptr;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_cache;
};

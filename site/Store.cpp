/*
 * Keeps users, items, bids, bid keys and named values in one SQLite connection. A query method
 * makes a Statement, which borrows a prepared statement from the cache through Prepare, binds the
 * values in order, steps through the rows and resets it on leaving; the Read functions turn the
 * current row into a record. Column order ties each SELECT to its reader. A failed open, prepare
 * or AddBid throws, while the other Add methods return false.
 */
#include "Store.h"

#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// Runs on each open, so each statement must tolerate existing objects. IF NOT EXISTS leaves an
// existing table as it is: a column added here does not reach a database file made earlier.
const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL, iterations INTEGER NOT NULL,
  email TEXT NOT NULL, rating INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS items (
  item TEXT PRIMARY KEY, title TEXT NOT NULL, seller TEXT NOT NULL, location TEXT NOT NULL,
  description TEXT NOT NULL, first_bid INTEGER NOT NULL, reserve INTEGER NOT NULL,
  quantity INTEGER NOT NULL, start_time INTEGER NOT NULL, end_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS bids (
  id INTEGER PRIMARY KEY AUTOINCREMENT, item TEXT NOT NULL, bidder TEXT NOT NULL,
  max_bid INTEGER NOT NULL, quantity INTEGER NOT NULL, site_ms INTEGER NOT NULL,
  wall_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS bids_item ON bids(item);
CREATE INDEX IF NOT EXISTS bids_bidder ON bids(bidder);
CREATE TABLE IF NOT EXISTS bid_keys (
  key_hash TEXT PRIMARY KEY, item TEXT NOT NULL, amount INTEGER NOT NULL,
  quantity INTEGER NOT NULL, used INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// ReadItem fetches these by position, so a change of order or a new column must be made in both
// places.
constexpr const char* ItemColumns =
    "item, title, seller, location, description, first_bid, reserve, quantity, start_time, "
    "end_time";

// Copies the text, since SQLite's pointer is good only until the statement steps or resets. NULL
// becomes an empty string.
std::string Text(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

ItemFacts ReadItem(sqlite3_stmt* s) {
    ItemFacts item;
    item.item = Text(s, 0);
    item.title = Text(s, 1);
    item.seller = Text(s, 2);
    item.location = Text(s, 3);
    item.description = Text(s, 4);
    item.firstBid = sqlite3_column_int64(s, 5);
    item.reserve = sqlite3_column_int64(s, 6);
    item.quantity = sqlite3_column_int(s, 7);
    item.startTime = sqlite3_column_int64(s, 8);
    item.endTime = sqlite3_column_int64(s, 9);
    return item;
}

// Expects the column order of the SELECTs in BidsFor and AllBids: id, item, bidder, max_bid,
// quantity, site_ms, wall_ms.
BidRecord ReadBid(sqlite3_stmt* s) {
    BidRecord bid;
    bid.id = sqlite3_column_int64(s, 0);
    bid.item = Text(s, 1);
    bid.bidder = Text(s, 2);
    bid.maxBid = sqlite3_column_int64(s, 3);
    bid.quantity = sqlite3_column_int(s, 4);
    bid.siteMs = sqlite3_column_int64(s, 5);
    bid.wallMs = sqlite3_column_int64(s, 6);
    return bid;
}

} // namespace

// Binds parameters in order and resets the cached statement when done.
class Store::Statement {
public:
    // The prepared statement is shared through the cache, so two live Statement objects with the
    // same SQL pointer would move one cursor and overwrite each other's values.
    Statement(Store& store, const char* sql) : m_stmt(store.Prepare(sql)) {}
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the next user
    // of the cached one depends on this. The reset also ends a read left early, as after a single
    // Step.
    ~Statement() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, hence the increment before use. SQLITE_TRANSIENT makes SQLite copy
    // the text, so the argument need not outlive the call.
    Statement& Bind(const std::string& text) {
        sqlite3_bind_text(m_stmt, ++m_index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(std::int64_t value) {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    // True while a row is ready to read. False means either the end or an error; only m_failed
    // tells them apart, and Run looks at it.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        m_failed = true;
        return false;
    }
    // True when the statement ran to its end without error (a constraint failure is false).
    bool Run() {
        while (Step()) {
        }
        return !m_failed;
    }
    sqlite3_stmt* Get() const { return m_stmt; }
    // Every remaining row, each made into a record by read.
    template <class Read> auto ReadAll(Read read) {
        // The element type is whatever read returns, so ReadUser yields a vector of UserRecord. No
        // rows give an empty vector.
        std::vector<decltype(read(m_stmt))> rows;
        while (Step()) {
            rows.push_back(read(m_stmt));
        }
        return rows;
    }

private:
    // Borrowed: the Store's cache owns it and the Store destructor finalizes it.
    sqlite3_stmt* m_stmt;
    int m_index = 0;
    bool m_failed = false;
};

Store::Store(const std::string& path) {
    const std::string name = path.empty() ? ":memory:" : path;
    // NOMUTEX turns off SQLite's own lock on the connection, which is why calls must be serialised
    // outside.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. It holds the message and must be closed, so
        // the text is copied first; closing a null handle does nothing.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open database " + name + ": " + message);
    }
    // Waits up to five seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // WAL needs a file. With it, NORMAL skips the sync on each commit: a power cut may lose the
    // latest commits but leaves the database consistent.
    if (name != ":memory:") {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
    }
    Exec(Schema);
}

Store::~Store() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : m_cache) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(m_db);
}

void Store::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and freed before the throw.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("database: " + message);
    }
}

sqlite3_stmt* Store::Prepare(const char* sql) {
    // The statements are string literals: the pointer identifies them.
    for (auto& [text, stmt] : m_cache) {
        // Compares addresses, not text. The SQL must therefore stay at one address, unchanged, as
        // long as the Store lives; a temporary string's c_str() could match a different query
        // later.
        if (text == sql) {
            return stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(m_db));
    }
    m_cache.emplace_back(sql, stmt);
    return stmt;
}

// A taken id breaks the primary key, so Run gives false and the existing user stays unchanged.
bool Store::AddUser(const UserRecord& user) {
    Statement s(*this, "INSERT INTO users (id, salt, hash, iterations, email, rating) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
    return s.Bind(user.id)
        .Bind(user.salt)
        .Bind(user.passwordHash)
        .Bind(std::int64_t{user.iterations})
        .Bind(user.email)
        .Bind(std::int64_t{user.rating})
        .Run();
}

namespace {
UserRecord ReadUser(sqlite3_stmt* s) {
    UserRecord user;
    user.id = Text(s, 0);
    user.salt = Text(s, 1);
    user.passwordHash = Text(s, 2);
    user.iterations = sqlite3_column_int(s, 3);
    user.email = Text(s, 4);
    user.rating = sqlite3_column_int(s, 5);
    return user;
}
} // namespace

std::optional<UserRecord> Store::FindUser(const std::string& id) {
    Statement s(*this, "SELECT id, salt, hash, iterations, email, rating FROM users WHERE id = ?");
    s.Bind(id);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadUser(s.Get());
}

std::vector<UserRecord> Store::AllUsers() {
    Statement s(*this, "SELECT id, salt, hash, iterations, email, rating FROM users ORDER BY id");
    return s.ReadAll(ReadUser);
}

bool Store::AddItem(const ItemFacts& item) {
    Statement s(*this, "INSERT INTO items (item, title, seller, location, description, "
                       "first_bid, reserve, quantity, start_time, end_time) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return s.Bind(item.item)
        .Bind(item.title)
        .Bind(item.seller)
        .Bind(item.location)
        .Bind(item.description)
        .Bind(item.firstBid)
        .Bind(item.reserve)
        .Bind(std::int64_t{item.quantity})
        .Bind(item.startTime)
        .Bind(item.endTime)
        .Run();
}

std::optional<ItemFacts> Store::FindItem(const std::string& item) {
    // Static, so that c_str() keeps the same address on each call and Prepare finds its cached
    // statement.
    static const std::string sql =
        std::string("SELECT ") + ItemColumns + " FROM items WHERE item = ?";
    Statement s(*this, sql.c_str());
    s.Bind(item);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadItem(s.Get());
}

std::vector<ItemFacts> Store::AllItems() {
    static const std::string sql =
        std::string("SELECT ") + ItemColumns + " FROM items ORDER BY end_time, item";
    Statement s(*this, sql.c_str());
    return s.ReadAll(ReadItem);
}

std::vector<ItemFacts> Store::ItemsSoldBy(const std::string& seller) {
    static const std::string sql = std::string("SELECT ") + ItemColumns +
                                   " FROM items WHERE seller = ? ORDER BY end_time, item";
    Statement s(*this, sql.c_str());
    s.Bind(seller);
    return s.ReadAll(ReadItem);
}

std::vector<ItemFacts> Store::ItemsBidOnBy(const std::string& bidder) {
    // The IN subquery lists an item once, however many bids the bidder placed on it. The item
    // number settles the order among equal end times.
    static const std::string sql =
        std::string("SELECT ") + ItemColumns +
        " FROM items WHERE item IN (SELECT item FROM bids WHERE bidder = ?) "
        "ORDER BY end_time, item";
    Statement s(*this, sql.c_str());
    s.Bind(bidder);
    return s.ReadAll(ReadItem);
}

std::string Store::HighestItemNumber() {
    // Numbers are stored as text, where 99999999 sorts above 100000000. Sorting by length first
    // puts the nine-digit one on top, as its value demands.
    Statement s(*this, "SELECT item FROM items ORDER BY length(item) DESC, item DESC LIMIT 1");
    if (!s.Step()) {
        return "";
    }
    return Text(s.Get(), 0);
}

std::int64_t Store::AddBid(const BidRecord& bid) {
    Statement s(*this, "INSERT INTO bids (item, bidder, max_bid, quantity, site_ms, wall_ms) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
    if (!s.Bind(bid.item)
             .Bind(bid.bidder)
             .Bind(bid.maxBid)
             .Bind(std::int64_t{bid.quantity})
             .Bind(bid.siteMs)
             .Bind(bid.wallMs)
             .Run()) {
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(m_db));
    }
    // The row id of the insert just made, on this same connection. AUTOINCREMENT never reuses an
    // id, so ordering bids by id gives the order they were placed.
    return sqlite3_last_insert_rowid(m_db);
}

std::vector<BidRecord> Store::BidsFor(const std::string& item) {
    Statement s(*this, "SELECT id, item, bidder, max_bid, quantity, site_ms, wall_ms FROM bids "
                       "WHERE item = ? ORDER BY id");
    s.Bind(item);
    return s.ReadAll(ReadBid);
}

std::vector<BidRecord> Store::AllBids() {
    Statement s(*this, "SELECT id, item, bidder, max_bid, quantity, site_ms, wall_ms FROM bids "
                       "ORDER BY id");
    return s.ReadAll(ReadBid);
}

// Stores the key as unused whatever key.used says; a hash already present gives false.
bool Store::AddKey(const BidKeyRecord& key) {
    Statement s(*this, "INSERT INTO bid_keys (key_hash, item, amount, quantity, used) "
                       "VALUES (?, ?, ?, ?, 0)");
    return s.Bind(key.keyHash)
        .Bind(key.item)
        .Bind(key.amount)
        .Bind(std::int64_t{key.quantity})
        .Run();
}

// The used flag returned is the one from before this call: false the first time a key is taken,
// true on later calls. That is how a caller recognises a spent key.
std::optional<BidKeyRecord> Store::TakeKey(const std::string& keyHash) {
    std::optional<BidKeyRecord> found;
    {
        // This scope ends the SELECT before the UPDATE writes to the same table.
        Statement s(
            *this,
            "SELECT key_hash, item, amount, quantity, used FROM bid_keys WHERE key_hash = ?");
        s.Bind(keyHash);
        if (!s.Step()) {
            return std::nullopt;
        }
        found = BidKeyRecord{Text(s.Get(), 0), Text(s.Get(), 1), sqlite3_column_int64(s.Get(), 2),
                             sqlite3_column_int(s.Get(), 3), sqlite3_column_int(s.Get(), 4) != 0};
    }
    Statement mark(*this, "UPDATE bid_keys SET used = 1 WHERE key_hash = ?");
    mark.Bind(keyHash).Run();
    return found;
}

// A missing name gives nullopt, which differs from a stored empty value.
std::optional<std::string> Store::Meta(const std::string& name) {
    Statement s(*this, "SELECT value FROM meta WHERE name = ?");
    s.Bind(name);
    if (!s.Step()) {
        return std::nullopt;
    }
    return Text(s.Get(), 0);
}

void Store::SetMeta(const std::string& name, const std::string& value) {
    // Inserts a new name or replaces the value of an existing one, so callers need not check
    // first.
    Statement s(*this, "INSERT INTO meta (name, value) VALUES (?, ?) "
                       "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    s.Bind(name).Bind(value).Run();
}

// Only items and users count: one user and no items give 1, so false. Stored meta values do not
// matter, and a failed query also gives false.
bool Store::Empty() {
    Statement s(*this, "SELECT (SELECT count(*) FROM items) + (SELECT count(*) FROM users)");
    return s.Step() && sqlite3_column_int64(s.Get(), 0) == 0;
}

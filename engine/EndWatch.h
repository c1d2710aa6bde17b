#pragma once

#include "AsyncFetch.h"
#include "AuctionRecord.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// What the item page read after an auction's end showed.
struct EndReading {
    AuctionRecord page{};  // read into a fresh record that holds only the item number
    bool read = false;     // a usable item page came back
    bool showsEnd = false; // the page itself says that bidding has ended
};
Q_DECLARE_METATYPE(EndReading)

// The prompt read of an auction's item page once it has ended on the site clock, so that
// the outcome is known without waiting for the minute update. The first read goes out a
// grace second after the end; while the page does not show the end yet it is read again
// a few seconds later, a few times at most. Each read is one request that nothing waits
// for: it holds nothing and lets the snipe trigger run beside it. The owner calls Tick
// every second and hears each followed auction once, through Read.
class EndWatch final : public QObject {
    Q_OBJECT
public:
    // Milliseconds left before the auction's end on the site clock (negative once it has
    // passed), or nothing when the auction is not known any more: it is then forgotten.
    using MsLeft = std::function<std::optional<std::int64_t>(const std::string& itemNumber)>;

    static constexpr std::int64_t GraceMs = 1000;
    static constexpr std::int64_t RetryMs = 3000;
    static constexpr int MostReads = 4;

    explicit EndWatch(MsLeft msLeft, QObject* parent = nullptr);
    ~EndWatch() override;
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // Follows the auction until its end has been read; following it again changes nothing.
    void Follow(const std::string& itemNumber);
    void Forget(const std::string& itemNumber);
    bool Following(const std::string& itemNumber) const;
    // Starts the reads that are due.
    void Tick();
    // Reads sent and not answered yet.
    int ReadsInFlight() const;

signals:
    // Once per followed auction: the page that showed the end, or after the last try the
    // last readable page (showsEnd false), or nothing readable at all (read false).
    void Read(const QString& itemNumber, const EndReading& reading);

private:
    struct Followed {
        int reads = 0;
        EndReading last;
        std::unique_ptr<AsyncFetch> fetch;
    };
    void StartRead(const std::string& itemNumber, Followed& followed);
    void PageArrived(const std::string& itemNumber, TGetHtml& fetch);

    MsLeft m_msLeft;
    std::map<std::string, Followed> m_followed;
};

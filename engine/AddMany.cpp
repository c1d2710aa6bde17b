// Adding several auctions at once: a drop on the window, Ctrl+V, items handed over by
// another start of the program or the daemon's API. Each goes through the site as a typed number
// does; the refusals are gathered into one message instead of one box per item.
#include "BusyScope.h"
#include "ItemReferences.h"
#include "SiteConfig.h"
#include "TimeFormats.h"
#include "WatchSession.h"

#include <QStringList>
#include <QTimer>
#include <cstring>

namespace {

// A batch that finds another operation running tries again this much later.
constexpr int kRetryBusyMs = 250;

// A message box stays readable: a long list ends with how many more there were.
constexpr std::size_t kMostListed = 20;

// uncounted: how many more there were that the list does not hold.
QString Joined(const std::vector<std::string>& items, std::size_t uncounted = 0) {
    QStringList out;
    for (std::size_t i = 0; i < items.size() && i < kMostListed; ++i) {
        out << QString::fromLatin1(items[i].c_str());
    }
    QString text = out.join(QStringLiteral(", "));
    const std::size_t more =
        (items.size() > kMostListed ? items.size() - kMostListed : 0) + uncounted;
    if (more > 0) {
        text += QStringLiteral(" and %1 more").arg(more);
    }
    return text;
}

} // namespace

std::vector<std::string> WatchSession::SiteHosts() {
    const SiteConfig& site = CurrentSiteConfig();
    return {site.host.Text(), site.primary.Text()};
}

void WatchSession::AddItemTexts(const QStringList& items) {
    // Read again here: a call on the bus is outside input like any other.
    AddAuctions(
        FindItemReferences(items.join(QLatin1Char(' ')).toLocal8Bit().toStdString(), SiteHosts()));
}

void WatchSession::AddAuctions(ItemReferences found) {
    if (found.items.empty() && found.junk.empty()) {
        return;
    }
    m_waitingAdds.push_back(std::move(found));
    AddWaitingAuctions();
}

void WatchSession::AddWaitingAuctions() {
    if (m_waitingAdds.empty()) {
        return;
    }
    if (Busy || TimerRunning(Timer::StartupCheck)) {
        // Another operation talks to the site, or the start-up's clock sync and check are
        // still to come; what was handed over is not dropped.
        if (!m_addRetryArmed) {
            m_addRetryArmed = true;
            QTimer::singleShot(kRetryBusyMs, this, [this] {
                m_addRetryArmed = false;
                AddWaitingAuctions();
            });
        }
        return;
    }
    ItemReferences found = std::move(m_waitingAdds.front());
    m_waitingAdds.erase(m_waitingAdds.begin());
    {
        BusyScope busy(Busy);
        if (found.items.size() == 1 && found.junk.empty()) {
            // One number: exactly as if it had been typed.
            AddAuction(found.items.front().c_str());
        } else if (!AddSeveral(found)) {
            return; // the user quits
        }
    }
    if (!m_waitingAdds.empty()) {
        QMetaObject::invokeMethod(this, &WatchSession::AddWaitingAuctions, Qt::QueuedConnection);
    }
}

bool WatchSession::AddSeveral(const ItemReferences& found) {
    std::vector<std::string> watched, overLimit, invalid, notReached;
    QString failure;
    int added = 0;
    // The stop button ends a long batch as it ends an update pass.
    StopRequested = false;
    emit StopAvailable(true);
    for (const std::string& number : found.items) {
        if (failure.isEmpty() && StopRequested) {
            StopRequested = false;
            failure = QStringLiteral("Stopped");
        }
        if (!failure.isEmpty()) {
            notReached.push_back(number);
            continue;
        }
        if (FindAuctionContaining(number.c_str())) {
            watched.push_back(number);
            continue;
        }
        if (AuctionCount >= MaxWatchedAuctions) {
            overLimit.push_back(number);
            continue;
        }
        SetStatus(Status::AddingAuction, 0, false);
        AuctionRecord record;
        InitAuctionRecord(record);
        CopyField(record.ItemNumber, number);
        const PageRead result = FetchAuction(record);
        SetStatus(Status::Clear, 0, false);
        switch (result) {
        case PageRead::Read:
            record.EndTime = ParseEndTime(record.EndsText);
            // The wait let other commands run: take the limits again before appending.
            if (AuctionCount >= MaxWatchedAuctions) {
                overLimit.push_back(number);
            } else if (FindAuction(record.ItemNumber) >= 0) {
                watched.push_back(number);
            } else {
                Auctions[AuctionCount] = record;
                ++AuctionCount;
                ++added;
                RefreshList();
            }
            break;
        case PageRead::NoSuchItem:
            invalid.push_back(number);
            break;
        case PageRead::Stopped:
            if (QuitAfterStop()) {
                return false; // the stop button stays: the window is about to close
            }
            notReached.push_back(number);
            failure = QStringLiteral("Stopped");
            break;
        default:
            // The site is not answering: the rest would only wait in turn.
            notReached.push_back(number);
            failure = result == PageRead::TimedOut ? QStringLiteral("Timeout")
                                                   : QStringLiteral("Can't connect to server");
            break;
        }
    }
    emit StopAvailable(false);
    RefreshList();

    QStringList lines;
    if (!invalid.empty()) {
        lines << QStringLiteral("Invalid Auction Number: ") + Joined(invalid);
    }
    if (!watched.empty()) {
        lines << QStringLiteral("Already on your list: ") + Joined(watched);
    }
    if (!overLimit.empty()) {
        lines << QStringLiteral("You are at the maximum auction limit. Not added: ") +
                     Joined(overLimit);
    }
    if (!notReached.empty()) {
        lines << failure + QStringLiteral(". Not added: ") + Joined(notReached);
    }
    if (found.itemsLeftOut > 0) {
        lines << QString::fromStdString(ItemsLeftOutText(found.itemsLeftOut));
    }
    if (!found.junk.empty()) {
        lines << QStringLiteral("Not an auction number: ") + Joined(found.junk, found.junkLeftOut);
    }
    if (!lines.isEmpty()) {
        if (added > 0) {
            lines.prepend(added == 1 ? QStringLiteral("1 auction added.")
                                     : QStringLiteral("%1 auctions added.").arg(added));
        }
        Tell(lines.join(QLatin1Char('\n')));
    }
    return true;
}

// Adding several auctions at once: a drop on the window, Ctrl+V, and items handed over by
// another start of the program. Each goes through the site as a typed number does; the
// refusals are gathered into one message instead of one box per item.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "ItemReferences.h"
#include "SiteConfig.h"
#include "TimeFormats.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <QUrl>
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

std::vector<std::string> AuctionStats::SiteHosts() {
    const SiteConfig& site = CurrentSiteConfig();
    return {site.host.Text(), site.primary.Text()};
}

ItemReferences AuctionStats::ReadItemReferences(const QMimeData& mime) {
    std::string text;
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            text += url.toString(QUrl::FullyEncoded).toStdString();
            text += '\n';
        }
    }
    if (text.empty() && mime.hasText()) {
        text = mime.text().toLocal8Bit().toStdString();
    }
    return FindItemReferences(text, SiteHosts());
}

void AuctionStats::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void AuctionStats::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void AuctionStats::dropEvent(QDropEvent* event) {
    ItemReferences found = ReadItemReferences(*event->mimeData());
    event->acceptProposedAction();
    // Not inside the drop: the browser waits for it to end, and the adding waits for the site.
    QMetaObject::invokeMethod(
        this, [this, found = std::move(found)]() mutable { AddAuctions(std::move(found)); },
        Qt::QueuedConnection);
}

void AuctionStats::PasteAuctions() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr) {
        return;
    }
    AddAuctions(ReadItemReferences(*mime));
}

void AuctionStats::AddHandedOver(const QStringList& items, bool paste) {
    if (paste) {
        PasteAuctions();
        return;
    }
    // Read again here: a call on the bus is outside input like any other.
    AddAuctions(
        FindItemReferences(items.join(QLatin1Char(' ')).toLocal8Bit().toStdString(), SiteHosts()));
}

void AuctionStats::AddAuctions(ItemReferences found) {
    if (found.items.empty() && found.junk.empty()) {
        return;
    }
    m_waitingAdds.push_back(std::move(found));
    AddWaitingAuctions();
}

void AuctionStats::AddWaitingAuctions() {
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
            AddAuction(found.items.front().c_str(), false);
        } else if (!AddSeveral(found)) {
            return; // the user quits
        }
    }
    if (!m_waitingAdds.empty()) {
        QMetaObject::invokeMethod(this, &AuctionStats::AddWaitingAuctions, Qt::QueuedConnection);
    }
}

bool AuctionStats::AddSeveral(const ItemReferences& found) {
    std::vector<std::string> watched, overLimit, invalid, notReached;
    QString failure;
    int added = 0;
    // The stop button ends a long batch as it ends an update pass.
    StopRequested = false;
    ShowStopButton(true);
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
    ShowStopButton(false);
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
        ShowMessage(this, lines.join(QLatin1Char('\n')));
    }
    return true;
}

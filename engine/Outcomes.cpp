// Outcomes told: the reason a watched auction keeps, the snipes whose moment passed while
// lotsentry was away (told at once at the next start or resume), and the warning before
// the computer sleeps with snipes due. The rules are core/SnipeOutcomes, the words
// core/OutcomeTexts.
#include "Clock.h"
#include "MonthlyLogs.h"
#include "OutcomeTexts.h"
#include "SleepWarning.h"
#include "SnipeOutcomes.h"
#include "WatchSession.h"

#include <QDBusConnection>

namespace {

QString Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void WatchSession::SetOutcome(const char* itemNumber, const ::SnipeOutcome& outcome) {
    const int index = FindAuction(itemNumber);
    if (index < 0) {
        return;
    }
    Auctions[index].Outcome = outcome;
    RedrawRowInPlace(index);
}

void WatchSession::LogOutcome(const AuctionRecord& auction) {
    const std::string line = OutcomeTexts::Line(auction.Outcome);
    if (!line.empty()) {
        AppendToLogFile(SnipeLogPath(), FormatSnipeEntry(auction, "\n" + line));
    }
}

void WatchSession::TellMissedSnipes() {
    const std::time_t now = CurrentTime();
    NotificationMemory& memory = m_notificationMemory;
    if (memory.startedAt < 0) {
        memory.startedAt = now; // the first tick after the start
        memory.awakeSince = now;
    }
    if (!ClockSynced) {
        return;
    }
    if (memory.syncedSince < 0) {
        memory.syncedSince = now;
    }
    const std::vector<MissedSnipe> missed =
        MissedSnipes(Auctions, AuctionCount, now + ClockOffset, memory.startedAt + ClockOffset,
                     memory.awakeSince + ClockOffset, memory.syncedSince + ClockOffset);
    std::vector<AuctionRecord> told;
    for (const MissedSnipe& snipe : missed) {
        const int index = FindAuction(snipe.itemNumber.c_str());
        if (index < 0) {
            continue;
        }
        // The snipe stays as it was, until the user cancels it or removes the auction.
        Auctions[index].Outcome = snipe.outcome;
        RedrawRowInPlace(index);
        LogOutcome(Auctions[index]);
        told.push_back(Auctions[index]);
    }
    if (!told.empty() && Settings.DesktopNotifications) {
        emit NotificationDue(SessionNotice{
            QString::fromLatin1(told.front().ItemNumber), SessionNotice::Slot::Auction,
            Text(MissedSummary(told.size())), Text(MissedBody(told)), true});
    }
}

void WatchSession::MakeSleepWarning(const QDBusConnection& bus) {
    delete m_sleepWarning;
    m_sleepWarning = new SleepWarning(
        bus,
        [this]() -> std::optional<QString> {
            const DueSnipes due = SnipesDueWithin(
                Auctions, AuctionCount, CurrentTime() + ClockOffset, Settings.SnipeOffset);
            if (due.count == 0) {
                return std::nullopt;
            }
            return Text(SleepWarningText(due, due.lastMoment - ClockOffset));
        },
        [this](const QString& words) {
            if (Settings.DesktopNotifications) {
                emit NotificationDue(SessionNotice{QString(), SessionNotice::Slot::Group,
                                                   QStringLiteral("Snipes due while asleep"), words,
                                                   true});
            }
        },
        this);
}

SleepWarning* WatchSession::SleepWarner() {
    if (m_sleepWarning == nullptr) {
        MakeSleepWarning(QDBusConnection::systemBus());
    }
    return m_sleepWarning;
}

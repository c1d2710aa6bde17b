/*
 * Carries out the control interface's requests on the WatchSession and reports its state back.
 * Signals from the session and its engine keep m_sent, m_outcomes and m_tookPart current, and View
 * lays these over the auction record. Adds, snipe orders and immediate bids may finish later, so
 * each is held in m_adds, m_preparing or m_bids while it runs, and its Done callback takes the
 * reply. Changes to the list go to disk through Persist, while KeepInFlight notes the snipes on
 * their way in a file of their own, which SettleLeftInFlight works off after a restart.
 */
#include "SessionControl.h"

#include "AuctionView.h"
#include "BidNow.h"
#include "BidOutcomeCheck.h"
#include "Clock.h"
#include "EndWatch.h"
#include "ItemReferences.h"
#include "MonthlyLogReader.h"
#include "MonthlyLogs.h"
#include "NotificationRules.h"
#include "SiteConfig.h"
#include "SnipePreparation.h"
#include "SystemdNotify.h"
#include "WatchSession.h"

#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// How long an add may take before it is answered with what has been read so far.
constexpr std::int64_t AddAnswerMs = 120'000;
// How often CheckAdds looks at the waiting adds while there are some.
constexpr int AddCheckMs = 200;
// Lies in the session's data folder and holds one item number per line.
constexpr char InFlightFileName[] = "lotsentryd.inflight";

// Turns the site's reply to a snipe into the outcome shown for the auction. A bid that was taken
// is still "unknown", because others can outbid it until the auction ends; EndRead later puts
// "won" or "lost" in its place.
ControlOutcome SnipeReplyOutcome(AcceptOutcome outcome) {
    const std::string words = SnipeOutcomeText(outcome);
    // The log's line starts with a line break.
    const std::string reason = words.substr(words.find_first_not_of('\n'));
    if (BidTaken(outcome)) {
        return {"unknown", reason + " The end decides."};
    }
    return {"lost", reason};
}

// A snipe's own lead, or the program-wide offset for one without.
int LeadOf(const AuctionRecord& record, int programWide) {
    return record.SnipeLead > 0 ? record.SnipeLead : programWide;
}

} // namespace

// An add waits for the site's answer about each item: it is in the list, or the session
// has told why not, or the session has nothing of it left to do.
struct SessionControl::PendingAdd {
    // The items this request waits for. Those refused at once, as junk, as already listed or for
    // want of room, are in result.refused instead.
    std::vector<std::string> items;
    ControlAddResult result;
    // What the session has told since the add began, about whichever item; CheckAdds picks out the
    // lines that name one of its own.
    std::vector<std::string> told;
    std::int64_t startedMs = 0;
    Done<ControlAddResult> done;
};

SessionControl::SessionControl(WatchSession& session, std::string version, QObject* parent)
    : QObject(parent), m_session(session), m_version(std::move(version)) {
    connect(&session, &WatchSession::ListChanged, this, [this] { Changed(); });
    connect(&session, &WatchSession::RowChanged, this, [this](int) { Changed(); });
    connect(&session, &WatchSession::RowRedrawDue, this, [this](int) { Changed(); });
    // Saved at once, so that a restart does not bring the removed auction back.
    connect(&session, &WatchSession::RowRemoved, this, [this](int) {
        Changed();
        Persist();
    });
    connect(&session, &WatchSession::StopAvailable, this, [this](bool available) {
        if (!available) {
            Persist();
        }
    });
    connect(&session, &WatchSession::ProblemToTell, this,
            [this](const QString& text, const QString&, bool) { Told(text); });
    SnipeEngine& engine = session.Engine();
    connect(&engine, &SnipeEngine::SnipeFired, this, [this](const AuctionRecord& snipe) {
        ControlSnipe sent;
        sent.amount = snipe.SnipeMaxBid;
        // atoi gives 0 for a text that is empty or not a number; such a quantity is shown as 1.
        sent.quantity = std::max(1, std::atoi(snipe.SnipeQuantity));
        sent.leadS = LeadOf(snipe, m_session.Settings.SnipeOffset);
        sent.state = "sent";
        // View shows this copy while the snipe is on its way, as the auction record no longer
        // holds it.
        m_sent[snipe.ItemNumber] = sent;
        m_tookPart.insert(snipe.ItemNumber);
        // An outcome left from an earlier snipe would otherwise be shown beside the one just sent.
        m_outcomes.erase(snipe.ItemNumber);
        Changed();
        // The snipe has left the record: a restart after a crash must not send it again,
        // and settles it by its item page instead.
        Persist();
        // Writes out what m_sent holds, so it has to come after the change to m_sent above.
        KeepInFlight();
    });
    connect(&engine, &SnipeEngine::SnipeSettled, this,
            [this](const AuctionRecord& snipe, AcceptOutcome outcome, const std::string&) {
                // Taken out before KeepInFlight runs, or the file would go on naming a snipe that
                // is settled and a restart would check it again.
                m_sent.erase(snipe.ItemNumber);
                m_outcomes[snipe.ItemNumber] = SnipeReplyOutcome(outcome);
                Changed();
                Persist();
                KeepInFlight();
            });
    connect(&engine, &SnipeEngine::SnipeDropped, this,
            [this](const AuctionRecord& snipe, const std::string& reason) {
                m_outcomes[snipe.ItemNumber] = {"not-sent", reason};
                Changed();
            });
    connect(session.EndWatcher(), &EndWatch::Read, this, &SessionControl::EndRead);
    m_addCheck.setInterval(AddCheckMs);
    connect(&m_addCheck, &QTimer::timeout, this, &SessionControl::CheckAdds);
}

// Defined here because PendingAdd is complete in this file: destroying the unique_ptrs in m_adds
// needs its full definition.
SessionControl::~SessionControl() = default;

// Records how an auction ended for the user. Readings that do not show the end, items no longer in
// the list and auctions the user took no part in are passed over.
void SessionControl::EndRead(const QString& itemNumber, const EndReading& reading) {
    const std::string item = itemNumber.toStdString();
    const int index = m_session.FindAuction(item.c_str());
    if (!reading.showsEnd || index < 0) {
        return;
    }
    const AuctionRecord& auction = m_session.Auctions[index];
    // m_tookPart adds what this run of the program knows from its own snipes and bids to what the
    // record itself tells.
    if (!TookPart(auction, m_tookPart.count(item) != 0)) {
        return;
    }
    const AuctionEnd end = EndOf(auction, 0, m_session.UserId);
    const std::string price = auction.CurrentBid;
    if (end == AuctionEnd::Won) {
        m_outcomes[item] = {"won", "You won at " + price + "."};
    } else if (end == AuctionEnd::Lost) {
        m_outcomes[item] = {"lost",
                            auction.HighBidder[0] != '\0'
                                ? "Won by " + std::string(auction.HighBidder) + " at " + price + "."
                                : "The auction ended at " + price + "."};
    }
    emit LogDue(6, QString::fromStdString("Auction " + item + " ended: " + m_outcomes[item].result +
                                          ". " + m_outcomes[item].reason));
    Changed();
    Persist();
}

// Rewrites the whole file from m_sent, or removes it when nothing is on its way. It has to be
// called after each change to m_sent, since SettleLeftInFlight goes by this file after a crash.
void SessionControl::KeepInFlight() {
    const std::string path = m_session.DataFolder() + "/" + InFlightFileName;
    if (m_sent.empty()) {
        std::remove(path.c_str());
        return;
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    for (const auto& [item, snipe] : m_sent) {
        file.write(QByteArray::fromStdString(item + "\n"));
    }
    // QSaveFile writes to a temporary file and puts it in place here, so a crash midway leaves the
    // former list and not half of a new one.
    file.commit();
}

// Takes up the snipes that a former run sent without learning the result: each item's page is read
// to see who leads. Call it once the list has been loaded, because items that FindAuction does not
// know are skipped and the file is deleted at the end all the same.
void SessionControl::SettleLeftInFlight() {
    const std::string path = m_session.DataFolder() + "/" + InFlightFileName;
    std::ifstream in(path);
    std::string item;
    while (std::getline(in, item)) {
        // The look into m_checks also catches an item that the file names twice.
        if (item.empty() || m_session.FindAuction(item.c_str()) < 0 || m_checks.count(item) != 0) {
            continue;
        }
        // m_sent did not outlive the restart, so this is what lets EndRead report the auction's
        // end.
        m_tookPart.insert(item);
        emit LogDue(5, QString::fromStdString("Snipe on its way at the last stop: item " + item +
                                              "; its item page decides."));
        auto check = std::make_unique<BidOutcomeCheck>(
            item, m_session.UserId,
            [this, item](BidOutcomeCheck::Verdict verdict, const AuctionRecord&) {
                // Leading now does not mean winning, so the outcome stays "unknown" until the end
                // is read. A page that names someone else and a page that could not be read both
                // count as "lost", each with its own reason.
                const bool leads = verdict == BidOutcomeCheck::Verdict::HighBidder;
                m_outcomes[item] = {leads ? "unknown" : "lost",
                                    leads ? "The snipe was taken: you are the high bidder. The "
                                            "end decides."
                                    : verdict == BidOutcomeCheck::Verdict::NotHighBidder
                                        ? "The item page names another high bidder."
                                        : "The item page could not be read."};
                emit LogDue(leads ? 5 : 4, QString::fromStdString("Snipe outcome: item " + item +
                                                                  ": " + m_outcomes[item].reason));
                Changed();
                m_session.FollowEnd(item.c_str());
                // This callback belongs to the check that is being erased. Erasing it here would
                // destroy the object and the closure while they still run, so the event loop does
                // it afterwards.
                QMetaObject::invokeMethod(
                    this, [this, item] { m_checks.erase(item); }, Qt::QueuedConnection);
            });
        BidOutcomeCheck* raw = check.get();
        // Handed to m_checks before Start, so that the check has its owner whenever it answers.
        m_checks[item] = std::move(check);
        raw->Start();
    }
    in.close();
    std::remove(path.c_str());
}

void SessionControl::Persist() {
    // Only once ls.cfg has been read: an empty list must never be written over it.
    if (m_session.SettingsLoaded() && !m_session.IsShutDown()) {
        m_session.SaveSettings();
    }
}

// Puts one auction together for a reply: the record, the site's clock, the group, and what m_sent
// and m_outcomes know about the item.
ControlAuction SessionControl::View(const AuctionRecord& record) const {
    AuctionViewFacts facts;
    facts.browserHost = CurrentSiteConfig().host.Text();
    facts.leadS = LeadOf(record, m_session.Settings.SnipeOffset);
    const int group = m_session.Groups().GroupOf(record.ItemNumber);
    if (group > 0) {
        // Group 1 with two auctions wanted is shown as "1/2", the form that SetSnipe reads.
        facts.group =
            std::to_string(group) + "/" + std::to_string(m_session.Groups().Wanted(group));
    }
    const auto sent = m_sent.find(record.ItemNumber);
    if (const auto outcome = m_outcomes.find(record.ItemNumber); outcome != m_outcomes.end()) {
        facts.outcome = outcome->second;
    }
    ControlAuction view = AuctionView(record, m_session.SiteClock(), facts);
    // A snipe in the record comes first; the sent copy fills in when the record has none. The copy
    // is made without a group, so that is added here.
    if (!view.snipe && sent != m_sent.end()) {
        view.snipe = sent->second;
        view.snipe->group = facts.group;
    }
    return view;
}

// Counts the armed snipes and finds the one due first. Either pointer may be null. With none
// armed, nextInS gets 0 and nextItem is left as it was, so look at the count before using them.
int SessionControl::Armed(std::string* nextItem, std::int64_t* nextInS) const {
    int armed = 0;
    std::int64_t soonest = -1;
    for (int i = 0; i < m_session.AuctionCount; ++i) {
        const AuctionRecord& auction = m_session.Auctions[i];
        const std::int64_t msLeft = m_session.MsLeft(auction);
        // An auction that is over may still carry its schedule mark; it no longer counts as armed.
        if (auction.SnipeScheduled != 1 || msLeft <= 0) {
            continue;
        }
        ++armed;
        // Seconds until the bid goes out, not until the end: 95,000 ms left and a lead of 10 s
        // give 95 - 10 = 85. Once the lead time has begun, the result is held at 0.
        const std::int64_t inS = std::max<std::int64_t>(
            0, msLeft / 1000 - LeadOf(auction, m_session.Settings.SnipeOffset));
        // -1 means that none has been found yet. On a tie the auction nearer the top of the list
        // stays.
        if (soonest < 0 || inS < soonest) {
            soonest = inS;
            if (nextItem != nullptr) {
                *nextItem = auction.ItemNumber;
            }
        }
    }
    if (nextInS != nullptr) {
        *nextInS = std::max<std::int64_t>(soonest, 0);
    }
    return armed;
}

ControlStatus SessionControl::Status() const {
    ControlStatus status;
    // Shutting down is asked first, because the settings may still count as loaded by then.
    status.state = m_session.IsShutDown()       ? "stopping"
                   : m_session.SettingsLoaded() ? "running"
                                                : "starting";
    status.version = m_version;
    status.synced = m_session.ClockSynced;
    status.offsetMs = m_session.ClockOffsetMs();
    // The offset is added in milliseconds before the division: 1,000,500 ms and an offset of 700
    // ms give 1,001 s, where dropping the fractions first would give 1,000.
    status.siteTime = (CurrentTimeMs() + status.offsetMs) / 1000;
    std::string item;
    std::int64_t inS = 0;
    status.armed = Armed(&item, &inS);
    if (status.armed > 0) {
        status.next = ControlNextSnipe{item, status.siteTime + inS, inS};
    }
    status.statusText = ArmedStatusText(status.armed, item, inS, status.synced);
    return status;
}

ControlAuctionList SessionControl::Auctions() const {
    ControlAuctionList list;
    list.offsetMs = m_session.ClockOffsetMs();
    list.generation = m_generation;
    for (int i = 0; i < m_session.AuctionCount; ++i) {
        list.auctions.push_back(View(m_session.Auctions[i]));
    }
    return list;
}

// The session's message does not say which request it belongs to, so each waiting add gets a copy
// and CheckAdds looks for its item numbers in the text.
void SessionControl::Told(const QString& text) {
    emit LogDue(4, text);
    for (const auto& add : m_adds) {
        add->told.push_back(text.toStdString());
    }
}

// Sorts the text into items to fetch and items refused at once. If none are left to fetch, the
// answer goes out right here; otherwise the request joins m_adds and CheckAdds answers it.
// Refusals of single items are part of an Ok reply, not an error.
void SessionControl::Add(const std::string& text, Done<ControlAddResult> done) {
    const ItemReferences found = FindItemReferences(text, WatchSession::SiteHosts());
    auto add = std::make_unique<PendingAdd>();
    add->done = std::move(done);
    add->startedMs = MonotonicMs();
    for (const std::string& junk : found.junk) {
        add->result.refused.emplace_back(
            junk, "Neither an item number nor a link to an item page of the site.");
    }
    // Counts down within this request: with room for 2 and three new items, the third is refused.
    int room = MaxWatchedAuctions - m_session.AuctionCount;
    for (const std::string& item : found.items) {
        if (m_session.FindAuction(item.c_str()) >= 0) {
            add->result.refused.emplace_back(item, "Already in the list.");
        } else if (room <= 0) {
            add->result.refused.emplace_back(item, "The list holds 100 auctions.");
        } else {
            add->items.push_back(item);
            --room;
        }
    }
    if (add->items.empty()) {
        add->result.message = found.items.empty() && found.junk.empty()
                                  ? "No item number or item link was found."
                                  : "Nothing was added.";
        add->done(ControlReply<ControlAddResult>::Ok(add->result));
        return;
    }
    QStringList items;
    for (const std::string& item : add->items) {
        items << QString::fromStdString(item);
    }
    // Must come before AddItemTexts, which may read the pages during the call: Told reaches the
    // adds in m_adds and no others, so a reason given that early would be lost.
    m_adds.push_back(std::move(add));
    m_addCheck.start();
    // May read the pages right here, with the events handled, or once Busy is free.
    m_session.AddItemTexts(items);
    // If the pages were read during the call, this answers without waiting for the timer.
    CheckAdds();
}

// Answers the adds that are finished. One is finished when all its items are listed, when the
// session has no adds waiting and is not busy, or when its time is up. Runs from the timer and
// directly from Add.
void SessionControl::CheckAdds() {
    const bool idle = m_session.WaitingAdds() == 0 && !m_session.Busy;
    for (auto it = m_adds.begin(); it != m_adds.end();) {
        PendingAdd& add = **it;
        const bool allIn =
            std::all_of(add.items.begin(), add.items.end(), [this](const auto& item) {
                return m_session.FindAuction(item.c_str()) >= 0;
            });
        if (!allIn && !idle && MonotonicMs() - add.startedMs < AddAnswerMs) {
            ++it;
            continue;
        }
        // The list is asked again for each item, so one request can end with some items added and
        // others refused.
        for (const std::string& item : add.items) {
            if (m_session.FindAuction(item.c_str()) >= 0) {
                add.result.added.push_back(item);
                continue;
            }
            // The general reason gives way to a message that contains the item number; if several
            // do, the latest one stands.
            std::string why = idle ? "The site gave no page for it." : "Still being read.";
            for (const std::string& told : add.told) {
                if (told.find(item) != std::string::npos) {
                    why = told;
                }
            }
            add.result.refused.emplace_back(item, why);
        }
        add.result.message =
            std::to_string(add.result.added.size()) +
            (add.result.added.size() == 1 ? " auction added." : " auctions added.");
        if (!add.told.empty()) {
            add.result.message += " " + add.told.back();
        }
        Persist();
        // erase destroys the PendingAdd behind add, so the callback and the result are copied out
        // first.
        const Done<ControlAddResult> done = add.done;
        const ControlAddResult result = add.result;
        it = m_adds.erase(it);
        done(ControlReply<ControlAddResult>::Ok(result));
    }
    // Add starts the timer again with the next request.
    if (m_adds.empty()) {
        m_addCheck.stop();
    }
}

// The outcome goes too, or the item would show its old one if it were added again. Saving is left
// to the RowRemoved handler.
bool SessionControl::Remove(const std::string& item) {
    if (m_session.FindAuction(item.c_str()) < 0) {
        return false;
    }
    m_session.DeleteAuctionCommand(item);
    m_outcomes.erase(item);
    return true;
}

// True means that the item is listed and the command was given; it does not tell whether the page
// has been read.
bool SessionControl::Update(const std::string& item) {
    if (m_session.FindAuction(item.c_str()) < 0) {
        return false;
    }
    m_session.UpdateAuctionCommand(item);
    return true;
}

void SessionControl::UpdateAll() {
    m_session.CheckNewAuctions();
}

void SessionControl::Sync() {
    m_session.SyncClockCommand();
}

// Arms a snipe in two stages. What can be told from the session and the order is checked first and
// refused at once; then a SnipePreparation runs, and its callback stores the snipe and replies.
// The list may change between the stages, so the callback looks the item up afresh and does not
// reuse index.
void SessionControl::SetSnipe(const ControlSnipeOrder& order, Done<ControlAuction> done) {
    const int index = m_session.FindAuction(order.item.c_str());
    if (index < 0) {
        done(ControlReply<ControlAuction>::Refused(404, "Not watched: " + order.item));
        return;
    }
    if (m_session.UserId[0] == '\0' || m_session.Password[0] == '\0') {
        done(ControlReply<ControlAuction>::Refused(
            409, "No account to bid with: ls.cfg names no user ID, or no password was found."));
        return;
    }
    // A snipe being sent can no longer be replaced, and a second one would put two bids on the
    // same item.
    if (m_session.Engine().InFlight(order.item.c_str())) {
        done(ControlReply<ControlAuction>::Refused(409, "The snipe is on its way already."));
        return;
    }
    std::optional<std::pair<int, int>> group;
    if (order.group) {
        const std::string& text = *order.group;
        // Exactly three characters: "1/2" gives group 1 with 2 wanted, while "1/12" and "0/1" are
        // refused.
        if (text.size() != 3 || text[1] != '/' || text[0] < '1' || text[0] > '9' || text[2] < '1' ||
            text[2] > '9') {
            done(ControlReply<ControlAuction>::Refused(
                400, "The group is written as G/N, G and N from 1 to 9, such as \"1/2\"."));
            return;
        }
        group = std::make_pair(text[0] - '0', text[2] - '0');
    }
    BidValues values;
    values.itemNumber = order.item;
    values.amount = order.amount;
    values.quantity = std::to_string(order.quantity);
    values.userId = m_session.UserId;
    values.password = m_session.Password;
    auto preparation = std::make_unique<SnipePreparation>(std::move(values));
    SnipePreparation* raw = preparation.get();
    // order is a reference that may be gone when the callback runs, so the callback gets copies of
    // what it needs.
    const std::string item = order.item;
    const std::optional<int> lead = order.leadS;
    const std::optional<SnipeRefusal> refused =
        raw->Start([this, item, lead, group, done](const SnipePreparation::Result& result) {
            if (const auto* refusal = std::get_if<SnipeRefusal>(&result)) {
                // 502 tells the caller that the site could not be reached; 422 that the order
                // itself was turned down.
                done(ControlReply<ControlAuction>::Refused(
                    refusal->kind == SnipeRefusal::Kind::NoConnection ? 502 : 422,
                    refusal->text.toStdString()));
            } else if (m_session.FindAuction(item.c_str()) < 0) {
                // The auction may have been removed while the preparation ran.
                done(ControlReply<ControlAuction>::Refused(404, "No longer watched: " + item));
            } else {
                PreparedSnipe snipe = std::get<PreparedSnipe>(result);
                // 0 stands for no lead of its own: LeadOf then takes the program-wide offset, so a
                // later change of that setting also applies to this snipe.
                snipe.lead = lead.value_or(0);
                m_session.StoreSnipe(snipe);
                if (group) {
                    m_session.SetSnipeGroup(item, group->first, group->second);
                }
                m_outcomes.erase(item);
                Changed();
                Persist();
                // StoreSnipe's effect is read back from the record, so Ok is sent for a snipe that
                // is really scheduled and for no other.
                const int now = m_session.FindAuction(item.c_str());
                if (now < 0 || m_session.Auctions[now].SnipeScheduled != 1) {
                    done(
                        ControlReply<ControlAuction>::Refused(422, "The snipe was not scheduled."));
                } else {
                    emit LogDue(6, QString::fromStdString(
                                       "Snipe armed: item " + item + ", " +
                                       m_session.Auctions[now].SnipeMaxBid + ", " +
                                       std::to_string(LeadOf(m_session.Auctions[now],
                                                             m_session.Settings.SnipeOffset)) +
                                       " s before the end"));
                    done(ControlReply<ControlAuction>::Ok(View(m_session.Auctions[now])));
                }
            }
            // Never from inside its own callback.
            QMetaObject::invokeMethod(
                this, [this, item] { m_preparing.erase(item); }, Qt::QueuedConnection);
        });
    // Refused before it began: preparation still belongs to this function and is destroyed on
    // return.
    if (refused) {
        done(ControlReply<ControlAuction>::Refused(422, refused->text.toStdString()));
        return;
    }
    // Keeps the preparation alive until its callback has run. The erase there is queued, so it
    // comes after this line even if Start answers during the call.
    m_preparing[item] = std::move(preparation);
}

// Answers at once, with the auction as it stands after the command. Cancelling where no snipe was
// scheduled is no error: it gives Ok and leaves the outcome alone.
ControlReply<ControlAuction> SessionControl::CancelSnipe(const std::string& item) {
    const int index = m_session.FindAuction(item.c_str());
    if (index < 0) {
        return ControlReply<ControlAuction>::Refused(404, "Not watched: " + item);
    }
    if (m_session.Engine().InFlight(item.c_str())) {
        return ControlReply<ControlAuction>::Refused(409, "The snipe is on its way already.");
    }
    // Read before the command changes the record; afterwards there would be no telling whether a
    // snipe had been there.
    const bool had = m_session.Auctions[index].SnipeScheduled == 1;
    m_session.CancelSnipeCommand(item);
    if (had) {
        m_outcomes[item] = {"cancelled", "The snipe was cancelled."};
        emit LogDue(6, QString::fromStdString("Snipe cancelled: item " + item));
    }
    Changed();
    Persist();
    const int now = m_session.FindAuction(item.c_str());
    return ControlReply<ControlAuction>::Ok(View(m_session.Auctions[now]));
}

// Places a bid right away and replies when the site has answered. Unlike SetSnipe it keeps its
// running bids in a plain list, not by item, so two bids on one item can run side by side.
void SessionControl::BidNow(const std::string& item, const std::string& amount, int quantity,
                            Done<ControlBidResult> done) {
    if (m_session.FindAuction(item.c_str()) < 0) {
        done(ControlReply<ControlBidResult>::Refused(404, "Not watched: " + item));
        return;
    }
    BidValues values;
    values.itemNumber = item;
    values.amount = amount;
    values.quantity = std::to_string(quantity);
    values.userId = m_session.UserId;
    values.password = m_session.Password;
    // The leading colons are needed: inside this class, BidNow alone means the method.
    auto bid = std::make_unique<::BidNow>(std::move(values));
    ::BidNow* raw = bid.get();
    // Stored before Run, so that the bid has its owner whenever the callback comes.
    m_bids.push_back(std::move(bid));
    raw->Run([this, item, raw, done](const ::BidNow::Result& result) {
        if (result.refused) {
            done(ControlReply<ControlBidResult>::Refused(422, result.message));
        } else {
            if (result.taken) {
                // Lets EndRead report how the auction ends, as it does after a snipe.
                m_tookPart.insert(item);
                m_session.NoteBidPlaced(item);
            }
            emit LogDue(6,
                        QString::fromStdString("Bid placed: item " + item + ": " + result.message));
            // A bid can be taken and still be topped at once by another bidder's higher maximum,
            // hence "outbid" for a taken bid. "unknown" is left for a reply that was neither a
            // refusal nor an acceptance.
            const char* outcome =
                result.taken ? (result.outcome == AcceptOutcome::Outbid ? "outbid" : "high-bidder")
                             : "unknown";
            done(ControlReply<ControlBidResult>::Ok({outcome, result.message}));
        }
        QMetaObject::invokeMethod(
            this,
            [this, raw] {
                // Found by its address, since the item number may fit several bids. The erase is
                // queued because the callback still runs inside the object.
                std::erase_if(m_bids, [raw](const auto& kept) { return kept.get() == raw; });
            },
            Qt::QueuedConnection);
    });
}

// The file is read anew on each call, so entries written since the last one are included.
std::optional<ControlLog> SessionControl::Log(ControlLogKind kind, const std::string& month) const {
    return ReadMonthlyLog(m_session.DataFolder(), kind, month);
}

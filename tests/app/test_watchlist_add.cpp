// Adding auctions by number and by paste, against lotsentry-site.
#include "FaultModeMessages.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"
#include "TDetails.h"
#include "TimeFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

namespace {

TEST_F(WatchListTest, AddingByNumberReadsTheItemPageAndShowsTheRow) {
    const std::string number = CreateItem(7200, "alice", {{"title", "Brass compass"}});
    site->PlaceBid("bob", number, "7.50");
    AddByPrompt(number);

    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("lotsentry|Enter auction number:")});
    ASSERT_EQ(window->Session().AuctionCount, 1);
    const AuctionRecord& r = window->Session().Auctions[0];
    EXPECT_STREQ(r.ItemNumber, number.c_str());
    EXPECT_STREQ(r.Title, "Brass compass");
    EXPECT_STREQ(r.Seller, "alice");
    EXPECT_STREQ(r.HighBidder, "bob");
    EXPECT_STREQ(r.BidCount, "1");
    EXPECT_EQ(r.UserStatus, UserRole::NotInvolved);
    EXPECT_EQ(r.EndTime, ParseEndTime(r.EndsText));
    EXPECT_NEAR(static_cast<double>(SecondsLeft(r.EndTime, window->Session().ClockOffset)), 7200,
                5);
    const QString row = window->List->RowTextAt(0);
    EXPECT_TRUE(row.startsWith(QString::fromStdString(number + "\t" + r.CurrentBid + " (1)\t")))
        << row.toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral("Brass compass0000"))) << row.toStdString();
    EXPECT_EQ(QString::fromLatin1(window->Session().StatusText).trimmed(), QString());
    EXPECT_FALSE(window->Session().Busy);
}

TEST_F(WatchListTest, BadNumbersAreRefusedBeforeAnyRequest) {
    // A pending fault on every request shows whether one was sent.
    site->AddFault("refuse", "any", 1);
    const struct {
        std::optional<QString> typed;
        const char* message;
    } cases[] = {
        {QStringLiteral("1234567"), "Invalid Auction Number"},
        {QStringLiteral("1234567890"), "Invalid Auction Number"},
        {QStringLiteral("1234567x9"), "Invalid Auction Number"},
        {QStringLiteral("12345678 "), "Invalid Auction Number"},
        {QString(), "Invalid Auction Number"},
        {std::nullopt, nullptr}, // cancelled: nothing at all
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        dialogs.inputs.push_back(c.typed);
        window->DispatchCommand(Command::AddAuction);
        QStringList expected{QStringLiteral("lotsentry|Enter auction number:")};
        if (c.message != nullptr) {
            expected << QStringLiteral("lotsentry|") + QLatin1String(c.message);
        }
        EXPECT_EQ(dialogs.shown, expected) << (c.typed ? c.typed->toStdString() : "(cancel)");
    }
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(site->Admin("/admin/faults").dump().find("refuse") != std::string::npos, true);
}

TEST_F(WatchListTest, AWatchedNumberOrAPartOfOneIsRefused) {
    const std::string number = CreateItem(7200);
    AddByPrompt(number);
    ASSERT_EQ(window->Session().AuctionCount, 1);
    for (const std::string& again : {number, number.substr(0, 8)}) {
        dialogs.shown.clear();
        AddByPrompt(again);
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("This number is already on your list."));
    }
    EXPECT_EQ(window->Session().AuctionCount, 1);
}

TEST_F(WatchListTest, TheHundredFirstAuctionIsRefused) {
    for (int i = 0; i < 100; ++i) {
        InitAuctionRecord(window->Session().Auctions[i]);
        CopyField(window->Session().Auctions[i].ItemNumber, std::to_string(200000000 + i));
    }
    window->Session().AuctionCount = 100;
    window->DispatchCommand(Command::AddAuction);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You are at the maximum auction limit.")});
    EXPECT_EQ(window->Session().AuctionCount, 100);
}

TEST_F(WatchListTest, FailedAddsShowTheirMessageAndAddNothing) {
    TGetHtml::SetReceiveTimeoutMs(800);
    const std::string number = CreateItem(7200);
    const struct {
        const char* mode;
        nlohmann::json extra;
    } cases[] = {
        {"refuse", nlohmann::json::object()},
        {"silent", {{"hold_ms", 60000}}}, // until the client gives up
        {"truncate", {{"bytes", 100}}},
        {"garble", {{"bytes", 6000}}},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        site->AddFault(c.mode, "ViewItem", 1, c.extra);
        AddByPrompt(number);
        EXPECT_EQ(dialogs.texts().last(), FaultModeMessages::Adding.at(c.mode)) << c.mode;
        EXPECT_EQ(window->Session().AuctionCount, 0) << c.mode;
        EXPECT_FALSE(window->Session().Busy);
    }
    dialogs.shown.clear();
    AddByPrompt("99999999"); // no such item: the site's short error page
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Invalid Auction Number"));
    EXPECT_EQ(window->Session().AuctionCount, 0);
}

TEST_F(WatchListTest, TheSelectionStaysOnTheChosenAuctionWhenAnEarlierOneIsAdded) {
    const std::string chosen = CreateItem(7200);
    const std::string later = CreateItem(9000);
    AddByPrompt(chosen);
    AddByPrompt(later);
    Select(chosen);
    ASSERT_EQ(window->List->SelectedIndex(), 0);
    const std::string earlier = CreateItem(3600);
    AddByPrompt(earlier); // sorts before the chosen one
    ASSERT_EQ(Index(earlier), 0);
    EXPECT_EQ(window->List->SelectedIndex(), Index(chosen));
    EXPECT_EQ(window->List->SelectedItemNumber().toStdString(), chosen);

    // What opens from the selection opens on it.
    window->DispatchCommand(Command::ShowDetails);
    ASSERT_TRUE(ActiveDetailsWindow);
    EXPECT_STREQ(ActiveDetailsWindow->Auction().ItemNumber, chosen.c_str());
    window->DispatchCommand(Command::OpenBidDialog);
    ASSERT_TRUE(ActiveBidDialog);
    EXPECT_STREQ(ActiveBidDialog->Auction().ItemNumber, chosen.c_str());
    ActiveBidDialog->close();
    ActiveDetailsWindow->close();

    // Delete takes out the chosen auction and no other.
    window->DispatchCommand(Command::DeleteAuction);
    EXPECT_LT(Index(chosen), 0);
    EXPECT_GE(Index(earlier), 0);
    EXPECT_GE(Index(later), 0);
}

TEST_F(WatchListTest, PasteTakesTheLeadingDigits) {
    const std::string number = CreateItem(7200);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct {
        QString text;
        bool added;
        const char* message;
    } cases[] = {
        {QStringLiteral("  ") + QString::fromStdString(number), false, "Invalid Auction Number"},
        {QString(21, QLatin1Char('1')), false, nullptr},
        {QString(), false, nullptr},
        {QString::fromStdString(number) + QStringLiteral(" is a clock"), true, nullptr},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        clipboard->setText(c.text);
        window->DispatchCommand(Command::PasteAuction);
        EXPECT_EQ(window->Session().AuctionCount, c.added ? 1 : 0) << c.text.toStdString();
        EXPECT_EQ(dialogs.texts(),
                  c.message != nullptr ? QStringList{QLatin1String(c.message)} : QStringList())
            << c.text.toStdString();
        EXPECT_FALSE(window->Session().Busy);
    }
    // A clipboard holding no text at all does nothing.
    auto* image = new QMimeData;
    image->setData(QStringLiteral("application/octet-stream"), QByteArray("12345678"));
    clipboard->setMimeData(image);
    window->DispatchCommand(Command::PasteAuction);
    EXPECT_EQ(window->Session().AuctionCount, 1);
}

TEST_F(WatchListTest, UserStatusFollowsThePage) {
    CopyField(window->Session().UserId, "sniper");
    const std::string selling = CreateItem(7200, "sniper");
    const std::string leading = CreateItem(7200);
    site->PlaceBid("sniper", leading, "9.00");
    const std::string outbid = CreateItem(7200);
    site->PlaceBid("sniper", outbid, "6.00");
    site->PlaceBid("bob", outbid, "20.00");
    const std::string bidOn = CreateItem(7200);
    CopyField(window->Session().BidItems[0], bidOn);
    window->Session().BidItemCount = 1;

    const struct {
        std::string number;
        UserRole before;
        UserRole after;
    } cases[] = {
        {selling, UserRole::HighBidder, UserRole::Seller},
        {leading, UserRole::NotInvolved, UserRole::HighBidder},
        {outbid, UserRole::HighBidder, UserRole::Outbid},
        {bidOn, UserRole::NotInvolved, UserRole::Outbid},
        {CreateItem(7200), UserRole::NotInvolved, UserRole::NotInvolved},
    };
    for (const auto& c : cases) {
        AuctionRecord r;
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, c.number);
        r.UserStatus = c.before;
        ASSERT_EQ(window->Session().FetchAuction(r), PageRead::Read);
        EXPECT_EQ(r.UserStatus, c.after) << c.number;
    }
}

} // namespace

#pragma once

#include "AuctionRecord.h"
#include "BidReplies.h"
#include "PopupWindow.h"
#include "PreparedSnipe.h"
#include "ProgramIds.h"
#include "SchemeColors.h"
#include "SnipePreparation.h"
#include "TGetHtml.h"

#include <QPointer>
#include <QTimer>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class BidNow;
class FetchedPage;
class QLabel;
class QLineEdit;
class QPushButton;

// The bid dialog: bids at once ("Bid Now": the steps BidNow decides) or prepares a snipe
// ("Snipe": MakeBid only). Works on a copy of the auction and reports back only through
// its signals, which app/ connects to the main window. At most one exists;
// ActiveBidDialog is it.
class TMakeBid final : public PopupWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMakeBid)
public:
    static constexpr int CountdownTimer = Timer::BidDialogCountdown;

    // snipeOffset: the program-wide SnipeOffset, where the lead field starts.
    TMakeBid(QWidget* mainWindow, const AuctionRecord& auction, std::string_view userId,
             std::string_view password, std::time_t clockOffset, const WindowColors& colors,
             int snipeOffset = 25);
    ~TMakeBid() override;

    // The last step of Command::OpenBidDialog: brings the open dialog to the front (it keeps its
    // own auction), or opens one for this auction and remembers it in ActiveBidDialog.
    static TMakeBid* OpenOrRaise(QWidget* mainWindow, const AuctionRecord& auction,
                                 std::string_view userId, std::string_view password,
                                 std::time_t clockOffset, const WindowColors& colors,
                                 int snipeOffset = 25);

    void BidNow();        // the "Bid Now" button
    void ScheduleSnipe(); // the "Snipe" button
    void CloseDialog();   // "Cancel", and after every finished bid
    void TimerTick(int timerId);

    const AuctionRecord& Auction() const { return m_auction; }

    // Opened before its auction's page could be read (another operation talks to the
    // site): the bid buttons wait for AuctionRead.
    void AwaitAuctionRead();
    bool AwaitingRead() const { return m_awaitingRead; }
    // The page has been read into auction, and the buttons work; nullptr: it could not be,
    // and the dialog closes. False, with nothing changed, when the auction turned out to
    // be of the other kind (Dutch or not) than the dialog was made for.
    bool AuctionRead(const AuctionRecord* auction);
signals:
    // The snipe the user prepared, with its key, just before the dialog closes.
    void SnipePrepared(const PreparedSnipe& snipe);
    // Bid Now was taken by the site (the user leads or was outbid at once).
    void BidPlaced(const std::string& itemNumber);
    // What Bid Now did, for the desktop; its reply lost while the item page decides.
    void BidOutcomeKnown(const AuctionRecord& auction, const std::string& amount,
                         AcceptOutcome outcome);
    void BidReplyLost(const AuctionRecord& auction, const std::string& amount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void FillTexts();
    // A static of the given colours; label, when given, is the one to place (a kind of
    // QLabel the dialog made itself), else a plain QLabel is made.
    QLabel* AddStatic(const QRect& place, const QColor& text, const QColor& background,
                      const QFont* font, const char* name, QLabel* label = nullptr);
    QPushButton* AddButton(const QRect& place, const QString& text, const char* name);
    void SetButtonsEnabled(bool enabled);

    std::string ReadAmount() const;
    // The snipe's own lead: 0 while the field still shows the program-wide offset,
    // nullopt (the user told why) for a lead out of range.
    std::optional<int> CheckedLead();
    std::string ReadQuantity() const;
    // Shows text in a bid-error box; the buttons work again if the dialog is still open.
    void Refuse(const QString& text);
    // The first step of both buttons: nullopt while a request already runs, else the
    // buttons off and the typed bid with the dialog's account, still to be checked.
    std::optional<BidValues> TypedBid();
    // One request to the primary server, waited for while messages are handled.
    // nullopt when the dialog was closed or deleted meanwhile: touch nothing then.
    std::optional<FetchedPage> WaitFor(const std::string& path);
    std::optional<FetchResult> Fetch(const std::string& path, std::string& reply);
    // Bid Now's next request waited for and read. False when the dialog went away.
    bool SendBidStep();
    void FailToConnect();
    // Tells the settled outcome of Bid Now, reports a placed bid (BidPlaced) and closes.
    void FinishBidNow(const QString& text, bool placed);

    QPointer<QWidget> m_mainWindow;
    WindowColors m_colors;
    AuctionRecord m_auction;
    std::string m_userId;
    std::string m_password;
    std::time_t m_clockOffset;
    bool m_dutch;

    QPushButton* m_bidNow = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_snipe = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_quantity = nullptr; // Dutch auctions only
    QLineEdit* m_lead = nullptr;     // seconds before the end the snipe goes out
    int m_snipeOffset;
    QLabel* m_itemLine = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_currentBid = nullptr;
    QLabel* m_timeLeft = nullptr;
    QLabel* m_prompt = nullptr;
    QTimer m_countdown;

    std::unique_ptr<::BidNow> m_bid; // Bid Now's requests and their outcome
    bool m_waiting = false;
    bool m_closing = false;
    bool m_awaitingRead = false;
};

extern QPointer<TMakeBid> ActiveBidDialog;

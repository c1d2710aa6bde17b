#pragma once

#include "AuctionRecord.h"
#include "PopupWindow.h"
#include "ProgramIds.h"
#include "SchemeColors.h"

#include <QPointer>
#include <QTimer>
#include <ctime>
#include <string>

class QLabel;
class QPushButton;
class THyperLink;
class LineColumn;

// Everything known about one watched auction, on a copy of its record, with a live
// count-down. Clicking the seller or the high bidder closes the window and asks the
// main window to e-mail that member (EmailRequested).
class TDetails final : public PopupWindow {
    Q_OBJECT
public:
    static constexpr int CountDownTimer = Timer::DetailsCountdown;

    TDetails(QWidget* mainWindow, const WindowColors& colors);
    ~TDetails() override;
    Q_DISABLE_COPY_MOVE(TDetails)

    // The main window's "Details...": opens the window, or brings the open one to the
    // front, and fills it with the given auction. The caller checks the rolled-up state
    // and the selection first.
    // group: the snipe group line for an auction in a group, empty for none.
    static TDetails* OpenOrRaise(QWidget* mainWindow, const WindowColors& colors,
                                 const AuctionRecord& record, std::time_t clockOffset,
                                 const QString& group = {});

    void FillDetails(const AuctionRecord& record, std::time_t clockOffset,
                     const QString& group = {});
    // Called by the window's timers with their number; tests call it directly.
    void TimerTick(int timerId);

    // How much of the auction is known, and so shown.
    enum class Shown {
        NothingRead = 1,
        PriceOnly = 2, // the list page's price, the item page not read yet
        Everything = 3,
    };
    Shown DisplayMode() const { return m_mode; }
    bool CountDownRunning() const { return m_countDown.isActive(); }
    const AuctionRecord& Auction() const { return m_auction; }

signals:
    // The seller or the high bidder was clicked: the main window e-mails that member.
    void EmailRequested(const std::string& member);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* MakeStatic(int x, int y, int width, int height, const QColor& text,
                       const QColor& background);
    void SellerClicked();
    void HighBidderClicked();
    void EmailAndClose(const char* member);
    void CloseWindow();
    QString ValueColumnText() const;
    QString m_group;

    QColor FaceColor;
    QColor LightColor;
    QColor ShadowColor;
    QColor DarkColor;
    QColor HeaderTextColor; // kept with the others, not drawn

    THyperLink* m_sellerLink = nullptr;
    THyperLink* m_highBidderLink = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_itemLine = nullptr;
    QLabel* m_title = nullptr;
    LineColumn* m_labels = nullptr;
    LineColumn* m_values = nullptr;
    QLabel* m_currentBid = nullptr;
    QLabel* m_outcome = nullptr; // why it ended as it did, in place of the group line
    QLabel* m_timeLeft = nullptr;

    AuctionRecord m_auction;
    std::time_t m_clockOffset = 0;
    Shown m_mode = Shown::NothingRead;
    bool m_closed = false;
    QTimer m_countDown;
};

// The open details window, or none.
extern QPointer<TDetails> ActiveDetailsWindow;

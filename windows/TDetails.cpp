/*
 * Shows one auction in a fixed-size window: a heading, the current bid, and a column of labels
 * beside a column of values, with two member links and a running time left laid over them.
 * OpenOrRaise finds or creates the single window and hands the record to FillDetails, which copies
 * it, decides how much of it can be shown, sets the texts and starts the one-second timer. A click
 * on a link comes back as a CommandEvent in event(), which emits EmailRequested and closes the
 * window. The object outlives its closing for a while, so m_closed makes it ignore later clicks.
 */
#include "TDetails.h"

#include "BidReplies.h"
#include "CellHeightFont.h"
#include "CommandPost.h"
#include "FitText.h"
#include "LineColumn.h"
#include "OutcomeTexts.h"
#include "SharedFonts.h"
#include "THyperLink.h"
#include "TimeFormats.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cstring>

QPointer<TDetails> ActiveDetailsWindow;

namespace {
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor LightYellow(255, 255, 0);

constexpr int LinePitch = 15; // line n of either column lies at y = 70 + 15 n

const char* const LabelColumnText = "\n"
                                    "             Seller :\n"
                                    "               Ends :\n"
                                    "          Time Left :\n"
                                    "           Quantity :\n"
                                    "     Number of Bids :\n"
                                    "        High Bidder :\n"
                                    "             Lowest :\n"
                                    "        Minimum Bid :\n"
                                    "          First Bid :\n"
                                    "     Snipe Quantity :\n"
                                    "       Snipe Amount :\n";

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

// The background is filled because these widgets overlap: without it, whatever lies beneath would
// show through the text.
void Colour(QWidget* widget, const QColor& text, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QString ReserveNote(char state) {
    switch (state) {
    case 'y':
        return QStringLiteral("  (reserve met)");
    case 'n':
        return QStringLiteral("  (reserve not met)");
    case 'x':
        return QStringLiteral("  (no reserve)");
    default:
        return {};
    }
}

QString TimeLeftText(std::time_t end, std::time_t offset) {
    char text[32] = {};
    FormatTimeLeft(end, offset, text, sizeof text);
    return Latin1(text);
}
} // namespace

TDetails::TDetails(QWidget* mainWindow, const WindowColors& colors)
    : PopupWindow(mainWindow, QSize(375, 297), QStringLiteral("lotsentry - Auction Details")),
      FaceColor(colors.FaceColor), LightColor(colors.LightColor), ShadowColor(colors.ShadowColor),
      DarkColor(colors.DarkColor), HeaderTextColor(colors.HeaderTextColor) {
    InitAuctionRecord(m_auction);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FaceColor);
    setPalette(palette);
    setAutoFillBackground(true);

    // Created in this order so that each band lies under the texts on it.
    MakeStatic(5, 5, 363, 40, White, ShadowColor); // heading band
    m_itemLine = MakeStatic(100, 6, 200, 20, White, ShadowColor);
    m_itemLine->setFont(CellHeightFont(SharedFonts::Title()));
    MakeStatic(5, 45, 16, 247, White, ShadowColor); // left stripe
    m_title = MakeStatic(40, 25, 320, 14, White, ShadowColor);
    m_title->setFont(CellHeightFont(SharedFonts::Heading()));

    // The labels end where the values begin, whatever the substituted font's width.
    m_labels = new LineColumn(this, LinePitch, Qt::AlignRight);
    // 26 + 152 = 178, the left edge of the value column. The height of 222 has room for 14 lines
    // of 15 pixels, enough for the 13 that an auction in a snipe group needs.
    m_labels->setGeometry(26, 70, 152, 222);
    m_labels->setFont(CellHeightFont(SharedFonts::Panel()));
    Colour(m_labels, White, Black);
    m_values = new LineColumn(this, LinePitch, Qt::AlignLeft);
    m_values->setGeometry(178, 70, 190, 222);
    m_values->setFont(CellHeightFont(SharedFonts::Panel()));
    Colour(m_values, White, Black);

    MakeStatic(21, 45, 347, 20, Red, White); // band behind the current bid
    m_currentBid = MakeStatic(40, 47, 328, 17, Red, White);
    m_currentBid->setFont(CellHeightFont(SharedFonts::Heading()));
    m_timeLeft = MakeStatic(178, 115, 120, 14, White, Black);
    m_timeLeft->setFont(CellHeightFont(SharedFonts::Panel()));

    m_closeButton = new QPushButton(QStringLiteral("close"), this);
    m_closeButton->setGeometry(160, 265, 60, 20);
    m_closeButton->setToolTip(QStringLiteral("Close this window"));
    connect(m_closeButton, &QPushButton::clicked, this, &TDetails::CloseWindow);

    // The links start at x = 175, three pixels inside the label column, which ends at 178.
    m_sellerLink =
        new THyperLink(this, Link::Seller, 175, 85, 100, 12, "", Black, LightYellow, LightYellow);
    m_highBidderLink = new THyperLink(this, Link::HighBidder, 175, 161, 100, 12, "", Black,
                                      LightYellow, LightYellow);

    m_sellerLink->setToolTip(QStringLiteral("E-mail the seller"));
    m_sellerLink->setAccessibleName(QStringLiteral("E-mail the seller"));
    m_highBidderLink->setToolTip(QStringLiteral("E-mail the high bidder"));
    m_highBidderLink->setAccessibleName(QStringLiteral("E-mail the high bidder"));

    m_labels->setText(Latin1(LabelColumnText));
    // The line below the snipe's: a reason is news once the snipe itself is gone.
    m_outcome = MakeStatic(26, 70 + 12 * LinePitch, 342, LinePitch - 1, White, Black);
    m_outcome->setObjectName(QStringLiteral("outcome"));
    m_outcome->hide();

    // Only the interval is set here; the timer starts in FillDetails, once there is an end time to
    // count towards.
    m_countDown.setInterval(1000);
    connect(&m_countDown, &QTimer::timeout, this, [this] { TimerTick(Timer::DetailsCountdown); });
    if (mainWindow != nullptr) {
        // An orphaned popup would keep the program running after its main window.
        connect(mainWindow, &QObject::destroyed, this, &QWidget::close);
    }
}

TDetails::~TDetails() {
    m_countDown.stop();
}

// An open window is refilled with the new record but keeps the main window and colours it was
// built with; those two arguments matter only when a window is created.
TDetails* TDetails::OpenOrRaise(QWidget* mainWindow, const WindowColors& colors,
                                const AuctionRecord& record, std::time_t clockOffset,
                                const QString& group) {
    TDetails* window = ActiveDetailsWindow.data();
    if (window != nullptr) {
        window->BringToFront();
    } else {
        window = new TDetails(mainWindow, colors);
        ActiveDetailsWindow = window;
        window->show();
    }
    window->FillDetails(record, clockOffset, group);
    return window;
}

QLabel* TDetails::MakeStatic(int x, int y, int width, int height, const QColor& text,
                             const QColor& background) {
    auto* label = new QLabel(this);
    // Site texts are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(x, y, width, height);
    Colour(label, text, background);
    return label;
}

// May be called again and again on the same window, so every text is either set or cleared here
// and nothing of the previous auction stays. The ticks and link clicks that follow work on the
// copy in m_auction.
void TDetails::FillDetails(const AuctionRecord& record, std::time_t clockOffset,
                           const QString& group) {
    m_clockOffset = clockOffset;
    m_auction = record;
    const QString reason = QString::fromStdString(OutcomeTexts::Line(record.Outcome));
    // A prepared snipe has no reason yet; once one is given the group line has had its day.
    m_group = reason.isEmpty() ? group : QString();
    if (reason.isEmpty()) {
        m_outcome->hide();
    } else {
        const QString line = QStringLiteral(" Outcome : ") + reason;
        // Fitted from the panel font, not from the label's present one, which an earlier fill may
        // have condensed already.
        const FittedLine fitted =
            FitWidth(CellHeightFont(SharedFonts::Panel()), line, m_outcome->width(), 70);
        m_outcome->setFont(fitted.font);
        m_outcome->setText(fitted.text);
        // The visible line may be cut with an ellipsis; the tool tip and the accessible name carry
        // the whole reason.
        m_outcome->setToolTip(reason);
        m_outcome->setAccessibleName(QStringLiteral("Outcome: ") + reason);
        m_outcome->show();
        m_outcome->raise();
    }
    // An auction in a snipe group has one line more.
    m_labels->setText(Latin1(LabelColumnText) +
                      (m_group.isEmpty() ? QString() : QStringLiteral("        Snipe Group :\n")));
    // The price is tested first: an empty CurrentBid means NothingRead even if a time left is
    // present. With a price of "$5.00", an empty TimeLeftText gives PriceOnly and a filled one
    // Everything.
    if (m_auction.CurrentBid[0] == '\0') {
        m_mode = Shown::NothingRead;
    } else if (m_auction.TimeLeftText[0] == '\0') {
        m_mode = Shown::PriceOnly;
    } else {
        m_mode = Shown::Everything;
    }

    m_itemLine->setText(QStringLiteral("Item Number ") + Latin1(m_auction.ItemNumber));

    // A window refilled with an auction not yet read must not keep the previous
    // auction's members and values.
    if (m_mode == Shown::Everything) {
        // The rating is appended for display only; a click sends the bare name from m_auction.
        const QByteArray seller = QByteArray(m_auction.Seller) + m_auction.SellerRating;
        const QByteArray bidder = QByteArray(m_auction.HighBidder) + m_auction.HighBidderRating;
        m_sellerLink->SetText(seller.constData());
        m_highBidderLink->SetText(bidder.constData());
    } else {
        m_sellerLink->SetText("");
        m_highBidderLink->SetText("");
    }

    QString currentBid = QStringLiteral("       Current Bid  :  ");
    if (m_mode != Shown::NothingRead) {
        currentBid += Latin1(m_auction.CurrentBid) + ReserveNote(m_auction.ReserveState);
    }
    m_currentBid->setText(currentBid);
    m_title->setText(Latin1(m_auction.Title));

    if (m_mode == Shown::Everything) {
        m_timeLeft->setText(TimeLeftText(m_auction.EndTime, m_clockOffset));
        m_values->setText(ValueColumnText());
    } else {
        // Shown from the first tick on.
        m_timeLeft->clear();
        m_values->clear();
    }

    // Starting a running timer restarts it, so after a refill the first tick comes a full second
    // later.
    m_countDown.start();
    update();
    // A window update takes its opaque statics as painted and so leaves the menu colour
    // of SetText where a link lies over the label column; redrawn in full, the links
    // look as in a freshly opened window.
    m_sellerLink->update();
    m_highBidderLink->update();
}

QString TDetails::ValueColumnText() const {
    const AuctionRecord& a = m_auction;
    char minimum[32] = {};
    // The order of the tests matters: a text containing "Dutch" takes the lowest bid even if it
    // begins with a dollar sign. Otherwise "$10.00" goes to NextMinimumBid, and a text that does
    // not begin with a dollar sign falls back to the first bid.
    if (std::strstr(a.CurrentBid, "Dutch") != nullptr) {
        CopyText(minimum, sizeof minimum, a.LowestBid);
    } else if (a.CurrentBid[0] == '$') {
        NextMinimumBid(a.CurrentBid, minimum, sizeof minimum);
    } else {
        CopyText(minimum, sizeof minimum, a.FirstBid);
    }
    // The snipe fields mean something only while a snipe is scheduled.
    const bool snipe = a.SnipeScheduled != 0;
    const QStringList lines{QString(),
                            QString(),
                            Latin1(a.EndsText),
                            QString(),
                            Latin1(a.Quantity),
                            Latin1(a.BidCount),
                            QString(),
                            Latin1(a.LowestBid),
                            Latin1(minimum),
                            Latin1(a.FirstBid),
                            snipe ? Latin1(a.SnipeQuantity) : QString(),
                            snipe ? Latin1(a.SnipeMaxBid) : QString()};
    const QString text = lines.join(QLatin1Char('\n'));
    return m_group.isEmpty() ? text : text + QLatin1Char('\n') + m_group;
}

void TDetails::TimerTick(int timerId) {
    if (timerId == Timer::DetailsCountdown) {
        // Worked out anew from the end time instead of taking one second off the shown value, so
        // late or missed ticks add no error.
        m_timeLeft->setText(TimeLeftText(m_auction.EndTime, m_clockOffset));
    }
}

bool TDetails::event(QEvent* event) {
    // The type check is what makes the cast below valid. Command events end here even when their
    // id is unknown; everything else goes to the base class.
    if (event->type() == CommandEvent::Type()) {
        // A second click of a double-click finds the window already closed.
        if (m_closed) {
            return true;
        }
        switch (static_cast<CommandEvent*>(event)->Id()) {
        case Link::Seller:
            SellerClicked();
            break;
        case Link::HighBidder:
            HighBidderClicked();
            break;
        default:
            break;
        }
        return true;
    }
    return PopupWindow::event(event);
}

void TDetails::SellerClicked() {
    EmailAndClose(m_auction.Seller);
}

void TDetails::HighBidderClicked() {
    // For a Dutch auction this field holds that text in place of a member's name, so there is
    // nobody to write to: the click does nothing and the window stays open.
    if (std::strcmp(m_auction.HighBidder, "Dutch Auction") == 0) {
        return;
    }
    EmailAndClose(m_auction.HighBidder);
}

void TDetails::EmailAndClose(const char* member) {
    // member points into this window's own m_auction and is good only as long as the window
    // exists. The signal goes out first, while the window is still open.
    emit EmailRequested(member);
    CloseWindow();
}

void TDetails::CloseWindow() {
    close();
}

void TDetails::closeEvent(QCloseEvent* event) {
    m_countDown.stop();
    m_closed = true;
    // Cleared now and not at the deferred deletion, so that OpenOrRaise creates a new window
    // instead of filling one that is going away. The comparison keeps a window that is not the
    // registered one from clearing another's entry.
    if (ActiveDetailsWindow == this) {
        ActiveDetailsWindow = nullptr;
    }
    PopupWindow::closeEvent(event);
}

void TDetails::paintEvent(QPaintEvent* event) {
    PopupWindow::paintEvent(event);
    QPainter painter(this);
    // 375 x 297 repeats the size given to PopupWindow in the constructor. The child widgets paint
    // after this, but they start 5 pixels in and leave the border visible.
    FillRaisedBorder(painter, 375, 297, LightColor, ShadowColor, DarkColor);
}

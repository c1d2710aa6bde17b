#include "TMakeBid.h"

#include "BidDialogTexts.h"
#include "BidNow.h"
#include "BidReplies.h"
#include "Dialogs.h"
#include "EventWait.h"
#include "FitText.h"
#include "LineColumn.h"
#include "PageFetch.h"
#include "SharedFonts.h"
#include "SiteRequests.h"
#include "SnipeLead.h"
#include "TGetHtml.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <memory>
#include <string.h>

QPointer<TMakeBid> ActiveBidDialog;

namespace {
constexpr int FieldChars = 14;      // amount and quantity end up in 15-byte fields
constexpr int CredentialChars = 75; // user ID and password copies
constexpr int EditLimit = 49;
// The time left is shown in whole seconds.
constexpr int CountdownIntervalMs = 1000;
// The Dutch prompt's third line stands beside the quantity box, two pitches below the
// first beside the amount box.
constexpr int PromptPitch = 15;

std::string Cut(std::string_view text, std::size_t chars) {
    return std::string(text.substr(0, chars));
}

// The first line of an edit box, at most chars characters, as the site's 8-bit text.
std::string FirstLine(const QLineEdit* edit, int chars) {
    const QString line = edit->text().section(QLatin1Char('\n'), 0, 0).left(chars);
    return line.toLatin1().toStdString();
}
} // namespace

TMakeBid::TMakeBid(QWidget* mainWindow, const AuctionRecord& auction, std::string_view userId,
                   std::string_view password, std::time_t clockOffset, const WindowColors& colors,
                   int snipeOffset)
    : PopupWindow(mainWindow, QSize(374, 255), QStringLiteral("lotsentry - Place Bid")),
      m_mainWindow(mainWindow), m_colors(colors), m_auction(auction),
      m_userId(Cut(userId, CredentialChars)), m_password(Cut(password, CredentialChars)),
      m_clockOffset(clockOffset), m_dutch(BidDialogTexts::IsDutch(auction)),
      m_snipeOffset(snipeOffset) {
    QPalette face = palette();
    face.setColor(QPalette::Window, m_colors.FaceColor);
    setPalette(face);
    setAutoFillBackground(true);

    CreateControls();
    FillTexts();

    m_countdown.setInterval(CountdownIntervalMs);
    connect(&m_countdown, &QTimer::timeout, this, [this] { TimerTick(Timer::BidDialogCountdown); });
    m_countdown.start();

    // The dialog has no business outliving the main window, even in the middle of a bid.
    if (mainWindow != nullptr) {
        connect(mainWindow, &QObject::destroyed, this, &TMakeBid::CloseDialog);
    }
}

TMakeBid::~TMakeBid() {
    m_countdown.stop();
    WipeSecret(m_password);
    if (ActiveBidDialog == this) {
        ActiveBidDialog = nullptr;
    }
}

TMakeBid* TMakeBid::OpenOrRaise(QWidget* mainWindow, const AuctionRecord& auction,
                                std::string_view userId, std::string_view password,
                                std::time_t clockOffset, const WindowColors& colors,
                                int snipeOffset) {
    if (ActiveBidDialog) {
        ActiveBidDialog->BringToFront();
        return ActiveBidDialog;
    }
    auto* dialog =
        new TMakeBid(mainWindow, auction, userId, password, clockOffset, colors, snipeOffset);
    ActiveBidDialog = dialog;
    dialog->show();
    dialog->m_amount->setFocus();
    return dialog;
}

QLabel* TMakeBid::AddStatic(const QRect& place, const QColor& text, const QColor& background,
                            const QFont* font, const char* name, QLabel* label) {
    if (label == nullptr) {
        label = new QLabel(this);
    }
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Window, background);
    label->setPalette(colours);
    label->setAutoFillBackground(true);
    if (font != nullptr) {
        label->setFont(*font);
    }
    return label;
}

QPushButton* TMakeBid::AddButton(const QRect& place, const QString& text, const char* name) {
    // The buttons keep the desktop's own button colours.
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

void TMakeBid::CreateControls() {
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const QColor red(255, 0, 0);
    const QColor& shadow = m_colors.ShadowColor;

    // Created in this order so that later controls lie on top of the bands.
    AddStatic(QRect(5, 5, 363, 40), white, shadow, nullptr, "headingBand");
    m_itemLine =
        AddStatic(QRect(100, 6, 200, 20), white, shadow, &SharedFonts::Title(), "itemLine");
    AddStatic(QRect(5, 45, 16, 205), white, shadow, nullptr, "leftStripe");
    // The heading font's cell is a pixel higher than the title's box: descenders would be
    // cut off.
    const QFont titleFont = FitCellHeight(SharedFonts::Heading(), 14);
    m_title = AddStatic(QRect(40, 25, 320, 14), white, shadow, &titleFont, "title");
    AddStatic(QRect(26, 70, 342, 180), white, black, &SharedFonts::Panel(), "panel");
    AddStatic(QRect(21, 45, 347, 20), red, white, nullptr, "currentBidBand");
    m_currentBid =
        AddStatic(QRect(40, 47, 328, 17), red, white, &SharedFonts::Heading(), "currentBid");
    QLabel* timeLeftLabel =
        AddStatic(QRect(110, 78, 65, 17), white, black, &SharedFonts::Heading(), "timeLeftLabel");
    timeLeftLabel->setText(QStringLiteral("Time Left :"));
    m_timeLeft =
        AddStatic(QRect(175, 78, 120, 17), white, black, &SharedFonts::Heading(), "timeLeft");
    m_prompt = AddStatic(QRect(155, 109, 180, 47), white, black, &SharedFonts::Title(), "prompt",
                         new LineColumn(this, PromptPitch, Qt::AlignLeft));

    m_cancel = AddButton(QRect(157, 220, 80, 25), QStringLiteral("Cancel"), "cancel");
    m_bidNow = AddButton(QRect(67, 220, 80, 25), QStringLiteral("Bid Now"), "bidNow");
    m_snipe = AddButton(QRect(247, 220, 80, 25), QStringLiteral("Snipe"), "snipe");
    m_cancel->setToolTip(QStringLiteral("Close without bidding"));
    m_bidNow->setToolTip(QStringLiteral("Place this bid now"));
    m_snipe->setToolTip(QStringLiteral("Send this bid by itself just before the end"));
    connect(m_cancel, &QPushButton::clicked, this, &TMakeBid::CloseDialog);
    connect(m_bidNow, &QPushButton::clicked, this, &TMakeBid::BidNow);
    connect(m_snipe, &QPushButton::clicked, this, &TMakeBid::ScheduleSnipe);

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setGeometry(81, 106, 70, 20);
    m_amount->setMaxLength(EditLimit);
    if (m_dutch) {
        m_quantity = new QLineEdit(QStringLiteral("1"), this);
        m_quantity->setObjectName(QStringLiteral("quantity"));
        m_quantity->setGeometry(81, 140, 70, 20);
        m_quantity->setMaxLength(EditLimit);
    }
    m_lead = new QLineEdit(QString::number(m_snipeOffset), this);
    m_lead->setObjectName(QStringLiteral("lead"));
    m_lead->setGeometry(81, 182, 40, 20);
    m_lead->setMaxLength(6);
    m_lead->setToolTip(QStringLiteral("When the snipe goes out: %1 to %2 seconds before the end")
                           .arg(MinSnipeLeadSeconds)
                           .arg(MaxSnipeLeadSeconds));
    m_lead->setAccessibleName(QStringLiteral("Seconds before the end"));
    QLabel* leadLabel = AddStatic(QRect(127, 184, 200, 17), QColor(255, 255, 255), QColor(0, 0, 0),
                                  &SharedFonts::Title(), "leadLabel");
    leadLabel->setText(QStringLiteral("seconds before the end"));
    leadLabel->setBuddy(m_lead);
    setTabOrder(m_amount, m_quantity != nullptr ? static_cast<QWidget*>(m_quantity) : m_lead);
    if (m_quantity != nullptr) {
        setTabOrder(m_quantity, m_lead);
    }
    setTabOrder(m_lead, m_bidNow);
}

std::optional<int> TMakeBid::CheckedLead() {
    const std::string typed = FirstLine(m_lead, 6);
    if (typed == std::to_string(m_snipeOffset)) {
        return 0; // untouched: the snipe follows the program-wide offset
    }
    const std::optional<int> lead = ReadLead(typed);
    if (!lead) {
        Refuse(QString::fromStdString(LeadRefusal()));
    }
    return lead;
}

void TMakeBid::FillTexts() {
    m_amount->setText(BidDialogTexts::PrefilledAmount(m_auction));
    m_itemLine->setText(BidDialogTexts::ItemLine(m_auction));
    m_title->setText(QString::fromLatin1(m_auction.Title));
    m_currentBid->setText(BidDialogTexts::CurrentBidLine(m_auction));
    m_timeLeft->setText(BidDialogTexts::TimeLeft(m_auction, m_clockOffset));
    const QString prompt = BidDialogTexts::Prompt(m_dutch);
    // "Number of items to bid on" is wider than the box in the title font.
    m_prompt->setFont(FitLines(SharedFonts::Title(), prompt.split(QLatin1Char('\n')),
                               m_prompt->size(), PromptPitch));
    m_prompt->setText(prompt);
    m_amount->setFocus();
}

void TMakeBid::AwaitAuctionRead() {
    m_awaitingRead = true;
    m_bidNow->setEnabled(false);
    m_snipe->setEnabled(false);
    m_currentBid->setText(BidDialogTexts::ReadingAuctionText());
}

bool TMakeBid::AuctionRead(const AuctionRecord* auction) {
    if (auction == nullptr) {
        m_awaitingRead = false;
        CloseDialog();
        return true;
    }
    if (BidDialogTexts::IsDutch(*auction) != m_dutch) {
        return false;
    }
    // An amount typed meanwhile stays; the one filled in for the user follows the page.
    const QString typed = m_amount->text();
    const bool ownAmount = typed != BidDialogTexts::PrefilledAmount(m_auction);
    m_auction = *auction;
    m_awaitingRead = false;
    FillTexts();
    if (ownAmount) {
        m_amount->setText(typed);
    }
    if (!m_waiting) {
        SetButtonsEnabled(true);
    }
    return true;
}

void TMakeBid::TimerTick(int timerId) {
    if (timerId == Timer::BidDialogCountdown) {
        m_timeLeft->setText(BidDialogTexts::TimeLeft(m_auction, m_clockOffset));
    }
}

void TMakeBid::paintEvent(QPaintEvent* event) {
    PopupWindow::paintEvent(event);
    QPainter painter(this);
    FillRaisedBorder(painter, 374, 255, m_colors.LightColor, m_colors.ShadowColor,
                     m_colors.DarkColor);
}

void TMakeBid::closeEvent(QCloseEvent* event) {
    // While a request is out only its answer closes the dialog: the site may already
    // have the bid, and the user must learn what became of it.
    if (m_waiting && !m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_countdown.stop();
    if (ActiveBidDialog == this) {
        ActiveBidDialog = nullptr;
    }
    event->accept();
}

void TMakeBid::CloseDialog() {
    m_closing = true;
    m_countdown.stop();
    if (ActiveBidDialog == this) {
        ActiveBidDialog = nullptr;
    }
    close();
}

void TMakeBid::SetButtonsEnabled(bool enabled) {
    m_bidNow->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
    m_snipe->setEnabled(enabled);
}

std::string TMakeBid::ReadAmount() const {
    // Whole: the form check refuses an amount too long for its field instead of cutting it.
    return FirstLine(m_amount, EditLimit);
}

std::string TMakeBid::ReadQuantity() const {
    return m_quantity != nullptr ? FirstLine(m_quantity, FieldChars) : std::string("1");
}

void TMakeBid::Refuse(const QString& text) {
    const QPointer<TMakeBid> self(this);
    ShowMessage(m_mainWindow, text, BidDialogTexts::BidErrorTitle());
    if (self && !m_closing) {
        SetButtonsEnabled(true);
    }
}

std::optional<FetchedPage> TMakeBid::WaitFor(const std::string& path) {
    const QPointer<TMakeBid> self(this);
    m_waiting = true;
    FetchedPage fetch = FetchPage(path, PrimaryServer); // the path may hold the password
    if (!self || m_closing) {
        return std::nullopt;
    }
    m_waiting = false;
    return fetch;
}

std::optional<FetchResult> TMakeBid::Fetch(const std::string& path, std::string& reply) {
    const std::optional<FetchedPage> fetch = WaitFor(path);
    if (!fetch) {
        return std::nullopt;
    }
    reply.assign(fetch->Reply(), strnlen(fetch->Reply(), ReplySize));
    return fetch->Status();
}

void TMakeBid::FailToConnect() {
    QWidget* owner = m_mainWindow;
    CloseDialog();
    ShowMessage(owner, BidDialogTexts::ConnectFailedText());
}

bool TMakeBid::SendBidStep() {
    std::string path = m_bid->TakeRequest();
    const std::optional<FetchedPage> fetch = WaitFor(path);
    WipeSecret(path);
    if (!fetch) {
        return false;
    }
    m_bid->Read(fetch->Fetch());
    return true;
}

std::optional<BidValues> TMakeBid::TypedBid() {
    if (m_waiting || m_closing) {
        return std::nullopt;
    }
    SetButtonsEnabled(false);
    return BidValues{m_auction.ItemNumber, ReadAmount(), ReadQuantity(), m_userId, m_password};
}

void TMakeBid::BidNow() {
    std::optional<BidValues> typed = TypedBid();
    if (!typed) {
        return;
    }
    m_bid = std::make_unique<::BidNow>(std::move(*typed));
    if (const std::optional<SnipeRefusal> refusal = m_bid->Check()) {
        Refuse(refusal->text);
        return;
    }
    const std::string amount = m_bid->Amount();
    using End = ::BidNow::End;

    m_currentBid->setText(BidDialogTexts::SubmittingText());
    if (!SendBidStep()) {
        return;
    }
    const ::BidNow::Result& result = m_bid->Outcome();
    if (m_bid->NextStep() == ::BidNow::Step::Done) {
        if (result.end == End::NoConnection) {
            FailToConnect();
            return;
        }
        if (result.end == End::KeyRefused) {
            Refuse(QString::fromStdString(result.message));
            return;
        }
    }
    m_currentBid->setText(BidDialogTexts::ConfirmingText());
    if (result.end == End::TooLong) {
        emit BidOutcomeKnown(m_auction, amount, AcceptOutcome::Unknown); // desktop notification
        FinishBidNow(BidDialogTexts::AcceptOutcomeText(AcceptOutcome::Unknown), false);
        return;
    }
    if (!SendBidStep()) {
        return;
    }
    if (m_bid->NextStep() == ::BidNow::Step::Done) {
        emit BidOutcomeKnown(m_auction, amount, result.outcome); // desktop notification
        FinishBidNow(QString::fromStdString(result.message), result.taken);
        return;
    }
    // The reply was lost, cut short or not understood: the site may still have taken the
    // bid. The item page decides, read without holding anything up.
    m_currentBid->setText(BidDialogTexts::CheckingOutcomeText());
    emit BidReplyLost(m_auction, amount); // desktop notification
    m_waiting = true;
    const QPointer<TMakeBid> self(this);
    m_bid->Run([self, amount](const ::BidNow::Result& checked) {
        if (!self) {
            return;
        }
        // The bid is not touched again: it is the caller and goes with the dialog.
        self->m_waiting = false;
        if (self->m_closing) {
            return;
        }
        emit self->BidOutcomeKnown(self->m_auction, amount, checked.outcome);
        self->FinishBidNow(QString::fromStdString(checked.message), checked.taken);
    });
}

void TMakeBid::FinishBidNow(const QString& text, bool placed) {
    const QPointer<TMakeBid> self(this);
    ShowMessage(m_mainWindow, text);
    if (!self || m_closing) {
        return;
    }
    if (placed) {
        emit BidPlaced(m_auction.ItemNumber);
    }
    CloseDialog();
}

void TMakeBid::ScheduleSnipe() {
    std::optional<BidValues> bid = TypedBid();
    if (!bid) {
        return;
    }
    if (const std::optional<SnipeRefusal> refusal = CheckBid(*bid, true)) {
        Refuse(refusal->text);
        return;
    }
    // Before the key is asked for: a lead the engine would not keep is told now.
    const std::optional<int> lead = CheckedLead();
    if (!lead) {
        return;
    }
    bid->lead = *lead;
    const SnipePreparation preparation(std::move(*bid));
    std::string reply;
    m_currentBid->setText(BidDialogTexts::GettingKeyText());
    const std::optional<FetchResult> status = Fetch(preparation.MakeBidRequestPath(), reply);
    if (!status) {
        return;
    }
    m_currentBid->setText(BidDialogTexts::CurrentBidLine(m_auction));
    const SnipePreparation::Result result = preparation.Read(*status, reply);
    if (const auto* refusal = std::get_if<SnipeRefusal>(&result)) {
        if (refusal->kind == SnipeRefusal::Kind::NoConnection) {
            FailToConnect();
        } else {
            Refuse(refusal->text);
        }
        return;
    }
    // Handed over whole, as one value.
    emit SnipePrepared(std::get<PreparedSnipe>(result));
    CloseDialog();
}

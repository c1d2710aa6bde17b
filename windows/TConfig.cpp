/*
 * Lets the user edit the account, the snipe offset and the options, and stores nothing until the
 * keep button is pressed. The constructor fills the controls from the caller's values; Keep reads
 * them back, writes the options through the m_settings reference, emits the account as a signal
 * and closes, while Scrap just closes. OpenOrRaise registers its window in ActiveSettingsWindow
 * and raises that one while it is open; closeEvent clears the pointer. The settings object must
 * outlive the window.
 */
#include "TConfig.h"

#include "AuctionRecord.h"
#include "CellHeightFont.h"
#include "FramedCheckBox.h"
#include "PasswordText.h"
#include "SharedFonts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

QPointer<TConfig> ActiveSettingsWindow;

namespace {
constexpr int UserIdLimit = 64;
constexpr int PasswordLimit = 29;
constexpr int OffsetCharsRead = 9;

// The six characters that C's isspace accepts in the "C" locale; QChar::isSpace would also take
// others, such as the no-break space.
bool IsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f') || c == QLatin1Char('\r');
}
} // namespace

TConfig::TConfig(QWidget* mainWindow, const WindowColors& colors, ProgramSettings& settings,
                 const char* userId, const char* password)
    : PopupWindow(mainWindow, QSize(325, 215), QStringLiteral("lotsentry")),
      FaceColor(colors.FaceColor), LightColor(colors.LightColor), ShadowColor(colors.ShadowColor),
      DarkColor(colors.DarkColor), HeaderTextColor(colors.HeaderTextColor), m_settings(settings) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FaceColor);
    setPalette(palette);
    setAutoFillBackground(true);

    MakeLabel(10, 7, 200, QStringLiteral("User ID:"), false);
    m_userIdEdit = MakeEdit(10, 23, 300, userId == nullptr ? "" : userId);
    m_userIdEdit->setMaxLength(UserIdLimit);
    MakeLabel(10, 46, 200, QStringLiteral("Password:"), false);
    m_passwordEdit = MakeEdit(10, 62, 300, "");
    // MakeEdit reads its text as Latin-1, so the password is set separately: its bytes may be
    // UTF-8. A null password counts as empty.
    m_passwordEdit->setText(PasswordTextFor(password == nullptr ? "" : password));
    // Counts UTF-16 units, while Keep limits bytes. The two agree for Latin-1 text; of 29 euro
    // signs, 3 UTF-8 bytes each, PasswordBytesFor keeps 9, which are 27 bytes.
    m_passwordEdit->setMaxLength(PasswordLimit);
    // Masked, and Qt refuses to copy or drag a masked text out of the box.
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // The temporary byte array lives until the end of this statement, by which time MakeEdit has
    // copied the digits.
    m_offsetEdit = MakeEdit(10, 92, 40, QByteArray::number(settings.SnipeOffset).constData());
    MakeLabel(59, 95, 80, QStringLiteral("Snipe Offset"), true);
    // In the free room right of the offset, so that nothing else moves.
    m_desktopBox = MakeBox(150, 95, settings.DesktopNotifications);
    MakeLabel(170, 95, 145, QStringLiteral("Desktop notifications"), true);

    m_notifyBox = MakeBox(122, settings.NotifyAlmostOver);
    MakeLabel(30, 122, 200, QStringLiteral("Notify me when an auction is almost over"), true);
    m_trackListingsBox = MakeBox(140, settings.TrackOwnListings);
    MakeLabel(30, 140, 200, QStringLiteral("Track my auction listings"), true);
    m_trackBidsBox = MakeBox(158, settings.TrackBidItems);
    MakeLabel(30, 158, 200, QStringLiteral("Track items that I have bid on"), true);
    m_startupBox = MakeBox(176, settings.CheckOnStartup);
    MakeLabel(30, 176, 200, QStringLiteral("Check for new auctions on startup"), true);
    m_deleteBox = MakeBox(194, settings.DeleteWhenOver);
    MakeLabel(30, 194, 200, QStringLiteral("Delete auctions when they are over"), true);

    // Outside a QDialog a push button ignores Return and Enter; auto-default makes the
    // focused one take them, and "keep" is the default for the edits and boxes.
    m_keep = new QPushButton(QStringLiteral("keep"), this);
    m_keep->setGeometry(260, 158, 50, 20);
    m_keep->setAutoDefault(true);
    m_keep->setDefault(true);
    connect(m_keep, &QPushButton::clicked, this, &TConfig::Keep);
    m_scrap = new QPushButton(QStringLiteral("scrap"), this);
    m_scrap->setGeometry(260, 185, 50, 20);
    m_scrap->setAutoDefault(true);
    connect(m_scrap, &QPushButton::clicked, this, &TConfig::Scrap);

    QWidget* order[] = {
        m_userIdEdit,   m_passwordEdit, m_offsetEdit, m_desktopBox, m_notifyBox, m_trackListingsBox,
        m_trackBidsBox, m_startupBox,   m_deleteBox,  m_keep,       m_scrap};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    m_userIdEdit->setFocus();

    if (mainWindow != nullptr) {
        // An orphaned popup would keep the program running after its main window.
        connect(mainWindow, &QObject::destroyed, this, &QWidget::close);
    }
}

TConfig* TConfig::OpenOrRaise(QWidget* mainWindow, const WindowColors& colors,
                              ProgramSettings& settings, const char* userId, const char* password) {
    // An open window keeps what has been typed so far; the account and settings passed in are then
    // not used.
    if (TConfig* open = ActiveSettingsWindow.data()) {
        open->BringToFront();
        return open;
    }
    auto* window = new TConfig(mainWindow, colors, settings, userId, password);
    ActiveSettingsWindow = window;
    window->show();
    return window;
}

QLabel* TConfig::MakeLabel(int x, int y, int width, const QString& text, bool optionFont) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(x, y, width, 13);
    if (optionFont) {
        label->setFont(CellHeightFont(SharedFonts::Label()));
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, HeaderTextColor);
    palette.setColor(QPalette::Window, FaceColor);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    m_labels << label;
    return label;
}

QLineEdit* TConfig::MakeEdit(int x, int y, int width, const char* text) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), this);
    edit->setGeometry(x, y, width, 22);
    return edit;
}

QCheckBox* TConfig::MakeBox(int y, bool ticked) {
    return MakeBox(10, y, ticked);
}

QCheckBox* TConfig::MakeBox(int x, int y, bool ticked) {
    auto* box = new FramedCheckBox(this);
    box->setGeometry(x, y, 12, 12);
    box->setChecked(ticked);
    return box;
}

// Trace for " -12s": one space is skipped, the minus sets negative, the digits build 1 and then
// 12, "s" ends the loop and the result is -12. A second sign ends the reading too, so "--5" gives
// 0.
int TConfig::ReadSnipeOffset(const QString& text) {
    const QString head = text.left(OffsetCharsRead);
    qsizetype i = 0;
    while (i < head.size() && IsSpace(head[i])) {
        ++i;
    }
    bool negative = false;
    if (i < head.size() && (head[i] == QLatin1Char('+') || head[i] == QLatin1Char('-'))) {
        negative = head[i] == QLatin1Char('-');
        ++i;
    }
    // At most 9 digits: no overflow of an int.
    int value = 0;
    while (i < head.size() && head[i] >= QLatin1Char('0') && head[i] <= QLatin1Char('9')) {
        value = value * 10 + (head[i].unicode() - '0');
        ++i;
    }
    return negative ? -value : value;
}

// The settings are stored before the signal goes out, so a slot called directly already sees the
// new values. close comes last because it sets off the window's deletion.
void TConfig::Keep() {
    const EnteredAccount account(m_userIdEdit->text().left(UserIdLimit).toLatin1().toStdString(),
                                 PasswordBytesFor(m_passwordEdit->text(), PasswordLimit));
    m_settings.SnipeOffset = ReadSnipeOffset(m_offsetEdit->text());
    m_settings.NotifyAlmostOver = m_notifyBox->isChecked();
    m_settings.TrackOwnListings = m_trackListingsBox->isChecked();
    m_settings.TrackBidItems = m_trackBidsBox->isChecked();
    m_settings.CheckOnStartup = m_startupBox->isChecked();
    m_settings.DeleteWhenOver = m_deleteBox->isChecked();
    m_settings.DesktopNotifications = m_desktopBox->isChecked();
    emit AccountEntered(account);
    close();
}

void TConfig::Scrap() {
    close();
}

void TConfig::closeEvent(QCloseEvent* event) {
    // WA_DeleteOnClose deletes the window later, from the event loop, and a QPointer turns null by
    // itself only then. Cleared here, it lets OpenOrRaise build a new window at once instead of
    // raising the closed one. The test leaves the pointer alone when it belongs to another window.
    if (ActiveSettingsWindow == this) {
        ActiveSettingsWindow = nullptr;
    }
    PopupWindow::closeEvent(event);
}

void TConfig::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // As a dialog takes them: Return alone, Enter alone or from the keypad.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool plain =
        modifiers == Qt::NoModifier || (key == Qt::Key_Enter && modifiers == Qt::KeypadModifier);
    // Taken before the base class, whose Enter rule clicks the focused button: with the focus on a
    // check box it would toggle the box instead of keeping the settings. A focused push button has
    // handled the key itself, so it does not get here.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        m_keep->click();
        return;
    }
    PopupWindow::keyPressEvent(event);
}

void TConfig::paintEvent(QPaintEvent* event) {
    PopupWindow::paintEvent(event);
    QPainter painter(this);
    // Same size as in the constructor. At width 325 the light line on the left is column 1, the
    // shadow on the right column 323 and the dark line column 324.
    FillRaisedBorder(painter, 325, 215, LightColor, ShadowColor, DarkColor);
}

// Small commands about the account and the window itself.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "EventWait.h"
#include "HandOver.h"
#include "ItemPage.h"
#include "ListReplies.h"
#include "MailtoUrl.h"
#include "ODListBox.h"
#include "PageFetch.h"
#include "SiteConfig.h"
#include "SiteRequests.h"
#include "TODButton.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Shorter than 2 characters or with a space: refused by the settings check.
bool IsUnusableAccountText(const char* text) {
    return std::strlen(text) < 2 || std::strchr(text, ' ') != nullptr;
}

} // namespace

void AuctionStats::ConfirmQuit() {
    if (Busy) {
        // A running item refresh sees the flag, stops its fetch and asks itself.
        CancelRequested = true;
        return;
    }
    for (int id : {Command::Quit, Command::CloseBox}) {
        if (TODButton* button = Button(id)) {
            button->RestoreUp();
        }
    }
    bool quit = false;
    {
        BusyScope busy(Busy);
        quit = AskYesNo(this, QStringLiteral("Quit lotsentry?"));
    }
    if (!quit) {
        CancelRequested = false;
        return;
    }
    m_quitConfirmed = true;
    hide(); // at once, whatever the clean-up takes
    // Inside the window system's close request the accepted event closes the window.
    if (!m_inCloseEvent) {
        close();
    }
}

void AuctionStats::ShowAboutBox() {
    if (TODButton* button = Button(Command::About)) {
        button->RestoreUp();
    }
    ShowMessage(this, QStringLiteral("Lotsentry\nversion 1.0.1 beta"),
                QStringLiteral("About lotsentry"), true);
}

void AuctionStats::RequestStop() {
    StopRequested = true;
}

void AuctionStats::MinimiseWindow() {
    showMinimized();
}

int AuctionStats::LookUpEmail(const char* member, char* address) {
    if (std::strlen(member) < 2 || std::strcmp(member, "--") == 0) {
        return -1;
    }
    if (std::strchr(member, '@') != nullptr) {
        CopyText(address, EmailAddressSize, member);
        return 1;
    }
    const std::string path = ReturnUserEmailPath(member, UserId, Password);
    WaitOptions options;
    options.tickMs = 100;
    options.activity = [this](bool on) { ShowActivity(on); };
    std::optional<FetchedPage> fetch = FetchPage(path, SecondaryServer, options);

    const int status = fetch->Status();
    if (status == FetchAborted) {
        return -1;
    }
    if (status != FetchDone) {
        ShowMessage(this, QStringLiteral("A network error occured."));
        return -1;
    }
    auto text = std::make_unique<char[]>(ListBufferSize);
    StripTags(fetch->Reply(), text.get(), ListBufferSize);
    fetch.reset();
    char found[EmailAddressSize] = {};
    switch (ParseEmailReply(text.get(), found)) {
    case 2:
        ShowMessage(this, QStringLiteral("Invalid password."));
        return -1;
    case 3:
        ShowMessage(this, QStringLiteral("An unknown error occurred."));
        return -1;
    default:
        CopyText(address, EmailAddressSize, found);
        return 1;
    }
}

void AuctionStats::EmailMember() {
    char member[sizeof EmailTarget] = {};
    CopyField(member, EmailTarget);
    SetStatus(Status::GettingEmail, 0, false);
    char address[EmailAddressSize] = {};
    const int found = LookUpEmail(member, address);
    SetStatus(Status::Clear, 0, false);
    if (found != 1) {
        return;
    }
    // Encoded where needed, so an address from the site cannot add headers or a body.
    const std::string url = MailtoUrl(address);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void AuctionStats::OpenItemPage() {
    if (Collapsed) {
        return;
    }
    const int index = List->SelectedIndex();
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    OpenItemPageOf(Auctions[index].ItemNumber);
}

void AuctionStats::OpenItemPageOf(const char* itemNumber) {
    const std::string url = ItemPageUrl(CurrentSiteConfig().host.Text(), itemNumber);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void AuctionStats::ApplyAccount() {
    BusyScope busy(Busy);
    if (!busy.Taken()) {
        return;
    }
    // The settings window opened before the keyring answered showed no password; left
    // as shown, it must not replace (or erase) the one that has arrived since.
    if (m_passwordOffered && std::strcmp(EnteredPassword, m_passwordOffered->c_str()) == 0) {
        CopyField(EnteredPassword, Password);
    }
    m_passwordOffered.reset();
    if (EnteredUserId[0] == '\0') {
        setWindowTitle(QStringLiteral("lotsentry"));
    } else if (IsUnusableAccountText(EnteredUserId)) {
        ShowMessage(this, QStringLiteral("Invalid user ID."));
        CopyField(EnteredUserId, UserId);
    }
    if (EnteredPassword[0] != '\0' && IsUnusableAccountText(EnteredPassword)) {
        ShowMessage(this, QStringLiteral("Invalid password"));
        CopyField(EnteredPassword, Password);
    }
    const bool userChanges = std::strcmp(EnteredUserId, UserId) != 0;
    // Another account's auctions are not carried over: the list is emptied, and prepared
    // snipes are not dropped without asking.
    if (userChanges && std::strlen(EnteredUserId) >= 2 && HasPreparedSnipes() &&
        !AskYesNo(this, QStringLiteral("Changing the user ID empties the watch list and "
                                       "cancels its prepared snipes.\nChange the user ID?"))) {
        return;
    }
    char previous[sizeof Password] = {};
    CopyField(previous, Password);
    CopyField(Password, EnteredPassword);
    KeepPassword(previous);
    if (userChanges) {
        CopyField(UserId, EnteredUserId);
        if (std::strlen(UserId) >= 2) {
            ClearWatchList();
            setWindowTitle(CaptionFor(UserId));
        }
    }
}

bool AuctionStats::HasPreparedSnipes() const {
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        if (Auctions[i].SnipeScheduled != 0) {
            return true;
        }
    }
    return false;
}

void AuctionStats::ClearWatchList() {
    while (AuctionCount > 0) {
        RemoveAuction(0);
    }
    BidItemCount = 0;
    AuctionCount = 0;
    RefreshList();
}

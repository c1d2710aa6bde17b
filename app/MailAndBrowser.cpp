// A member's e-mail address from the site into the mail program, and an auction's item
// page into the browser.
#include "AuctionStats.h"
#include "Dialogs.h"
#include "ItemPage.h"
#include "ListReplies.h"
#include "MailtoUrl.h"
#include "PageFetch.h"
#include "SiteConfig.h"
#include "SiteRequests.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

// Returns 1 with address filled in, or -1 with address untouched. A name shorter than two
// characters, or the placeholder "--", is turned down before any request goes out.
int AuctionStats::LookUpEmail(const char* member, char* address) {
    if (std::strlen(member) < 2 || std::strcmp(member, "--") == 0) {
        return -1;
    }
    // A member name with an @ in it already is an address, so it is copied without asking the
    // site.
    if (std::strchr(member, '@') != nullptr) {
        CopyText(address, EmailAddressSize, member);
        return 1;
    }
    const std::string path = ReturnUserEmailPath(member, UserId, Password);
    WaitOptions options;
    options.tickMs = 100;
    options.activity = [this](bool on) { ShowActivity(on); };
    std::optional<FetchedPage> fetch = FetchPage(path, SecondaryServer, options);

    const FetchResult status = fetch->Status();
    // An aborted fetch ends without a message, while the other failures below tell the user what
    // went wrong.
    if (status == FetchAborted) {
        return -1;
    }
    if (status != FetchDone) {
        ShowMessage(this, QStringLiteral("A network error occured."));
        return -1;
    }
    auto text = std::make_unique<char[]>(ListBufferSize);
    StripTags(fetch->Reply(), text.get(), ListBufferSize);
    // The stripped text has its own buffer, so the page can go before the reply is parsed and a
    // message box perhaps opened.
    fetch.reset();
    char found[EmailAddressSize] = {};
    switch (ParseEmailReply(text.get(), found)) {
    case 2:
        ShowMessage(this, QStringLiteral("Invalid password."));
        return -1;
    case 3:
        ShowMessage(this, QStringLiteral("An unknown error occurred."));
        return -1;
    // Codes other than 2 and 3 count as an address found.
    default:
        CopyText(address, EmailAddressSize, found);
        return 1;
    }
}

void AuctionStats::EmailMember(const std::string& target) {
    char member[76] = {};
    CopyField(member, target);
    SetStatus(Status::GettingEmail, 0, false);
    char address[EmailAddressSize] = {};
    const int found = LookUpEmail(member, address);
    // Cleared before the result is looked at, so a failed lookup does not leave the status text
    // standing.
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
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    OpenItemPageOf(Auctions[index].ItemNumber);
}

// Takes the number and not a list index, because a click on a notification also ends here and its
// auction may have left the list by then.
void AuctionStats::OpenItemPageOf(const char* itemNumber) {
    const std::string url = ItemPageUrl(CurrentSiteConfig().host.Text(), itemNumber);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

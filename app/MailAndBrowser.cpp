// A member's e-mail address (looked up by the session) into the mail program, and an
// auction's item page into the browser.
#include "AuctionStats.h"
#include "ListReplies.h"
#include "MailtoUrl.h"
#include "SiteConfig.h"
#include "SiteRequests.h"
#include "Termination.h"

#include <QDesktopServices>
#include <QUrl>
#include <string>

void AuctionStats::EmailMember(const std::string& target) {
    char member[76] = {};
    CopyField(member, target);
    m_session->SetStatus(Status::GettingEmail, 0, false);
    char address[EmailAddressSize] = {};
    const int found = m_session->LookUpEmail(member, address);
    m_session->SetStatus(Status::Clear, 0, false);
    // A quit confirmed while the address was awaited: the program is ending.
    if (found != 1 || ProgramTerminationRequested()) {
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
    OpenItemPageOf(m_session->Auctions[index].ItemNumber);
}

// Takes the number and not a list index, because a click on a notification also ends here and its
// auction may have left the list by then.
void AuctionStats::OpenItemPageOf(const char* itemNumber) {
    const std::string url = ItemPageUrl(CurrentSiteConfig().host.Text(), itemNumber);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

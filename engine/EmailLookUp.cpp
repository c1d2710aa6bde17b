// A member's e-mail address from the site (the details window's click on a member); the
// program opens the mail program with it.
#include "ItemPage.h"
#include "ListReplies.h"
#include "PageFetch.h"
#include "SiteRequests.h"
#include "WatchSession.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

int WatchSession::LookUpEmail(const char* member, char* address) {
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

    const FetchResult status = fetch->Status();
    if (status == FetchAborted) {
        return -1;
    }
    if (status != FetchDone) {
        Tell(QStringLiteral("A network error occured."));
        return -1;
    }
    auto text = std::make_unique<char[]>(ListBufferSize);
    StripTags(fetch->Reply(), text.get(), ListBufferSize);
    fetch.reset();
    char found[EmailAddressSize] = {};
    switch (ParseEmailReply(text.get(), found)) {
    case 2:
        Tell(QStringLiteral("Invalid password."));
        return -1;
    case 3:
        Tell(QStringLiteral("An unknown error occurred."));
        return -1;
    default:
        CopyText(address, EmailAddressSize, found);
        return 1;
    }
}

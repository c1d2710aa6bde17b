// What the window hands to the session's adding of several auctions (AddMany.cpp): a drop,
// Ctrl+V, and items handed over by another start of the program.
#include "AuctionStats.h"
#include "ItemReferences.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

ItemReferences AuctionStats::ReadItemReferences(const QMimeData& mime) {
    std::string text;
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            text += url.toString(QUrl::FullyEncoded).toStdString();
            text += '\n';
        }
    }
    if (text.empty() && mime.hasText()) {
        text = mime.text().toLocal8Bit().toStdString();
    }
    return FindItemReferences(text, WatchSession::SiteHosts());
}

void AuctionStats::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void AuctionStats::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void AuctionStats::dropEvent(QDropEvent* event) {
    ItemReferences found = ReadItemReferences(*event->mimeData());
    event->acceptProposedAction();
    // Not inside the drop: the browser waits for it to end, and the adding waits for the site.
    QMetaObject::invokeMethod(
        this,
        [this, found = std::move(found)]() mutable { m_session->AddAuctions(std::move(found)); },
        Qt::QueuedConnection);
}

void AuctionStats::PasteAuctions() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr) {
        return;
    }
    m_session->AddAuctions(ReadItemReferences(*mime));
}

void AuctionStats::AddHandedOver(const QStringList& items, bool paste) {
    if (paste) {
        PasteAuctions();
        return;
    }
    m_session->AddItemTexts(items);
}

/*
 * Hands bid news to the main window through Qt's meta-object system, so that no header of that
 * window is needed. Each report first asks whether the window has the method, then queues the call
 * with its texts copied into QStrings, so the record may change or go once the function returns.
 */
#include "BidNotice.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <cstring>

namespace {

// Stops at the array's size, so a field filled to its last byte needs no terminator.
QString Field(const char* text, std::size_t size) {
    return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, size)));
}

// The signature must be in Qt's normalized form, without spaces; a missing method gives -1.
bool Understands(const QWidget* mainWindow, const char* signature) {
    return mainWindow != nullptr && mainWindow->metaObject()->indexOfMethod(signature) >= 0;
}

} // namespace

void ReportBidOutcome(QWidget* mainWindow, const AuctionRecord& auction, const std::string& amount,
                      int outcome) {
    if (!Understands(mainWindow, "NotifyBidOutcome(QString,QString,QString,int)")) {
        return;
    }
    QMetaObject::invokeMethod(mainWindow, "NotifyBidOutcome", Qt::QueuedConnection,
                              Q_ARG(QString, Field(auction.ItemNumber, sizeof auction.ItemNumber)),
                              Q_ARG(QString, Field(auction.Title, sizeof auction.Title)),
                              Q_ARG(QString, QString::fromLatin1(amount)), Q_ARG(int, outcome));
}

void ReportBidReplyLost(QWidget* mainWindow, const AuctionRecord& auction,
                        const std::string& amount) {
    if (!Understands(mainWindow, "NotifyBidReplyLost(QString,QString,QString)")) {
        return;
    }
    QMetaObject::invokeMethod(mainWindow, "NotifyBidReplyLost", Qt::QueuedConnection,
                              Q_ARG(QString, Field(auction.ItemNumber, sizeof auction.ItemNumber)),
                              Q_ARG(QString, Field(auction.Title, sizeof auction.Title)),
                              Q_ARG(QString, QString::fromLatin1(amount)));
}

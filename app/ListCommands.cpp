// The commands on the watch list that the window gives: the add question, the pasted
// number, and the update, delete and cancel of the selected auction, each handed to the
// session by item number.
#include "AuctionStats.h"
#include "Dialogs.h"
#include "ItemPage.h"
#include "ODListBox.h"
#include "TODButton.h"
#include "TimeFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <optional>
#include <string>

namespace {

constexpr int kPromptLength = 64;
constexpr int kPasteLimit = 20;

} // namespace

void AuctionStats::AddAuctionCommand() {
    if (m_askingNumber || m_session->Waiting().Waiting(Command::AddAuction)) {
        return; // one add at a time: its question is open, or its number waits
    }
    if (TODButton* button = Button(Command::AddAuction)) {
        button->RestoreUp();
    }
    if (m_session->AuctionCount >= MaxWatchedAuctions) {
        ShowMessage(this, QStringLiteral("You are at the maximum auction limit."));
        return;
    }
    // Open at once, whatever runs: the question holds nothing up, and only the read of
    // the item page waits for Busy.
    m_askingNumber = true;
    const QPointer<AuctionStats> self(this);
    AskTextLater(this, QStringLiteral("lotsentry"), QStringLiteral("Enter auction number:"),
                 kPromptLength, [self](const std::optional<QString>& typed) {
                     if (!self) {
                         return;
                     }
                     self->m_askingNumber = false;
                     if (typed) {
                         self->m_session->AddTypedNumber(
                             typed->left(kPromptLength).toLatin1().toStdString());
                     }
                 });
}

void AuctionStats::PasteAuction() {
    // The clipboard as it is now, also when the number has to wait.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr || !mime->hasText()) {
        return;
    }
    const QByteArray text = mime->text().toLocal8Bit();
    if (text.isEmpty() || text.size() > kPasteLimit) {
        return;
    }
    char number[kPasteLimit + 1] = {};
    CopyField(number, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    KeepLeadingChars(number, "0123456789");
    m_session->AddPastedNumber(number);
}

int AuctionStats::SelectedAuction() const {
    // The auction the highlighted row shows, by its number: between a pass that takes
    // rows out and the next redraw, rows and records need not line up by position.
    const QString number = List->SelectedItemNumber();
    return number.isEmpty() ? -1 : m_session->FindAuction(number.toLatin1().constData());
}

void AuctionStats::UpdateSelectedAuction() {
    const int index = SelectedAuction();
    if (index >= 0) {
        m_session->UpdateAuctionCommand(m_session->Auctions[index].ItemNumber);
    }
}

void AuctionStats::DeleteSelectedAuction() {
    if (Collapsed) {
        return;
    }
    const int index = SelectedAuction();
    if (index >= 0) {
        m_session->DeleteAuctionCommand(m_session->Auctions[index].ItemNumber);
    }
}

void AuctionStats::CancelSelectedSnipe() {
    const int index = SelectedAuction(); // nothing when none is selected
    if (index >= 0) {
        m_session->CancelSnipeCommand(m_session->Auctions[index].ItemNumber);
    }
}

// The status box: the status line, the activity light and the Stop button, as the
// session reports them.
#include "AccessibleReadout.h"
#include "AuctionStats.h"
#include "TODButton.h"

#include <QRect>

namespace {
const QRect kStatusInterior(322, 20, 149, 14);
// Lies within kStatusInterior, which spans x 322 to 470 and y 20 to 33, so repainting the box
// redraws the light too.
const QRect kActivityLight(458, 21, 12, 12);
} // namespace

void AuctionStats::ShowStatus(const QString& text) {
    // The session keeps the text, so that every repaint shows it again; drawn at once.
    m_statusReadout->SetReading(text);
    RepaintStatusBox();
}

void AuctionStats::ShowActivityLight() {
    repaint(kActivityLight);
}

void AuctionStats::ShowStopButton(bool shown) {
    if (TODButton* stop = Button(Command::Stop)) {
        stop->setEnabled(shown);
        stop->setVisible(shown);
    }
}

void AuctionStats::RepaintStatusBox() {
    repaint(kStatusInterior);
}

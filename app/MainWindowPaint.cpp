// The main window's own surface: banner, edges, status box, list frame, titles, grip.
#include "AuctionStats.h"
#include "BitmapResources.h"
#include "FitText.h"
#include "SharedFonts.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Rectangles as left, top, right, bottom, with the right and bottom edges excluded.
void Fill(QPainter& p, int left, int top, int right, int bottom, const QColor& color) {
    if (right > left && bottom > top) {
        p.fillRect(QRect(left, top, right - left, bottom - top), color);
    }
}

// A one-pixel outline just inside the rectangle.
void Frame(QPainter& p, int left, int top, int right, int bottom, const QColor& color) {
    Fill(p, left, top, right, top + 1, color);
    Fill(p, left, bottom - 1, right, bottom, color);
    Fill(p, left, top, left + 1, bottom, color);
    Fill(p, right - 1, top, right, bottom, color);
}

// Text with its character cell's top-left corner at (x, y); an opaque background fills
// the cell first.
void Text(QPainter& p, int x, int y, const QString& text, const QColor& color,
          const QColor* background) {
    const QFontMetrics metrics(p.font());
    const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.height());
    if (background != nullptr) {
        p.fillRect(cell, *background);
    }
    p.setPen(color);
    p.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

const QColor kClockBackground(0, 0, 0);
constexpr int kStatusLeft = 324;
constexpr int kClockLeft = 415;
constexpr int kStatusClockGap = 4;
constexpr int kStatusNarrowest = 80; // per cent of the font's width

} // namespace

void AuctionStats::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int h = height();
    p.fillRect(rect(), Colors.FaceColor);
    PaintFrame(p, h);
    PaintStatusBox(p);
    PaintTitles(p);
    PaintBottom(p, h);
}

void AuctionStats::PaintFrame(QPainter& p, int h) const {
    const SchemeColors& c = Colors;
    Fill(p, 4, 4, 496, 14, c.BannerColor);
    Fill(p, 498, 1, 499, h - 1, c.ShadowColor);
    Fill(p, 499, 1, 500, h, c.DarkColor);
    Fill(p, 1, 1, 499, 2, c.LightColor);
    Fill(p, 1, 1, 2, h - 1, c.LightColor);
    Frame(p, 321, 19, 472, 35, c.LightColor);
    Fill(p, 322, 20, 471, 34, c.StatusBkColor);
    Fill(p, 321, 19, 472, 20, c.ShadowColor);
    Fill(p, 321, 19, 322, 35, c.ShadowColor);
    Frame(p, 4, 50, 496, h - 4, c.FrameColor);

    p.setFont(SharedFonts::Banner());
    Text(p, 7, 4, QStringLiteral("LOTSENTRY v" LOTSENTRY_VERSION), c.BannerTextColor,
         &c.BannerColor);
}

// The bottom edge and the grip go last: on a rolled-up window they cross the titles.
void AuctionStats::PaintBottom(QPainter& p, int h) const {
    const SchemeColors& c = Colors;
    Fill(p, 1, h - 1, 500, h, c.DarkColor);
    Fill(p, 2, h - 2, 499, h - 1, c.ShadowColor);
    Fill(p, 485, h - 3, 500, h, c.LightColor);
    Fill(p, 497, h - 15, 500, h, c.LightColor);
}

void AuctionStats::PaintStatusBox(QPainter& p) const {
    p.save();
    p.setClipRect(QRect(322, 20, 149, 14));
    // A long status text is condensed, or cut, to end 4 pixels before the clock.
    QString status = QString::fromLatin1(m_session->StatusText);
    while (status.endsWith(QLatin1Char(' '))) {
        status.chop(1);
    }
    const FittedLine line = FitWidth(SharedFonts::Status(), status,
                                     kClockLeft - kStatusClockGap - kStatusLeft, kStatusNarrowest);
    p.setFont(line.font);
    Text(p, kStatusLeft, 20, line.text, Colors.StatusTextColor, &Colors.StatusBkColor);
    p.setFont(SharedFonts::Status());
    if (!m_clockText.isEmpty()) {
        Text(p, kClockLeft, 20, m_clockText, m_clockColor, &kClockBackground);
    }
    // The light goes last so that neither text can hide it.
    BitmapResources::DrawMasked(p, QPoint(458, 21), Colors.StatusBkColor, QSize(12, 12),
                                m_session->ActivityShown() ? 2 : 1, 3);
    p.restore();
}

void AuctionStats::PaintTitles(QPainter& p) const {
    p.setFont(SharedFonts::Status());
    const QColor& color = Colors.HeaderTextColor;
    Text(p, 24, 38, QStringLiteral("number"), color, nullptr);
    Text(p, 76, 38, QStringLiteral("|      current"), color, nullptr);
    Text(p, 151, 38, QStringLiteral("|        time left"), color, nullptr);
    Text(p, 248, 38, QStringLiteral("|                         description"), color, nullptr);
}

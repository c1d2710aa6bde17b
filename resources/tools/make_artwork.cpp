// Draws every bitmap, mask and the window icon of lotsentry into a folder, at the
// normal size and at double size ('name@2x.png'). Run it after changing the artwork:
//   cmake --build <build> --target make_artwork
//   QT_QPA_PLATFORM=offscreen <build>/resources/make_artwork resources
//
// Pictures are drawn through their masks (AND, then OR), so the generator enforces the
// two rules that drawing relies on: a mask is pure black or white, and a picture is
// black wherever its mask is white (except the red-tinted squares, which are red there).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using Drawer = std::function<void(QPainter&)>;

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kLightGrey(192, 192, 192);
const QColor kGrey(160, 160, 160);
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kDarkOlive(64, 64, 0);
const QColor kPaleOlive(200, 200, 96);
const QColor kYellow(255, 255, 0);

// The folder that Save and MakeIcon write to. main sets it to the bitmaps folder first and to the
// icon folder before MakeIcon, so it must be set before anything is drawn.
QString g_outDir;
// Size of each mask and picture by id, in normal-size pixels. MakePicture looks up its mask's size
// here, and WriteQrc lists the ids found here, so a bitmap made through these two functions gets
// into the resource file by itself.
std::map<int, QSize> g_sizes;
// Masks by id and scale, kept to enforce the picture rule.
std::map<std::pair<int, int>, QImage> g_masks;

QImage Blank(QSize size, int scale, const QColor& fill) {
    // Format_RGB32 has no transparency and keeps each pixel in one 32-bit word, which is what lets
    // MakeMask and MakePicture walk the scan lines as QRgb.
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void Save(const QImage& image, const QString& name, int scale) {
    const QString file = g_outDir + QLatin1Char('/') + name +
                         (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
    // A file that cannot be written ends the whole run with status 1, so a partial set of artwork
    // is not reported as done.
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

// A mask: the drawer paints the opening in black on white; anything not white is black.
// Tiny masks read better at normal size as pixel art: grid rows, '#' for the opening.
void MakeMask(int id, QSize size, const Drawer& draw, const std::vector<const char*>& grid = {}) {
    g_sizes[id] = size;
    for (int scale : {1, 2}) {
        QImage image = Blank(size, scale, kWhite);
        // The grid replaces the drawer at normal size only; the double size is drawn either way,
        // so both must show the same shape. A grid needs a row for each pixel line, or at()
        // throws, and each row a character for each pixel.
        if (scale == 1 && !grid.empty()) {
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    if (grid.at(static_cast<std::size_t>(y))[x] == '#') {
                        image.setPixel(x, y, qRgb(0, 0, 0));
                    }
                }
            }
        } else {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(scale, scale);
            // With no pen and a black brush set here, a drawer for a filled shape need only give
            // the outline. One that draws lines has to set its own pen, as CrossShape does.
            p.setPen(Qt::NoPen);
            p.setBrush(kBlack);
            draw(p);
        }
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Smoothing leaves grey edge pixels, which a mask may not have. A pixel covered
                // 60% by the black shape has grey 102 and turns black; one covered 40% has 153 and
                // turns white.
                line[x] = qGray(line[x]) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            }
        }
        // Kept after the edges were made black or white, since MakePicture relies on finding just
        // these two values.
        g_masks[{id, scale}] = image;
        Save(image, QString::number(id), scale);
    }
}

// A picture seen through mask maskId; outside the opening it is black, or outside.
void MakePicture(int id, int maskId, const Drawer& draw, const QColor& outside = kBlack) {
    // The mask must have been made before: at() throws for an id not yet known.
    const QSize size = g_sizes.at(maskId);
    g_sizes[id] = size;
    for (int scale : {1, 2}) {
        QImage image = Blank(size, scale, kBlack);
        {
            // The painter has a block of its own so that it is finished before the pixels are
            // changed directly below.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(scale, scale);
            draw(p);
        }
        const QImage& mask = g_masks.at({maskId, scale});
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // A mask pixel is either black or white, so one channel tells them apart. This
                // also trims whatever the drawer painted beyond the opening, so drawers may fill
                // the whole rectangle.
                if (qRed(m[x]) != 0) {
                    line[x] = outside.rgb();
                }
            }
        }
        Save(image, QString::number(id), scale);
    }
}

// ---- tool-bar discs, 27 x 20 ----

const QPointF kDiscCentre(13.5, 10.0);
// Around the centre this spans 4.1 to 22.9 across and 0.6 to 19.4 down, which leaves a margin on
// all sides of the 27 x 20 picture.
constexpr double kDiscRadius = 9.4;

void DiscMask(QPainter& p) {
    p.drawEllipse(kDiscCentre, kDiscRadius, kDiscRadius);
}

enum class DiscLook { Up, Down, Hot };

// The disc and its rim; the symbol is drawn on top by the caller.
void Disc(QPainter& p, DiscLook look, const QColor& face) {
    const double r = kDiscRadius;
    if (look == DiscLook::Up) {
        p.setPen(Qt::NoPen);
        // The smaller face painted over the grey disc leaves a rim 1.3 wide.
        p.setBrush(kLightGrey);
        p.drawEllipse(kDiscCentre, r, r);
        p.setBrush(face);
        p.drawEllipse(kDiscCentre, r - 1.3, r - 1.3);
        return;
    }
    // A two-tone rim: light from the top left when raised, dark there when sunk.
    const QColor topLeft = look == DiscLook::Hot ? kPaleOlive : kDarkOlive;
    const QColor bottomRight = look == DiscLook::Hot ? kDarkOlive : kPaleOlive;
    const QRectF box(kDiscCentre.x() - r, kDiscCentre.y() - r, 2 * r, 2 * r);
    p.setPen(Qt::NoPen);
    // Painted in layers: the whole disc in the lower colour, half of it over that in the upper
    // colour, then the face, which leaves 1.5 of both showing as the rim.
    p.setBrush(bottomRight);
    p.drawEllipse(box);
    p.setBrush(topLeft);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. From 45
    // through 180 degrees the pie ends at 225, which is the top left half.
    p.drawPie(box, 45 * 16, 180 * 16);
    p.setBrush(face);
    p.drawEllipse(kDiscCentre, r - 1.5, r - 1.5);
}

void SymbolId(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // i
    p.drawRect(QRectF(8.5, 8.0, 2.0, 7.0));
    p.drawRect(QRectF(8.5, 5.0, 2.0, 2.0));
    // d
    QPainterPath bowl;
    bowl.addEllipse(QPointF(15.3, 12.0), 3.2, 3.2);
    bowl.addEllipse(QPointF(15.3, 12.0), 1.5, 1.5);
    // With odd-even filling the inner circle is a hole in the outer one, so the bowl is a ring 1.7
    // thick. The stem drawn next overlaps its right side.
    bowl.setFillRule(Qt::OddEvenFill);
    p.drawPath(bowl);
    p.drawRect(QRectF(17.0, 5.0, 2.0, 10.0));
}

void SymbolPlus(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Both bars are centred on the disc's centre: 12.5 to 14.5 and 8 to 19 both have 13.5 as their
    // middle, 4.5 to 15.5 and 9 to 11 have 10.
    p.drawRect(QRectF(12.5, 4.5, 2.0, 11.0));
    p.drawRect(QRectF(8.0, 9.0, 11.0, 2.0));
}

void SymbolClock(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kDiscCentre, 5.4, 5.4);
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
    // y grows downwards, so -3.8 points up. The second hand drawn is shorter, about 3.0 long, to
    // the lower right.
    p.drawLine(kDiscCentre, kDiscCentre + QPointF(0, -3.8));
    p.drawLine(kDiscCentre, kDiscCentre + QPointF(2.8, 1.2));
}

void SymbolUpArrow(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPolygonF head;
    head << QPointF(13.5, 3.8) << QPointF(18.8, 9.5) << QPointF(8.2, 9.5);
    p.drawPolygon(head);
    // The shaft starts at 9.0, half a unit inside the head, which ends at 9.5, so that smoothing
    // leaves no seam between them.
    p.drawRect(QRectF(12.3, 9.0, 2.4, 7.0));
}

void SymbolQuestion(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(10.4, 7.6);
    // Starts at the left and runs 250 degrees clockwise, over the top and down the right side, to
    // just right of the bottom. The curve after it bends into the short stem, and the dot is a
    // separate square below.
    hook.arcTo(QRectF(10.4, 4.4, 6.2, 6.0), 180, -250);
    hook.quadTo(13.5, 10.8, 13.5, 12.6);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(12.5, 14.0, 2.0, 2.0));
}

void SymbolCross(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(9.5, 6.0), QPointF(17.5, 14.0));
    p.drawLine(QPointF(17.5, 6.0), QPointF(9.5, 14.0));
}

// A disc of two colours in small checks, clipped to the disc.
void CheckedDisc(QPainter& p, double radius, const QColor& a, const QColor& b, double cell) {
    // Saved and restored around the drawing so that the clip does not stay on the painter for what
    // the caller draws next.
    p.save();
    QPainterPath clip;
    clip.addEllipse(kDiscCentre, radius, radius);
    p.setClipPath(clip);
    for (double y = 0; y < 20; y += cell) {
        for (double x = 0; x < 27; x += cell) {
            // Column and row number added: an odd sum gets colour a, an even one b. With a cell of
            // 1, x = 3 and y = 2 give 5, so a.
            const bool odd = (static_cast<int>(x / cell) + static_cast<int>(y / cell)) % 2 != 0;
            p.fillRect(QRectF(x, y, cell, cell), odd ? a : b);
        }
    }
    p.restore();
}

// Makes the three looks of one button: base is up, base + 2 is down and base + 4 is hot, so base
// 100 gives 100, 102 and 104. All use mask 101, which has to exist first, and differ only in disc
// and symbol colour.
void MakeToolButton(int base, const std::function<void(QPainter&, const QColor&)>& symbol) {
    MakePicture(base, 101, [&](QPainter& p) {
        Disc(p, DiscLook::Up, kBlack);
        symbol(p, kGrey);
    });
    MakePicture(base + 2, 101, [&](QPainter& p) {
        Disc(p, DiscLook::Down, kOlive);
        symbol(p, kYellow);
    });
    MakePicture(base + 4, 101, [&](QPainter& p) {
        Disc(p, DiscLook::Hot, kOlive);
        symbol(p, kYellow);
    });
}

// ---- roll-up and roll-down triangles ----

QPolygonF UpTriangle() {
    QPolygonF t;
    t << QPointF(7.5, 1.0) << QPointF(14.0, 10.0) << QPointF(1.0, 10.0);
    return t;
}

QPolygonF DownTriangle() {
    QPolygonF t;
    t << QPointF(1.0, 0.5) << QPointF(14.0, 0.5) << QPointF(7.5, 9.0);
    return t;
}

void Checks(QPainter& p, QSizeF size, const QColor& a, const QColor& b, double cell) {
    // Cells are measured in normal-size pixels. A cell of 1 is a single pixel at normal size and a
    // block of 2 x 2 at double size, so the pattern keeps its look.
    for (double y = 0; y < size.height(); y += cell) {
        for (double x = 0; x < size.width(); x += cell) {
            const bool odd = (static_cast<int>(x / cell) + static_cast<int>(y / cell)) % 2 != 0;
            p.fillRect(QRectF(x, y, cell, cell), odd ? a : b);
        }
    }
}

void MakeTriangleButton(int base, const QPolygonF& shape, QSize size) {
    // The shape is needed for the mask alone. The pictures fill their whole rectangle and are cut
    // to the triangle by it, so the mask at base + 1 has to come before the pictures at base, base
    // + 2 and base + 4.
    MakeMask(base + 1, size, [&](QPainter& p) { p.drawPolygon(shape); });
    MakePicture(base, base + 1, [&](QPainter& p) { p.fillRect(QRectF(QPointF(), size), kGrey); });
    MakePicture(base + 2, base + 1, [&](QPainter& p) { Checks(p, size, kRed, kDarkRed, 1.0); });
    MakePicture(base + 4, base + 1, [&](QPainter& p) { Checks(p, size, kRed, kLightGrey, 1.0); });
}

// ---- 8 x 8 window buttons on the banner ----

void CrossShape(QPainter& p) {
    p.setPen(QPen(kBlack, 1.6, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(1.5, 1.5), QPointF(6.5, 6.5));
    p.drawLine(QPointF(6.5, 1.5), QPointF(1.5, 6.5));
}

void BarShape(QPainter& p) {
    // The bar covers rows 5.5 to 7.5, which fall on whole pixels at double size (11 to 15) but not
    // at normal size; there the grid puts it in rows 5 and 6.
    p.drawRect(QRectF(1.0, 5.5, 6.0, 2.0));
}

void FaceShape(QPainter& p, const QColor& ring, const QColor& features) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 1.1));
    p.drawEllipse(QPointF(4.0, 4.0), 3.4, 3.4);
    p.setPen(Qt::NoPen);
    p.setBrush(features);
    p.drawEllipse(QPointF(2.8, 3.0), 0.7, 0.7);
    p.drawEllipse(QPointF(5.2, 3.0), 0.7, 0.7);
    p.setPen(QPen(features, 0.9));
    p.setBrush(Qt::NoBrush);
    // From 200 degrees through 140 to 340, passing the lowest point at 270, which makes the mouth
    // a smile.
    p.drawArc(QRectF(2.1, 2.6, 3.8, 3.2), 200 * 16, 140 * 16);
}

// Two-tone fill: white in the upper half, light grey below, for the "up" look.
void WhiteAndGrey(QPainter& p) {
    // The split at 6 is chosen for the bar: in the normal-size grid its upper row, 5, comes out
    // white and its lower row, 6, grey.
    p.fillRect(QRectF(0, 0, 8, 6), kWhite);
    p.fillRect(QRectF(0, 6, 8, 2), kLightGrey);
}

void MakeWindowButtons() {
    const QSize size(8, 8);
    // 1230: small cross.
    MakeMask(231, size, [](QPainter& p) { CrossShape(p); },
             {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##",
              "........"});
    MakePicture(230, 231, [](QPainter& p) { p.fillRect(QRectF(0, 0, 8, 8), kLightGrey); });
    MakePicture(232, 231, [](QPainter& p) { p.fillRect(QRectF(0, 0, 8, 8), kRed); });
    // The drawer paints nothing, so the cross stays black from the blank image, and the square
    // around it is filled red.
    MakePicture(
        234, 231, [](QPainter&) {}, kRed);
    // 1220: short bar at the bottom.
    MakeMask(221, size, [](QPainter& p) { BarShape(p); },
             {"........", "........", "........", "........", "........", ".######.", ".######.",
              "........"});
    MakePicture(220, 221, [](QPainter& p) { WhiteAndGrey(p); });
    MakePicture(222, 221, [](QPainter& p) { p.fillRect(QRectF(0, 0, 8, 8), kRed); });
    // Here the opening is yellow and the rest of the square red, so the bar stands on a coloured
    // button.
    MakePicture(
        224, 221, [](QPainter& p) { p.fillRect(QRectF(0, 0, 8, 8), kYellow); }, kRed);
    // 1250: smiling face.
    MakeMask(251, size, [](QPainter& p) { FaceShape(p, kBlack, kBlack); },
             {"..####..", ".#....#.", "#.#..#.#", "#......#", "#.#..#.#", "#..##..#", ".#....#.",
              "..####.."});
    const auto faceUp = [](QPainter& p) {
        // The order matters: the grey is painted over the lower three rows of the white.
        p.fillRect(QRectF(0, 0, 8, 8), kWhite);
        p.fillRect(QRectF(0, 5, 8, 3), kLightGrey);
    };
    MakePicture(250, 251, faceUp);
    MakePicture(252, 251, faceUp, kDarkRed);
    MakePicture(
        254, 251, [](QPainter&) {}, kRed);
}

// ---- status dots, arrow and activity light ----

void MakeDots() {
    // Three dots share mask 7, the arrow has mask 9 and the two states of the light share mask 3.
    // Each mask is made just before the pictures that use it.
    const QSize size(11, 11);
    MakeMask(7, size, [](QPainter& p) { p.drawEllipse(QPointF(5.5, 5.5), 4.4, 4.4); });
    const auto dot = [](const QColor& colour, const QColor& shine) {
        // The colours are copied into the returned drawer, which is run later, after the call to
        // dot has ended.
        return [colour, shine](QPainter& p) {
            // The gradient's centre lies up and to the left of the dot's middle, like a highlight.
            // It goes from shine to the plain colour at half the radius, then to a darker shade:
            // darker(130) divides the brightness by 1.3, so 255 becomes about 196.
            QRadialGradient g(QPointF(4.2, 4.0), 5.5);
            g.setColorAt(0.0, shine);
            g.setColorAt(0.5, colour);
            g.setColorAt(1.0, colour.darker(130));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QPointF(5.5, 5.5), 4.6, 4.6);
        };
    };
    MakePicture(4, 7, dot(kRed, QColor(255, 150, 150)));
    MakePicture(5, 7, dot(QColor(0, 0, 255), QColor(130, 150, 255)));
    // Darkening black changes nothing, so the grey shine alone makes this dot look round.
    MakePicture(6, 7, dot(QColor(0, 0, 0), QColor(90, 90, 90)));
    QPolygonF arrow;
    arrow << QPointF(0.5, 3.5) << QPointF(5.0, 3.5) << QPointF(5.0, 0.5) << QPointF(10.5, 5.5)
          << QPointF(5.0, 10.5) << QPointF(5.0, 7.5) << QPointF(0.5, 7.5);
    MakeMask(9, size, [arrow](QPainter& p) { p.drawPolygon(arrow); });
    MakePicture(8, 9, [](QPainter& p) { p.fillRect(QRectF(0, 0, 11, 11), kRed); });

    const QSize light(12, 12);
    MakeMask(3, light, [](QPainter& p) { p.drawEllipse(QPointF(6.0, 6.0), 4.6, 4.6); });
    MakePicture(1, 3, dot(QColor(0, 90, 0), QColor(0, 130, 0)));
    MakePicture(2, 3, dot(QColor(0, 230, 0), QColor(200, 255, 200)));
}

// ---- window icon 4 ----

void MakeIcon() {
    // WriteQrc repeats this list of sizes; a size added or removed here must be changed there too.
    for (int px : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(px, px, QImage::Format_ARGB32);
        // Unlike the bitmaps, the icon carries its own transparency, so the corners outside the
        // rounded square stay clear without a mask.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The whole icon is drawn in a 32 x 32 space: the scale is 0.5 for 16 pixels and 8 for
        // 256.
        p.scale(px / 32.0, px / 32.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(16, 96, 128));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setBrush(QColor(20, 120, 160));
        p.drawRoundedRect(QRectF(1, 1, 30, 8), 4, 4);
        // A clock face with a red arrow homing in on the last seconds.
        p.setBrush(kBlack);
        p.setPen(QPen(kLightGrey, 1.6));
        p.drawEllipse(QPointF(16, 18), 10.5, 10.5);
        p.setPen(QPen(kYellow, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 18), QPointF(16, 10.5));
        p.drawLine(QPointF(16, 18), QPointF(21, 21));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        QPolygonF arrow;
        arrow << QPointF(20, 8) << QPointF(29, 6) << QPointF(26, 14);
        p.drawPolygon(arrow);
        // The painter is still in scope here, so it has to be ended by hand before the image is
        // saved.
        p.end();
        const QString file = g_outDir + QStringLiteral("/icon4_%1.png").arg(px);
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            std::exit(1);
        }
    }
}

void WriteQrc(const QString& qrcPath) {
    QFile qrc(qrcPath);
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrcPath));
        std::exit(1);
    }
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n";
    // Lists what the run has made so far, so it has to come after the last mask and picture. The
    // paths are relative to the folder of the .qrc file, and with the prefix "/" a bitmap is
    // reached as ":/bitmaps/100.png".
    for (const auto& [id, size] : g_sizes) {
        (void)size;
        out << "    <file>bitmaps/" << id << ".png</file>\n";
        out << "    <file>bitmaps/" << id << "@2x.png</file>\n";
    }
    for (int px : {16, 24, 32, 48, 64, 128, 256}) {
        out << "    <file>icon/icon4_" << px << ".png</file>\n";
    }
    out << "  </qresource>\n</RCC>\n";
}

} // namespace

int main(int argc, char** argv) {
    // Created before the arguments are counted, because Qt takes its own options, such as
    // -platform, out of argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork RESOURCES_DIR\n");
        // Wrong usage gives 2, a file that cannot be written gives 1.
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + QStringLiteral("/bitmaps"));
    QDir().mkpath(root + QStringLiteral("/icon"));

    g_outDir = root + QStringLiteral("/bitmaps");
    // First of all, since each of the tool buttons below is cut out by mask 101.
    MakeMask(101, QSize(27, 20), DiscMask);
    MakeToolButton(100, SymbolId);
    MakeToolButton(120, SymbolPlus);
    MakeToolButton(140, SymbolClock);
    MakeToolButton(130, SymbolUpArrow);
    MakeToolButton(190, SymbolQuestion);
    MakeToolButton(170, SymbolCross);
    // The stop button is the disc itself.
    MakePicture(180, 101, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kLightGrey);
        p.drawEllipse(kDiscCentre, kDiscRadius, kDiscRadius);
        p.setBrush(kDarkRed);
        p.drawEllipse(kDiscCentre, kDiscRadius - 1.3, kDiscRadius - 1.3);
    });
    MakePicture(182, 101, [](QPainter& p) {
        Disc(p, DiscLook::Down, kOlive);
        // The checks have the radius of the face Disc has just painted, so they cover it and leave
        // the two-tone rim visible.
        CheckedDisc(p, kDiscRadius - 1.5, kYellow, kOlive, 1.0);
    });
    MakePicture(184, 101, [](QPainter& p) { Disc(p, DiscLook::Hot, kOlive); });
    MakeTriangleButton(200, UpTriangle(), QSize(15, 11));
    MakeTriangleButton(210, DownTriangle(), QSize(15, 10));
    MakeWindowButtons();
    MakeDots();

    g_outDir = root + QStringLiteral("/icon");
    MakeIcon();
    // Last, when g_sizes holds all the ids.
    WriteQrc(root + QStringLiteral("/resources.qrc"));
    std::printf("artwork written to %s\n", argv[1]);
    return 0;
}

#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

class QPainter;
class QPoint;

// The compiled-in bitmaps, by resource id. Each exists at normal and double size; the
// double one is used on high-density screens.
namespace BitmapResources {

// The bitmap for a device pixel ratio (its own ratio set), or a null image for an
// unknown id.
QImage Load(int id, qreal devicePixelRatio);

// The scale of the art drawn at a device pixel ratio: 1, or 2 above 1.
int ArtScale(qreal devicePixelRatio);

// The picture drawn through its mask onto a solid background, the way the bitmaps are
// made to be drawn: the mask ANDed onto the background (black lets the picture through,
// white keeps the background), then the picture ORed on top. Composed at the art's own
// scale for the ratio: `size` logical pixels, ArtScale(devicePixelRatio) pixels each.
QImage ComposeMasked(const QColor& background, QSize size, qreal devicePixelRatio, int imageId,
                     int maskId);

// Draws ComposeMasked's result with its top-left corner at `at`, at the painter's device's
// pixel ratio: once, smoothly scaled where that ratio is not the art's own.
void DrawMasked(QPainter& painter, const QPoint& at, const QColor& background, QSize size,
                int imageId, int maskId);

// The window icon (icon 4), at every size it is drawn in.
QIcon WindowIcon();

} // namespace BitmapResources

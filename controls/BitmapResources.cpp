#include "BitmapResources.h"

#include "ResourceInit.h"

#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>

namespace BitmapResources {

int ArtScale(qreal devicePixelRatio) {
    return devicePixelRatio > 1.0 ? 2 : 1;
}

QImage Load(int id, qreal devicePixelRatio) {
    InitLotsentryResources();
    const int scale = ArtScale(devicePixelRatio);
    // Decoded once; QImage shares the pixels, so handing out copies is cheap.
    static QHash<int, QImage> cache;
    const int key = id * 4 + scale;
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const QString name = scale == 2 ? QStringLiteral(":/bitmaps/%1@2x.png").arg(id)
                                    : QStringLiteral(":/bitmaps/%1.png").arg(id);
    QImage image(name);
    if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
    }
    cache.insert(key, image);
    return image;
}

QImage ComposeMasked(const QColor& background, QSize size, qreal devicePixelRatio, int imageId,
                     int maskId) {
    // The raster operations work pixel for pixel, so picture and mask meet at the art's
    // own scale; any other scale comes after, in one smooth step.
    const int scale = ArtScale(devicePixelRatio);
    QImage canvas(size * scale, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(background.rgb());
    const QImage mask = Load(maskId, scale);
    const QImage picture = Load(imageId, scale);
    QPainter painter(&canvas);
    const QRect target(QPoint(0, 0), size);
    if (!mask.isNull()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(target, mask);
    }
    if (!picture.isNull()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        painter.drawImage(target, picture);
    }
    painter.end();
    return canvas;
}

void DrawMasked(QPainter& painter, const QPoint& at, const QColor& background, QSize size,
                int imageId, int maskId) {
    // The engine's device is the real target, also when a widget is rendered into an image.
    const QPaintDevice* device =
        painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : painter.device();
    const qreal ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
    const QImage composed = ComposeMasked(background, size, ratio, imageId, maskId);
    // At 1.25, 1.5 or 1.75 the art does not map pixel for pixel: scaled smoothly, thin
    // rings stay whole instead of losing every third or fourth line.
    const bool exact = qFuzzyCompare(ratio, static_cast<qreal>(ArtScale(ratio)));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    painter.drawImage(QRect(at, size), composed);
    painter.restore();
}

QIcon WindowIcon() {
    InitLotsentryResources();
    QIcon icon;
    for (int pixels : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icon/icon4_%1.png").arg(pixels), QSize(pixels, pixels));
    }
    return icon;
}

} // namespace BitmapResources

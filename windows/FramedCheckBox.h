#pragma once

#include <QCheckBox>

// A check box drawn as a plain 12 x 12 square: a one-pixel frame on all four sides, the
// inside in the base colour and a tick when checked. The style's own indicator is
// larger than the box and takes its outline from the window colour, so on a dark
// scheme it showed no frame at all.
class FramedCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit FramedCheckBox(QWidget* parent);
    Q_DISABLE_COPY_MOVE(FramedCheckBox)

    // Half-way between the base and the text colour: it stands out from the inside and
    // from the tick in any palette.
    QColor FrameColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

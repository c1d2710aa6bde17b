#pragma once

#include <QLabel>

// A static text of several lines at a fixed pitch, so that controls placed on top of
// it (the details window's links and count-down) stand on the lines they belong to,
// whatever the font's own line spacing. Plain text only.
class LineColumn final : public QLabel {
    Q_OBJECT
public:
    LineColumn(QWidget* parent, int pitch, Qt::Alignment alignment);
    Q_DISABLE_COPY_MOVE(LineColumn)

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pitch;
    Qt::Alignment m_alignment;
};

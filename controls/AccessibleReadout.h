#pragma once

#include <QLabel>

// A text the window paints itself (the status line, the clock), given to assistive tools:
// an invisible label over the painted place, with a fixed name and the current text. It
// draws nothing and lets the mouse through, so the window keeps its look and its drag.
class AccessibleReadout final : public QLabel {
    Q_OBJECT
public:
    AccessibleReadout(QWidget* parent, const QString& name, const QRect& place);

    // The text as painted; blanks alone read as nothing.
    void SetReading(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

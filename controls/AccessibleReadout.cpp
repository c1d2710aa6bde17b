/*
 * Keeps a label's text and accessible description in step while drawing nothing.
 */
#include "AccessibleReadout.h"

AccessibleReadout::AccessibleReadout(QWidget* parent, const QString& name, const QRect& place)
    : QLabel(parent) {
    setAccessibleName(name);
    setGeometry(place);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void AccessibleReadout::SetReading(const QString& text) {
    const QString reading = text.trimmed();
    // Compared after trimming, so a change in outer blanks alone updates nothing.
    if (reading == this->text()) {
        return;
    }
    setText(reading);
    // The name stays the role; the description carries what is shown now.
    setAccessibleDescription(reading);
}

// Left empty so that QLabel doesn't draw the text.
void AccessibleReadout::paintEvent(QPaintEvent*) {}

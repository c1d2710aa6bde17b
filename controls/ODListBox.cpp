/*
 * Draws the auction rows and turns mouse and keyboard input into commands for the top-level
 * window. A row is stored as one coded string, which RowText::Split takes apart again whenever it
 * is painted, compared or searched, so the string is the only source for the columns, the icon and
 * the item number. The outcome is kept beside it under a role of its own and goes into the tooltip
 * and the spoken text. Popup choices, Enter and Delete end in PostCommand, so the window acts on
 * them later from its event loop. SetRowText and dataChanged work as a pair through
 * m_timeLeftOnlyRow to keep the repaint of a count-down to one cell.
 */
#include "ODListBox.h"

#include "BitmapResources.h"
#include "CommandPost.h"
#include "ProgramIds.h"
#include "RowDelegate.h"
#include "RowMarks.h"
#include "RowSpeech.h"
#include "RowText.h"
#include "Termination.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>
#include <memory>

namespace {

// One popup line: its Latin-1 label, the id the menu and the Delete key use, and the command
// posted for it. A command must not be 0, since CommandForPopupId returns 0 for an unknown id.
struct PopupEntry {
    const char* text;
    int popupId;
    int command;
};

// Menu order; 110 and 111 are crossed on purpose: snipes are 611, auctions 610.
constexpr PopupEntry kPopup[] = {
    {"Details...", 101, Command::ShowDetails},
    {"Update this auction", 103, Command::UpdateAuction},
    {"Paste auction from clipboard", 105, Command::PasteAuction},
    {"Open Browser to this auction", 106, Command::OpenItemPage},
    {"Bid / set up snipe", 108, Command::OpenBidDialog},
    {"Cancel Snipe", 109, Command::CancelSnipe},
    {"Delete this auction", 102, Command::DeleteAuction},
    {"Delete all Items", 107, Command::DeleteAllAuctions},
    {"View completed snipes", 110, Command::ViewSnipes},
    {"View completed auctions", 111, Command::ViewEndedAuctions},
    {"Snipe group...", 112, Command::SnipeGroup},
};

// Pixel offsets from the row's left edge; the width is right - left, so {16, 72} is a box 56
// pixels wide.
struct Column {
    int left;
    int right;
};
// In the order of the columns array in DrawRow: item number, price, time left, title. The 5 pixels
// between neighbours (72 to 77, 147 to 152) keep clipped texts apart.
constexpr Column kColumns[4] = {{16, 72}, {77, 147}, {152, 244}, {249, 499}};
// The group digit's box: over the 11-pixel icon at x 2, up to the item number.
constexpr int kGroupMarkLeft = 2;
// Index into kColumns; it must move with the time left if the columns are reordered, or a
// count-down repaints the wrong cell.
constexpr int kTimeLeftColumn = 2;

// Everything that is drawn but the time left: the icon, colours and the other columns.
bool SameButTimeLeft(const RowText& a, const RowText& b) {
    // These are the fields DrawRow uses besides TimeLeft. A further field that gets drawn must be
    // compared here too, or a change to it together with the time would leave the old drawing on
    // screen outside the time-left cell.
    return a.ItemNumber == b.ItemNumber && a.Price == b.Price && a.Title == b.Title &&
           a.Involvement == b.Involvement && a.Snipe == b.Snipe && a.LastHour == b.LastHour &&
           a.Group == b.Group;
}

// Must stay the id of the delete entry in kPopup, because the Delete key looks its command up
// there.
constexpr int kDeletePopupId = 102;

const QColor kLastHourText(255, 0, 0);
const QColor kHighBidderPrice(0, 0, 255);

// The colour of each status picture, for telling whether it shows on a background.
QColor MarkColor(int image) {
    // The cases follow the image numbers DrawRow chooses; 6 falls to the default, black. New art
    // in another colour needs its case here, or the contrast test judges the wrong colour.
    switch (image) {
    case 4:
    case 8:
        return {255, 0, 0};
    case 5:
        return {0, 0, 255};
    default:
        return {0, 0, 0};
    }
}

// Relative luminance by the sRGB formula, from 0 for black to 1 for white: each channel is made
// linear first, then weighted, with green counting most.
double Luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Below this contrast ratio a mark is lost in its background: the black dot on the black
// scheme's list, or on a dark system theme's.
constexpr double kLeastMarkContrast = 2.0;

// The contrast ratio, lighter over darker, so the order of the two colours does not matter. The
// added 0.05 also keeps the divisor above zero. Black on black gives 0.05 / 0.05 = 1 and is lost;
// black on white gives 1.05 / 0.05 = 21; blue on black gives about 2.4 and just passes.
bool MarkShowsOn(const QColor& mark, const QColor& background) {
    const double a = Luminance(mark) + 0.05;
    const double b = Luminance(background) + 0.05;
    return std::max(a, b) / std::min(a, b) >= kLeastMarkContrast;
}

} // namespace

// Takes the selected background before the unselected text, while SetColors takes both unselected
// colours first; the arguments are all QColor, so the compiler cannot catch a mix-up.
ODListBox::ODListBox(QWidget* parent, int id, int x, int y, int width, int height,
                     const QColor& itemBkgnd, const QColor& selBkgnd, const QColor& itemText,
                     const QColor& selText)
    : QListWidget(parent), m_id(id), m_selBkgnd(selBkgnd), m_itemText(itemText),
      m_itemBkgnd(itemBkgnd), m_selText(selText) {
    setGeometry(x, y, width, height);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows stay at the index the caller gives; sorting would move them away from it.
    setSortingEnabled(false);
    setUniformItemSizes(true);
    // TopIndex relies on this: the scroll bar then counts rows, not pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new RowDelegate(this));
    viewport()->setAutoFillBackground(true);
    SetColors(itemBkgnd, itemText, selBkgnd, selText);
}

void ODListBox::SetColors(const QColor& background, const QColor& text, const QColor& selBackground,
                          const QColor& selText) {
    m_itemBkgnd = background;
    m_itemText = text;
    m_selBkgnd = selBackground;
    m_selText = selText;
    // The erase step fills with the unselected background, so the empty part below the
    // last row follows at once.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    viewport()->update();
}

// Puts a new row in at the index; a null text makes an empty row. The list owns the item from the
// insertion on, until DeleteRow takes it out.
void ODListBox::InsertRow(int index, const char* text) {
    auto* row = new QListWidgetItem(QString::fromLatin1(text != nullptr ? text : ""));
    // The row text carries tabs and code characters; assistive tools read the columns.
    row->setData(Qt::AccessibleTextRole, SpokenRowText(row->text()));
    insertItem(index, row);
}

namespace {
// Holds the outcome apart from the row text, so that replacing the text leaves it in place.
constexpr int OutcomeRole = Qt::UserRole + 1;

QString SpokenWithOutcome(const QListWidgetItem& row) {
    const QString reason = row.data(OutcomeRole).toString();
    const QString spoken = SpokenRowText(row.text());
    return reason.isEmpty() ? spoken : spoken + QStringLiteral(", ") + reason;
}
} // namespace

void ODListBox::SetRowOutcome(int index, const QString& reason) {
    QListWidgetItem* row = item(index);
    // An unchanged reason stops here, which spares the view a needless change notice.
    if (row == nullptr || row->data(OutcomeRole).toString() == reason) {
        return;
    }
    // Must come before the accessible text is set, because SpokenWithOutcome reads the reason back
    // from this role.
    row->setData(OutcomeRole, reason);
    row->setData(Qt::ToolTipRole, reason.isEmpty() ? QVariant() : QVariant(reason));
    row->setData(Qt::AccessibleTextRole, SpokenWithOutcome(*row));
}

void ODListBox::DeleteRow(int index) {
    // The view would hand the selection of a removed row to its neighbour.
    const int selected = SelectedIndex();
    // Remembered by item number because indexes shift: with rows A, B, C and B selected, deleting
    // row 0 moves B from 1 to 0, and the search below finds it there. If the selected row itself
    // goes, the number is empty and the selection is cleared.
    const QString keep = selected != index ? SelectedItemNumber() : QString();
    // takeItem hands ownership back, so the item must be deleted here; for an index without a row
    // it returns null, and the delete does nothing.
    delete takeItem(index);
    if (selected >= 0) {
        SelectItemNumber(keep);
    }
}

// Compares the old and new text field by field to decide how much has to be repainted. An index
// without a row, or the same text again, changes nothing.
void ODListBox::SetRowText(int index, const char* text) {
    QListWidgetItem* row = item(index);
    if (row == nullptr) {
        return;
    }
    const QString next = QString::fromLatin1(text != nullptr ? text : "");
    const QString previous = row->text();
    if (next == previous) {
        return;
    }
    m_timeLeftOnlyRow =
        SameButTimeLeft(RowText::Split(previous), RowText::Split(next)) ? index : -1;
    // Calls dataChanged before it returns, so the mark set above is in force for this one change
    // and is cleared right after. Left set, it would make later changes to the row repaint only
    // the time.
    row->setText(next);
    m_timeLeftOnlyRow = -1;
    if (!row->data(OutcomeRole).toString().isEmpty()) {
        row->setData(Qt::AccessibleTextRole, SpokenWithOutcome(*row));
    }
}

void ODListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles) {
    // The view would repaint the whole row; a count-down needs its one cell. Assistive
    // technology hears of every change the usual way.
    if (m_timeLeftOnlyRow >= 0 && topLeft == bottomRight && topLeft.row() == m_timeLeftOnlyRow &&
        !QAccessible::isActive()) {
        viewport()->update(TimeLeftCell(m_timeLeftOnlyRow));
        return;
    }
    QListWidget::dataChanged(topLeft, bottomRight, roles);
}

// Builds the tooltip from the row as it stands when the mouse rests on it. Tooltip events end
// here; other events go to the base class.
bool ODListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* row = itemAt(help->pos());
        if (row == nullptr) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The marks in words, then what became of the row's snipe or bid, when told.
        QString text = RowMarksText(row->text());
        const QString outcome = row->data(OutcomeRole).toString();
        if (!outcome.isEmpty()) {
            text += QLatin1Char('\n') + outcome;
        }
        // With the row's rectangle given, Qt hides the tip once the mouse leaves that row.
        QToolTip::showText(help->globalPos(), text, viewport(), visualItemRect(row));
        return true;
    }
    return QListWidget::viewportEvent(event);
}

QRect ODListBox::TimeLeftCell(int row) const {
    const QRect rect = visualItemRect(item(row));
    const Column& column = kColumns[kTimeLeftColumn];
    // The same box DrawRow clips the time to: from 152 to 244, so 92 pixels wide and as high as
    // the row.
    return {rect.left() + column.left, rect.top(), column.right - column.left, rect.height()};
}

QString ODListBox::RowTextAt(int index) const {
    const QListWidgetItem* row = item(index);
    // An index outside the list has no item and gives an empty string, so callers need no range
    // check.
    return row != nullptr ? row->text() : QString();
}

// Asks the selection, not the current row: a row can be current, and carry the focus mark, while
// nothing is selected.
int ODListBox::SelectedIndex() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// A negative index or one past the end clears both the selection and the current row, so index 5
// in a list of 5 rows leaves nothing selected.
void ODListBox::SetSelectedIndex(int index) {
    if (index >= 0 && index < count()) {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
}

QString ODListBox::SelectedItemNumber() const {
    const int row = SelectedIndex();
    return row >= 0 ? RowText::Split(RowTextAt(row)).ItemNumber : QString();
}

void ODListBox::SelectItemNumber(const QString& itemNumber) {
    // Splits one row after another until the number matches; the first match wins if two rows show
    // the same one. An empty number is never searched for, so it cannot select a row whose text
    // has no number.
    for (int row = 0; !itemNumber.isEmpty() && row < count(); ++row) {
        if (RowText::Split(RowTextAt(row)).ItemNumber == itemNumber) {
            SetSelectedIndex(row);
            return;
        }
    }
    SetSelectedIndex(-1);
}

int ODListBox::TopIndex() const {
    return count() == 0 ? 0 : verticalScrollBar()->value();
}

int ODListBox::RowHeight() const {
    // At least 1, because mousePressEvent divides by it.
    return std::max(1, QFontMetrics(font()).height());
}

// Paints one row from its text in layers: background, icon, ring where needed, group digit, then
// the columns. The order matters, since the icon is an opaque square and the digit has to lie over
// it.
void ODListBox::DrawRow(QPainter& painter, int row, const QRect& rect, bool selected) const {
    const RowText text = RowText::Split(RowTextAt(row));

    int image = 6;
    if (text.Involvement == UserRole::Seller) {
        image = 4;
    } else if (HasBid(text.Involvement)) {
        image = 5;
    }
    // Comes last, so a snipe replaces the seller's and the bidder's mark.
    if (text.Snipe) {
        image = 8;
    }
    // Image 8 has a mask of its own; the three dots 4, 5 and 6 share mask 7.
    const int mask = image == 8 ? 9 : 7;

    QColor textColor = m_itemText;
    QColor background = m_itemBkgnd;
    if (selected) {
        // One pixel smaller on each side, so the row's outer edge is left as it was before this
        // call.
        painter.fillRect(rect.adjusted(1, 1, -1, -1), m_selBkgnd);
        textColor = m_selText;
        background = m_selBkgnd;
    } else {
        painter.fillRect(rect, m_itemBkgnd);
    }

    const QPoint iconAt = rect.topLeft() + QPoint(2, 1);
    // Needs the colour just filled in: the icon is composed onto it as a solid 11 by 11 picture,
    // and another colour would show as a square around the mark.
    BitmapResources::DrawMasked(painter, iconAt, background, QSize(11, 11), image, mask);
    if (image != 8 && !MarkShowsOn(MarkColor(image), background)) {
        // A dot as dark as the list: ringed in the row's text colour, so that it shows.
        // Crisp, one pixel round the 11-pixel box's edge: a blurred ring is as dark again.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(textColor, 0));
        painter.setBrush(Qt::NoBrush);
        // Qt's one-pixel outline reaches one pixel past the rectangle's width and height, so 10 by
        // 10 here covers the 11 by 11 icon.
        painter.drawEllipse(QRect(iconAt, QSize(10, 10)));
        painter.restore();
    }

    // Set after the ring is drawn, so the ring keeps the normal text colour. From here on red
    // replaces the selected text colour too, for the digit and the columns.
    if (text.LastHour) {
        textColor = kLastHourText;
    }
    painter.save();
    if (text.Group > 0) {
        // The group's digit small at the icon's lower right, before the item number, so
        // that a group's rows show at a glance.
        QFont digit = font();
        // Five pixels less than the row, but never under 6: a row of 14 gives a digit of 9, a row
        // of 10 gives 6.
        digit.setPixelSize(std::max(6, RowHeight() - 5));
        digit.setBold(true);
        painter.setFont(digit);
        painter.setPen(textColor);
        const QRect box(rect.left() + kGroupMarkLeft, rect.top(), kColumns[0].left - kGroupMarkLeft,
                        rect.height());
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                         QString::number(text.Group));
    }
    painter.restore();
    const QString* columns[4] = {&text.ItemNumber, &text.Price, &text.TimeLeft, &text.Title};
    painter.save();
    painter.setFont(font());
    painter.setBackgroundMode(Qt::TransparentMode);
    for (int c = 0; c < 4; ++c) {
        const QRect box(rect.left() + kColumns[c].left, rect.top(),
                        kColumns[c].right - kColumns[c].left, rect.height());
        // The high bidder's price stays blue even in the last hour, when the other columns turn
        // red.
        painter.setPen(c == 1 && text.Involvement == UserRole::HighBidder ? kHighBidderPrice
                                                                          : textColor);
        // Replaces the clip of the column before; a long title is cut at its right edge with no
        // ellipsis. The restore after the loop brings back the caller's clip.
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *columns[c]);
    }
    painter.restore();
}

// Looks the id up in kPopup, so the table alone decides what an id does: 110 gives ViewSnipes, 111
// gives ViewEndedAuctions, and an id not in the table gives 0.
int ODListBox::CommandForPopupId(int popupId) {
    for (const PopupEntry& entry : kPopup) {
        if (entry.popupId == popupId) {
            return entry.command;
        }
    }
    return 0;
}

// The menu is a child of the list, so it goes with the list at the latest; a caller that deletes
// it sooner takes it out of the list's children.
QMenu* ODListBox::CreatePopupMenu() {
    auto* menu = new QMenu(this);
    for (const PopupEntry& entry : kPopup) {
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        const int popupId = entry.popupId;
        connect(action, &QAction::triggered, this,
                [this, popupId] { ForwardPopupCommand(popupId); });
    }
    return menu;
}

void ODListBox::ForwardPopupCommand(int popupId) {
    // Posted, so the main window acts only after the menu has closed.
    const int command = CommandForPopupId(popupId);
    // An id without a command posts nothing.
    if (command != 0) {
        PostCommand(window(), command);
    }
}

void ODListBox::ShowPopup(const QPoint& globalPosition) {
    if (ProgramTerminationRequested()) {
        return;
    }
    // Deletes the menu when exec returns; otherwise each opening would leave one more menu among
    // the list's children.
    std::unique_ptr<QMenu> menu(CreatePopupMenu());
    const ScopedNestedWait nested; // a termination request closes it
    menu->exec(globalPosition);
}

// Handles the right button alone, without the base class: the row is selected first, so the
// commands from the menu meet the right auction. Other buttons keep Qt's own behaviour.
void ODListBox::mousePressEvent(QMouseEvent* event) {
    m_focusMarkShown = false;
    if (event->button() != Qt::RightButton) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const int y = static_cast<int>(event->position().y());
    // Works the row out from its height: with top row 5, y 30 and rows of 14 pixels, 30 / 14 = 2
    // gives row 7. Below the last row the index runs past the end, which clears the selection, and
    // the menu opens all the same.
    SetSelectedIndex(TopIndex() + y / RowHeight());
    event->accept();
    ShowPopup(event->globalPosition().toPoint());
}

void ODListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class goes first, so the receiver of the signal finds its handling of the click
    // done.
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
    }
}

void ODListBox::contextMenuEvent(QContextMenuEvent* event) {
    // The right button already opened the menu; the menu key opens it at the selected row.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ShowPopupAtSelection();
    }
}

void ODListBox::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Only focus that came by keyboard shows the mark at once; a click or a window coming to the
    // front leaves it hidden until a key is pressed.
    m_focusMarkShown = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                       reason == Qt::ShortcutFocusReason;
    QListWidget::focusInEvent(event);
}

// The first key press shows the focus mark, whatever the key does. Keys handled here are accepted
// and return; the rest go on to the base class.
void ODListBox::keyPressEvent(QKeyEvent* event) {
    if (!m_focusMarkShown) {
        m_focusMarkShown = true;
        viewport()->update();
    }
    const int key = event->key();
    // The keypad's Enter carries the keypad modifier, so without this it would fail the test for
    // no modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        event->accept();
        // With nothing selected Enter is still used up, but no bid dialog is asked for.
        if (SelectedIndex() >= 0) {
            PostCommand(window(), Command::OpenBidDialog);
        }
        return;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        // The menu's own path, so the key and the menu can never differ.
        event->accept();
        ForwardPopupCommand(kDeletePopupId);
        return;
    }
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    // With row 0 current and nothing selected, Down selects row 0; the base class would move on to
    // row 1.
    if (arrow && modifiers == Qt::NoModifier && SelectedIndex() < 0 && currentRow() >= 0) {
        // Nothing selected yet: the first arrow selects the row the focus mark is on.
        event->accept();
        SetSelectedIndex(currentRow());
        return;
    }
    const bool menuKey = key == Qt::Key_Menu && modifiers == Qt::NoModifier;
    if (menuKey || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        ShowPopupAtSelection();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ODListBox::ShowPopupAtSelection() {
    const int row = SelectedIndex();
    const QRect place = row >= 0 ? visualItemRect(item(row)) : QRect();
    // Opens under the selected row, so the row stays readable, or at the list's top left corner
    // when nothing is selected.
    ShowPopup(viewport()->mapToGlobal(row >= 0 ? place.bottomLeft() : QPoint(0, 0)));
}

// RowHeight reads the font at each call, but the view keeps its laid-out row positions, so without
// a new layout clicks and drawing would go by different heights.
void ODListBox::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Rows are measured from the font.
        doItemsLayout();
    }
}

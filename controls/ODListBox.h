#pragma once

#include <QColor>
#include <QListWidget>

class QMenu;

// The auction list of the main window: one row per watched auction, drawn from the row's
// text (see RowText) with a status icon, four clipped columns and colours for the
// selected row, the last hour and the high bidder. A right-click selects the row under
// the cursor and opens the popup menu, whose choices are posted to the main window as
// commands; the list never touches the watch list itself.
class ODListBox final : public QListWidget {
    Q_OBJECT
public:
    // Colours in the order: unselected background, selected background, unselected text,
    // selected text.
    ODListBox(QWidget* parent, int id, int x, int y, int width, int height, const QColor& itemBkgnd,
              const QColor& selBkgnd, const QColor& itemText, const QColor& selText);

    int Id() const { return m_id; }

    // Note the order: background, text, selected background, selected text.
    void SetColors(const QColor& background, const QColor& text, const QColor& selBackground,
                   const QColor& selText);
    QColor ItemBkgndColor() const { return m_itemBkgnd; }
    QColor ItemTextColor() const { return m_itemText; }
    QColor SelBkgndColor() const { return m_selBkgnd; }
    QColor SelTextColor() const { return m_selText; }

    // Rows: the row texts are 8-bit text, as the main window builds them.
    void InsertRow(int index, const char* text);
    // Taking out the selected row leaves nothing selected; any other selection stays on
    // its auction.
    void DeleteRow(int index);
    // A row's text replaced in place: selection, scroll position and hover stay. Only
    // the time-left cell is repainted when nothing else of the row changed.
    void SetRowText(int index, const char* text);
    QString RowTextAt(int index) const;
    // Why the row's auction ended as it did (empty: no reason yet): the end of its tooltip, and the
    // last words assistive tools read for the row.
    void SetRowOutcome(int index, const QString& reason);
    // The selected row, or -1; selecting an index past the end clears the selection.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    // The selection by auction: the item number the selected row shows (empty for none),
    // and the row that shows a number selected again, or nothing when no row shows it.
    // A refill keeps the selection on its auction this way, wherever the auction sorts.
    QString SelectedItemNumber() const;
    void SelectItemNumber(const QString& itemNumber);
    // The first visible row.
    int TopIndex() const;

    // The row height: the text height of the list's font.
    int RowHeight() const;
    void DrawRow(QPainter& painter, int row, const QRect& rect, bool selected) const;

    // The keyboard is in use on the list: the focused row shows its focus mark. A click
    // hides the mark again, so the mouse sees the list as it always was.
    bool FocusMarkShown() const { return m_focusMarkShown && hasFocus(); }

    // The ten-item popup; the caller owns it. Its actions forward their commands.
    QMenu* CreatePopupMenu();
    // The main-window command for a popup id (101 ... 111), or 0.
    static int CommandForPopupId(int popupId);

signals:
    // A left double-click in the list (the main window updates the selected auction).
    void DoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Enter opens the bid dialog, Delete deletes as the menu does, Shift+F10 (as the menu
    // key) opens the menu at the selected row; the arrows move the selection.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;
    // A row's tooltip says its marks in words (RowMarksText), from its text as it is now,
    // then its outcome (SetRowOutcome) when it has one.
    bool viewportEvent(QEvent* event) override;

private:
    void ForwardPopupCommand(int popupId);
    void ShowPopup(const QPoint& globalPosition);
    void ShowPopupAtSelection();

    // The time-left cell of a row, in viewport coordinates.
    QRect TimeLeftCell(int row) const;

    const int m_id;
    // The row whose text SetRowText is changing in its time-left column alone, or -1.
    int m_timeLeftOnlyRow = -1;
    QColor m_selBkgnd;
    QColor m_itemText;
    QColor m_itemBkgnd;
    QColor m_selText;
    bool m_focusMarkShown = false;
};

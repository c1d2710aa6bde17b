#pragma once

#include <QStyledItemDelegate>

class ODListBox;

// Hands the drawing and measuring of the auction list's rows to the list itself.
class RowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RowDelegate(ODListBox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ODListBox* m_list;
};

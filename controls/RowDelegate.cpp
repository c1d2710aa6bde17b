#include "RowDelegate.h"

#include "ODListBox.h"

RowDelegate::RowDelegate(ODListBox* list) : QStyledItemDelegate(list), m_list(list) {}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    // No focus rectangle, ever: only the selected state matters.
    m_list->DrawRow(*painter, index.row(), option.rect,
                    option.state.testFlag(QStyle::State_Selected));
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {m_list->viewport()->width(), m_list->RowHeight()};
}

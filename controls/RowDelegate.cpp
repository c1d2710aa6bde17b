#include "RowDelegate.h"

#include "ODListBox.h"

#include <QPainter>

RowDelegate::RowDelegate(ODListBox* list) : QStyledItemDelegate(list), m_list(list) {}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    m_list->DrawRow(*painter, index.row(), option.rect,
                    option.state.testFlag(QStyle::State_Selected));
    if (option.state.testFlag(QStyle::State_HasFocus) && m_list->FocusMarkShown()) {
        // The keyboard's place: a dotted frame on the row's edge, which the selection's
        // fill leaves in the list's background, drawn in the list's text colour.
        painter->save();
        painter->setPen(QPen(m_list->ItemTextColor(), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {m_list->viewport()->width(), m_list->RowHeight()};
}

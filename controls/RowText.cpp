#include "RowText.h"

namespace {
constexpr qsizetype kRowCapacity = 511;
constexpr qsizetype kColumnWidths[4] = {10, 24, 24, 138};
} // namespace

RowText RowText::Split(const QString& text) {
    RowText row;
    QString shown = text.left(kRowCapacity);
    const qsizetype n = shown.size();
    if (n >= 4) {
        const QChar group = shown.at(n - 4);
        row.Group = group >= QLatin1Char('1') && group <= QLatin1Char('9') ? group.digitValue() : 0;
        // A code outside Latin-1 reads as 0, which is no role.
        row.Involvement = UserRoleFromCode(shown.at(n - 3).toLatin1());
        row.Snipe = shown.at(n - 2) == QLatin1Char('1');
        row.LastHour = shown.at(n - 1) == QLatin1Char('1');
        shown.truncate(n - 4);
    }
    QString* columns[4] = {&row.ItemNumber, &row.Price, &row.TimeLeft, &row.Title};
    qsizetype start = 0;
    for (int c = 0; c < 4 && start <= shown.size(); ++c) {
        // The title runs to the end of the text, tabs and all.
        qsizetype end = c < 3 ? shown.indexOf(QLatin1Char('\t'), start) : -1;
        if (end < 0) {
            end = shown.size();
        }
        *columns[c] = shown.mid(start, std::min(end - start, kColumnWidths[c]));
        start = end + 1;
    }
    return row;
}

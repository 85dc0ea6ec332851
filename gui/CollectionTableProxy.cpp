/*
 * Wraps the collection model for the table. Sorting uses the model's SortRole without regard to
 * case. A row is kept when the folded display text of any of its columns contains the folded
 * filter. data() swaps in presentation values for a few roles and otherwise falls back to the
 * source. The setters only store the font, brush and icon, and data() reads them on each call.
 */
#include "CollectionTableProxy.h"

#include "CollectionModel.h"
#include "KanaConversion.h"
#include "TitleLabelText.h"

#include <algorithm>

CollectionTableProxy::CollectionTableProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(CollectionModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void CollectionTableProxy::setTitleFont(const QFont &font)
{
    m_titleFont = font;
}

void CollectionTableProxy::setMissingBrush(const QBrush &brush)
{
    m_missingBrush = brush;
}

void CollectionTableProxy::setProblemIcon(const QIcon &icon)
{
    m_problemIcon = icon;
}

// Non-ASCII text goes through composedHalfWidth first, and either way the result is case-folded.
// So a cell and a filter typed in full-width or upper-case letters compare equal once both are
// folded.
QString CollectionTableProxy::folded(const QString &text)
{
    // ASCII, most cells, is its own half-width form.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
    return (ascii ? text : composedHalfWidth(text)).toCaseFolded();
}

void CollectionTableProxy::setFilterText(const QString &text)
{
    // The text as typed, not a pattern: "*" and "?" are themselves.
    const QString filter = folded(text);
    // Refiltering walks every row. An unchanged folded text, such as "ABC" typed after "abc",
    // skips that walk.
    if (filter == m_filter)
        return;
    m_filter = filter;
    invalidateRowsFilter();
}

bool CollectionTableProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // An empty filter keeps every row without reading any cell.
    if (m_filter.isEmpty())
        return true;
    const QAbstractItemModel *model = sourceModel();
    for (int column = 0; column < model->columnCount(sourceParent); ++column) {
        const QString cell = model->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        // Empty cells cannot contain a non-empty filter, so they are not folded. Every other cell
        // is folded on every check, in the same way the filter was.
        if (!cell.isEmpty() && folded(cell).contains(m_filter))
            return true;
    }
    return false;
}

QVariant CollectionTableProxy::data(const QModelIndex &index, int role) const
{
    const bool title = index.column() == CollectionModel::TitleColumn;
    // Only a File column cell whose row has the Problem kind gets the icon and the extended name.
    const bool problemName = index.column() == CollectionModel::FileColumn
                             && QSortFilterProxyModel::data(index, CollectionModel::KindRole).toInt()
                                    == int(CollectionRow::Kind::Problem);
    // The name of a file not read, with why (the Problem column's text).
    const auto nameWithProblem = [&] {
        return QSortFilterProxyModel::data(index, Qt::DisplayRole).toString() + QStringLiteral(", not read: ")
               + QSortFilterProxyModel::data(index.siblingAtColumn(CollectionModel::ProblemColumn), Qt::DisplayRole)
                     .toString();
    };
    switch (role) {
    case Qt::DisplayRole:
        if (title)
            return titleLabelText(QSortFilterProxyModel::data(index, role).toString(), m_titleFont);
        break;
    case Qt::DecorationRole:
        if (problemName)
            return m_problemIcon;
        break;
    case Qt::AccessibleTextRole:
        if (problemName)
            return nameWithProblem();
        break;
    case Qt::ToolTipRole: {
        if (problemName)
            return nameWithProblem();
        // A cell too narrow for its text shows it whole on hover; the title shows its reading.
        const QModelIndex shown = title ? index.siblingAtColumn(CollectionModel::RomajiColumn) : index;
        return QSortFilterProxyModel::data(shown, Qt::DisplayRole);
    }
    case Qt::FontRole:
        if (title)
            return m_titleFont;
        break;
    case Qt::ForegroundRole:
        // The column is not checked here, so a missing row gets the brush in every column.
        if (QSortFilterProxyModel::data(index, CollectionModel::MissingRole).toBool())
            return m_missingBrush;
        break;
    default:
        break;
    }
    // The source answers any role not handled above, and any handled role whose condition failed.
    return QSortFilterProxyModel::data(index, role);
}

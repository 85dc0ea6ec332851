#include "CollectionTableProxy.h"

#include "CollectionModel.h"
#include "TitleLabelText.h"

CollectionTableProxy::CollectionTableProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(CollectionModel::SortRole);
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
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

void CollectionTableProxy::setFilterText(const QString &text)
{
    // The text as typed, not a pattern: "*" and "?" are themselves.
    setFilterFixedString(text);
}

QVariant CollectionTableProxy::data(const QModelIndex &index, int role) const
{
    const bool title = index.column() == CollectionModel::TitleColumn;
    switch (role) {
    case Qt::DisplayRole:
        if (title)
            return titleLabelText(QSortFilterProxyModel::data(index, role).toString(), m_titleFont);
        break;
    case Qt::ToolTipRole: {
        // A cell too narrow for its text shows it whole on hover; the title shows its reading.
        const QModelIndex shown = title ? index.siblingAtColumn(CollectionModel::RomajiColumn) : index;
        return QSortFilterProxyModel::data(shown, Qt::DisplayRole);
    }
    case Qt::FontRole:
        if (title)
            return m_titleFont;
        break;
    case Qt::ForegroundRole:
        if (QSortFilterProxyModel::data(index, CollectionModel::MissingRole).toBool())
            return m_missingBrush;
        break;
    default:
        break;
    }
    return QSortFilterProxyModel::data(index, role);
}

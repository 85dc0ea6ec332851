// The collection's rows as the window's table shows them: sorted by the
// model's sort values, filtered by a text over every column, the title drawn
// in the katakana font (line breaks as symbols, as the main window's title
// label draws them) and DAT entries no image matches greyed.
#ifndef COLLECTIONTABLEPROXY_H
#define COLLECTIONTABLEPROXY_H

#include <QBrush>
#include <QFont>
#include <QSortFilterProxyModel>

class CollectionTableProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CollectionTableProxy(QObject *parent = nullptr);

    // The font of the Title column.
    void setTitleFont(const QFont &font);
    // The text colour of missing rows.
    void setMissingBrush(const QBrush &brush);
    // Keeps the rows with text in any column (case ignored); empty keeps every row.
    void setFilterText(const QString &text);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QFont m_titleFont;
    QBrush m_missingBrush;
};

#endif

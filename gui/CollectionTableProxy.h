// The collection's rows as the window's table shows them: sorted by the
// model's sort values, filtered by a text over every column (full-width and
// half-width kana alike), the title drawn
// in the katakana font (line breaks as symbols, as the main window's title
// label draws them), files that could not be read marked and DAT entries no
// image matches greyed.
#ifndef COLLECTIONTABLEPROXY_H
#define COLLECTIONTABLEPROXY_H

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QSortFilterProxyModel>

class CollectionTableProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CollectionTableProxy(QObject *parent = nullptr);

    // The font of the Title column.
    void setTitleFont(const QFont &font);
    const QFont &titleFont() const { return m_titleFont; }
    // The text colour of missing rows.
    void setMissingBrush(const QBrush &brush);
    // The mark beside the name of a file that could not be read, whose
    // Problem column may lie out of view; its name reads with the problem to
    // screen readers and in its tool tip.
    void setProblemIcon(const QIcon &icon);
    // Keeps the rows with text in any column; empty keeps every row. The text
    // and the cells are compared as the title editor takes typed text
    // (composedHalfWidth: full-width kana and Latin letters half-width), case
    // ignored.
    void setFilterText(const QString &text);
    // The form setFilterText() compares texts in.
    static QString folded(const QString &text);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QFont m_titleFont;
    QBrush m_missingBrush;
    QIcon m_problemIcon;
    // The filter's text, folded; empty for none.
    QString m_filter;
};

#endif

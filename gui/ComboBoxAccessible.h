// What screen readers learn of a drop-down list that has a name of its own.
//
// Qt's own description of a drop-down list on Unix gives its current item as
// its name and leaves the name the program set unread, so a list would be
// called "Nintendo" rather than "Manufacturer ID". This one reads the set name
// as the name and the current item as the value, and opens the list on request
// as Qt's does.
#ifndef COMBOBOXACCESSIBLE_H
#define COMBOBOXACCESSIBLE_H

#include <QAccessibleWidget>

class QComboBox;

class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox *box);

    // Makes Qt describe the list this way from now on.
    static void describe(QComboBox *box);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QComboBox *box() const;
};

#endif

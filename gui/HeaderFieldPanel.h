// The header's fields in the main window: the image's size, the title with its
// editor button, the manufacturer (list and code), the version and the ROM ID,
// and the cartridge picture. The controls are placed in the window's client
// area, as its design draws them; the panel fills the lists, shows a header's
// fields, keeps the codes in upper case and the manufacturer's list and code
// in step, and tells of every change (edited).
#ifndef HEADERFIELDPANEL_H
#define HEADERFIELDPANEL_H

#include "HeaderDocument.h"

#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyle;
class QWidget;

class HeaderFieldPanel : public QObject
{
    Q_OBJECT

public:
    // The controls are made in client; frames and lists draw with style.
    HeaderFieldPanel(QWidget *client, QStyle *style, QObject *parent = nullptr);

    // The version and manufacturer lists, with nothing selected (no edited()).
    void fillLists();
    // Every control on or off.
    void setEnabled(bool enabled);
    // The size label and the boxes of a header just shown, carets at their ends.
    void showFields(const HeaderDocument::Fields &fields, qint64 imageLength);
    // Disabled and empty, but for the title (the window clears it).
    void clear();

    // The four fields as shown: the title as its bytes read, the version 0
    // when none is chosen.
    HeaderDocument::Fields fields() const;

    // The title, one character per header byte; the label shows line breaks
    // as symbols.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);

    // The change reactions: a row chosen in the list puts its code in the box;
    // a code typed is raised to upper case and chooses its row.
    void manufacturerChosen();
    void manufacturerTyped();
    void romIdTyped();

    QGroupBox *fraMbit = nullptr;
    QLabel *lblMbit = nullptr;
    QGroupBox *fraTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *cmdJapaneseIme = nullptr;
    QGroupBox *fraManufacturer = nullptr;
    QComboBox *cmbManufacturer = nullptr;
    QLineEdit *txtManufacturer = nullptr;
    QGroupBox *fraVersion = nullptr;
    QComboBox *cmbVersion = nullptr;
    QGroupBox *fraRomId = nullptr;
    QLineEdit *txtRomId = nullptr;
    QLabel *imgVBKart = nullptr;

signals:
    // The manufacturer, the version or the ROM ID changed (also when the
    // program set them). The title tells its own changes through setTitle's caller.
    void edited();

private:
    QString m_title;
};

#endif

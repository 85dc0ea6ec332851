#include "HeaderFieldPanel.h"

#include "ComboBoxAccessible.h"
#include "DesignedControls.h"
#include "HeaderTextValidator.h"
#include "KatakanaFont.h"
#include "ManufacturerTable.h"
#include "RomHeader.h"
#include "RomSizeText.h"
#include "SelectAllMenu.h"
#include "TitleLabelText.h"
#include "UpperCaseHeaderText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

namespace {

// Puts a box's text into upper case with the caret where it was. Setting the text
// runs the box's change reaction again, which then finds nothing to raise.
void raiseKeepingCaret(QLineEdit *box)
{
    const int caret = box->cursorPosition();
    const QString text = box->text();
    const QString upper = upperCaseHeaderText(text);
    if (upper != text) {
        box->setText(upper);
        box->setCursorPosition(caret);
    }
}

} // namespace

HeaderFieldPanel::HeaderFieldPanel(QWidget *client, QStyle *style, QObject *parent)
    : QObject(parent)
{
    fraMbit = makeFrame(client, "fraMbit", QStringLiteral("ROM Size:"), twipsRect(120, 0, 3615, 525));
    lblMbit = makeLabel(fraMbit, "lblMbit", QString(), twipsRect(120, 240, 3375, 255));

    fraTitle = makeFrame(client, "fraTitle", QStringLiteral("ROM Title:"), twipsRect(120, 600, 3615, 675));
    lblTitle = makeLabel(fraTitle, "lblTitle", QString(), twipsRect(120, 240, 2535, 315));
    lblTitle->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblTitle->setFont(KatakanaFont::font(9.75));
    cmdJapaneseIme = makeControl<QPushButton>(fraTitle, "cmdJapaneseIme", twipsRect(2760, 240, 735, 315));
    cmdJapaneseIme->setText(QStringLiteral("Edit..."));

    fraManufacturer = makeFrame(client, "fraManufacturer", QStringLiteral("Manufacturer ID:"),
                                twipsRect(120, 1320, 3615, 675));
    cmbManufacturer = makeControl<QComboBox>(fraManufacturer, "cmbManufacturer", twipsRect(120, 240, 2775, 315));
    useButtonFace(cmbManufacturer);
    txtManufacturer = makeControl<QLineEdit>(fraManufacturer, "txtManufacturer", twipsRect(3000, 240, 495, 315));
    // The validator, not the box, holds the text to its length (see HeaderTextValidator).
    txtManufacturer->setValidator(new HeaderTextValidator(RomHeader::ManufacturerIdLength, txtManufacturer));
    useButtonFace(txtManufacturer);

    fraVersion = makeFrame(client, "fraVersion", QStringLiteral("Version:"), twipsRect(120, 2040, 1455, 615));
    cmbVersion = makeControl<QComboBox>(fraVersion, "cmbVersion", twipsRect(240, 210, 975, 315));
    useButtonFace(cmbVersion);

    fraRomId = makeFrame(client, "fraRomId", QStringLiteral("ROM ID:"), twipsRect(1680, 2040, 1455, 615));
    txtRomId = makeControl<QLineEdit>(fraRomId, "txtRomId", twipsRect(240, 210, 975, 315));
    txtRomId->setValidator(new HeaderTextValidator(RomHeader::RomIdLength, txtRomId));
    useButtonFace(txtRomId);

    imgVBKart = makeControl<QLabel>(client, "imgVBKart", twipsRect(3240, 2160, 480, 480));
    imgVBKart->setPixmap(QPixmap(QStringLiteral(":/pictures/cartridge.png")));

    // Each box and list is named after the frame that describes it, and the
    // labels of the size and the title by what they show.
    // (Qt's own description of a list on Unix reads its item as its name.)
    ComboBoxAccessible::describe(cmbManufacturer);
    ComboBoxAccessible::describe(cmbVersion);
    nameAfter(cmbManufacturer, fraManufacturer->title());
    nameAfter(txtManufacturer, fraManufacturer->title());
    nameAfter(cmbVersion, fraVersion->title());
    nameAfter(txtRomId, fraRomId->title());
    nameByValue(lblMbit);
    nameByValue(lblTitle);

    // Ctrl+A is Save ROM As in every box (the window's event filter); Select
    // All stays in their menus.
    for (QLineEdit *box : {txtManufacturer, txtRomId})
        useSelectAllMenu(box);

    // Frames with their captions on their top lines, and lists that scroll.
    for (QWidget *control : std::initializer_list<QWidget *>{fraMbit, fraTitle, fraManufacturer, cmbManufacturer,
                                                             fraVersion, cmbVersion, fraRomId})
        control->setStyle(style);

    // Everything about the image starts disabled and empty.
    for (QWidget *control : std::initializer_list<QWidget *>{fraMbit, lblMbit, fraTitle, cmdJapaneseIme,
                                                             fraManufacturer, cmbManufacturer, txtManufacturer,
                                                             fraVersion, cmbVersion, fraRomId, txtRomId}) {
        control->setEnabled(false);
    }

    // Change reactions run for every change, the program's own included.
    connect(cmbManufacturer, &QComboBox::currentIndexChanged, this, &HeaderFieldPanel::manufacturerChosen);
    connect(txtManufacturer, &QLineEdit::textChanged, this, &HeaderFieldPanel::manufacturerTyped);
    connect(txtRomId, &QLineEdit::textChanged, this, &HeaderFieldPanel::romIdTyped);
    // The version has no reaction of its own; only the edit is told.
    connect(cmbVersion, &QComboBox::currentIndexChanged, this, &HeaderFieldPanel::edited);
}

void HeaderFieldPanel::fillLists()
{
    const QSignalBlocker blockVersions(cmbVersion);
    const QSignalBlocker blockManufacturers(cmbManufacturer);
    QStringList versions;
    versions.reserve(256);
    for (int version = 0; version <= 255; ++version)
        versions << HeaderDocument::versionText(version);
    cmbVersion->clear();
    cmbVersion->addItems(versions);
    cmbVersion->setCurrentIndex(-1);
    QStringList makers;
    for (const ManufacturerRow &row : ManufacturerTable::rows())
        makers << row.name.toString();
    cmbManufacturer->clear();
    cmbManufacturer->addItems(makers);
    cmbManufacturer->setCurrentIndex(-1);
}

void HeaderFieldPanel::setEnabled(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *>{fraMbit, lblMbit, fraTitle, lblTitle, cmdJapaneseIme,
                                                             fraManufacturer, cmbManufacturer, txtManufacturer,
                                                             fraVersion, cmbVersion, fraRomId, txtRomId}) {
        control->setEnabled(enabled);
    }
}

void HeaderFieldPanel::showFields(const HeaderDocument::Fields &fields, qint64 imageLength)
{
    txtManufacturer->setText(fields.manufacturerId);
    txtRomId->setText(fields.romId);
    cmbVersion->setCurrentIndex(fields.version);
    setFittedText(lblMbit, romSizeText(imageLength));
    nameByValue(lblMbit);
    txtManufacturer->setCursorPosition(int(txtManufacturer->text().size()));
    txtRomId->setCursorPosition(int(txtRomId->text().size()));
}

void HeaderFieldPanel::clear()
{
    setEnabled(false);
    lblMbit->clear();
    nameByValue(lblMbit);
    cmbManufacturer->setCurrentIndex(-1);
    txtManufacturer->clear();
    cmbVersion->setCurrentIndex(-1);
    txtRomId->clear();
}

HeaderDocument::Fields HeaderFieldPanel::fields() const
{
    return {m_title, txtManufacturer->text(), txtRomId->text(), std::max(0, cmbVersion->currentIndex())};
}

void HeaderFieldPanel::setTitle(const QString &title)
{
    m_title = title;
    // The label has one line: line breaks show there as symbols, the title keeps them.
    lblTitle->setText(titleLabelText(title, lblTitle->font()));
    nameByValue(lblTitle);
}

void HeaderFieldPanel::manufacturerChosen()
{
    const int position = cmbManufacturer->currentIndex();
    const auto rows = ManufacturerTable::rows();
    if (position < 0 || position >= int(rows.size()))
        return;
    const QString code = rows[position].code.toString();
    // Setting the box runs its own reaction, which selects this row again and stops there.
    if (code != txtManufacturer->text())
        txtManufacturer->setText(code);
}

void HeaderFieldPanel::manufacturerTyped()
{
    raiseKeepingCaret(txtManufacturer);
    cmbManufacturer->setCurrentIndex(-1);
    const int row = ManufacturerTable::find(txtManufacturer->text());
    if (row >= 0)
        cmbManufacturer->setCurrentIndex(row);
    emit edited();
}

void HeaderFieldPanel::romIdTyped()
{
    raiseKeepingCaret(txtRomId);
    emit edited();
}

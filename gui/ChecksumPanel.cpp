#include "ChecksumPanel.h"

#include "DesignedControls.h"
#include "HeaderSession.h"
#include "IdentificationSnippet.h"
#include "SelectAllMenu.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <initializer_list>

ChecksumPanel::ChecksumPanel(QWidget *client, QStyle *style, HeaderSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    cmdChecksum = makeControl<QPushButton>(client, "cmdChecksum", twipsRect(120, 2760, 3615, 315));
    cmdChecksum->setText(QStringLiteral("Recalculate Checksum..."));

    fraIdentify = makeFrame(client, "fraIdentify", QStringLiteral("ROM Checksums:"), twipsRect(120, 3120, 3615, 1005));
    lblIdentify1 = makeLabel(fraIdentify, "lblIdentify1", QStringLiteral("With header:"), twipsRect(120, 240, 1215, 255));
    txtIdentify1 = makeControl<QLineEdit>(fraIdentify, "txtIdentify1", twipsRect(1440, 240, 2055, 285));
    txtIdentify1->setReadOnly(true);
    useButtonFace(txtIdentify1);
    lblIdentify2 = makeLabel(fraIdentify, "lblIdentify2", QStringLiteral("Without header:"),
                             twipsRect(120, 600, 1215, 255));
    txtIdentify2 = makeControl<QLineEdit>(fraIdentify, "txtIdentify2", twipsRect(1440, 600, 2055, 285));
    txtIdentify2->setReadOnly(true);
    useButtonFace(txtIdentify2);

    txtHeader = makeControl<QPlainTextEdit>(client, "txtHeader", twipsRect(120, 4200, 3615, 285));
    txtHeader->setReadOnly(true);
    txtHeader->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHeader->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useButtonFace(txtHeader);

    // Each box is named after the label that describes it; the snippet box,
    // which has no caption, after what it holds. The button is named by its text.
    for (QLabel *label : {lblIdentify1, lblIdentify2})
        nameAfter(label, label->text());
    nameAfter(txtIdentify1, lblIdentify1->text());
    nameAfter(txtIdentify2, lblIdentify2->text());
    nameAfter(txtHeader, QStringLiteral("Identification snippet"));

    for (QLineEdit *box : {txtIdentify1, txtIdentify2})
        useSelectAllMenu(box);
    useSelectAllMenu(txtHeader);

    fraIdentify->setStyle(style);

    for (QWidget *control : std::initializer_list<QWidget *>{cmdChecksum, fraIdentify, lblIdentify1, txtIdentify1,
                                                             lblIdentify2, txtIdentify2, txtHeader}) {
        control->setEnabled(false);
    }

    connect(cmdChecksum, &QPushButton::clicked, this, &ChecksumPanel::recalculate);
}

void ChecksumPanel::hide()
{
    cmdChecksum->setVisible(false);
    fraIdentify->setVisible(false);
    txtHeader->setVisible(false);
}

void ChecksumPanel::enable()
{
    for (QWidget *control : std::initializer_list<QWidget *>{cmdChecksum, fraIdentify, lblIdentify1, txtIdentify1,
                                                             lblIdentify2, txtIdentify2, txtHeader}) {
        control->setEnabled(true);
    }
}

void ChecksumPanel::clear()
{
    cmdChecksum->setEnabled(false);
    fraIdentify->setEnabled(false);
    lblIdentify1->setEnabled(false);
    txtIdentify1->clear();
    txtIdentify1->setEnabled(false);
    lblIdentify2->setEnabled(false);
    txtIdentify2->setEnabled(false);
    txtIdentify2->clear();
    txtHeader->setEnabled(false);
    txtHeader->clear();
}

void ChecksumPanel::recalculate()
{
    // Pending window events run between the steps, so the window repaints and
    // queued input is handled; each step then reads the image and the fields as
    // they stand. An image closed in the meantime ends the recalculation: its
    // panel has been emptied, and the fields hold nothing to describe.
    const auto imageGone = [this] { return !m_session.isOpen(); };
    if (imageGone())
        return;

    // Pending events run below; a drop among them waits for no one and is refused.
    const HeaderSession::Busy busy(m_session);
    const QString identifying = QStringLiteral("Identifying ROM...");
    txtIdentify1->setText(identifying);
    txtIdentify2->setText(identifying);
    txtHeader->setPlainText(identifying);
    try {
        QCoreApplication::processEvents();
        if (imageGone())
            return;
        // The image as it is in memory: edited fields are in it only once saved.
        txtIdentify1->setText(QString::fromLatin1(m_session.checksum(HeaderDocument::Checksum::WithHeader)));
        QCoreApplication::processEvents();
        if (imageGone())
            return;
        txtIdentify2->setText(QString::fromLatin1(m_session.checksum(HeaderDocument::Checksum::WithoutHeader)));
    } catch (const RomLibraryError &error) {
        txtIdentify1->clear();
        txtIdentify2->clear();
        txtHeader->clear();
        m_session.showLibraryError(error);
        return;
    }
    QCoreApplication::processEvents();
    if (imageGone())
        return;
    // The snippet, by contrast, describes the fields as they are shown.
    const HeaderDocument::Fields &fields = m_session.fields();
    txtHeader->setPlainText(buildIdentificationSnippet(fields.title, fields.manufacturerId, fields.romId,
                                                       fields.version));
}

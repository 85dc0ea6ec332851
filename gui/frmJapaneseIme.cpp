#include "frmJapaneseIme.h"

#include "CenterOnScreen.h"
#include "FormGeometry.h"
#include "HeaderCharset.h"
#include "HeaderTextValidator.h"
#include "KatakanaFont.h"
#include "PlainToolTip.h"
#include "TitleToRomaji.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>

// Resources of a static library are linked in only when asked for by name.
static void initJapaneseResources()
{
    Q_INIT_RESOURCE(japanese);
}

namespace {

struct KanaKey
{
    uint8_t code;
    const char *toolTip;
    int left, top, width, height;
};

// Buttons 0 to 45 are the kana table column by column (A, KA, SA, TA, NA, HA,
// MA, YA, RA, WA), 46 to 60 the small kana and punctuation in three narrow
// columns on the right, 61 and 62 the sound marks below YA and WA.
constexpr KanaKey kanaKeys[frmJapaneseIme::KanaCount] = {
    {0xB1, "A", 120, 120, 375, 375}, // 0
    {0xB2, "I", 120, 600, 375, 375}, // 1
    {0xB3, "U", 120, 1080, 375, 375}, // 2
    {0xB4, "E", 120, 1560, 375, 375}, // 3
    {0xB5, "O", 120, 2040, 375, 375}, // 4
    {0xB6, "KA", 600, 120, 375, 375}, // 5
    {0xB7, "KI", 600, 600, 375, 375}, // 6
    {0xB8, "KU", 600, 1080, 375, 375}, // 7
    {0xB9, "KE", 600, 1560, 375, 375}, // 8
    {0xBA, "KO", 600, 2040, 375, 375}, // 9
    {0xBB, "SA", 1080, 120, 375, 375}, // 10
    {0xBC, "SHI (SI)", 1080, 600, 375, 375}, // 11
    {0xBD, "SU", 1080, 1080, 375, 375}, // 12
    {0xBE, "SE", 1080, 1560, 375, 375}, // 13
    {0xBF, "SO", 1080, 2040, 375, 375}, // 14
    {0xC0, "TA", 1560, 120, 375, 375}, // 15
    {0xC1, "CHI (TI)", 1560, 600, 375, 375}, // 16
    {0xC2, "TSU (TU)", 1560, 1080, 375, 375}, // 17
    {0xC3, "TE", 1560, 1560, 375, 375}, // 18
    {0xC4, "TO", 1560, 2040, 375, 375}, // 19
    {0xC5, "NA", 2040, 120, 375, 375}, // 20
    {0xC6, "NYI (NI)", 2040, 600, 375, 375}, // 21
    {0xC7, "NU", 2040, 1080, 375, 375}, // 22
    {0xC8, "NE", 2040, 1560, 375, 375}, // 23
    {0xC9, "NO", 2040, 2040, 375, 375}, // 24
    {0xCA, "HA", 2520, 120, 375, 375}, // 25
    {0xCB, "(HYI) HI", 2520, 600, 375, 375}, // 26
    {0xCC, "FU (HU)", 2520, 1080, 375, 375}, // 27
    {0xCD, "HE", 2520, 1560, 375, 375}, // 28
    {0xCE, "HO", 2520, 2040, 375, 375}, // 29
    {0xCF, "MA", 3000, 120, 375, 375}, // 30
    {0xD0, "MI", 3000, 600, 375, 375}, // 31
    {0xD1, "MU", 3000, 1080, 375, 375}, // 32
    {0xD2, "ME", 3000, 1560, 375, 375}, // 33
    {0xD3, "MO", 3000, 2040, 375, 375}, // 34
    {0xD4, "YA", 3480, 120, 375, 375}, // 35
    {0xD5, "YU", 3480, 720, 375, 375}, // 36
    {0xD6, "YO", 3480, 1320, 375, 375}, // 37
    {0xD7, "RA", 3960, 120, 375, 375}, // 38
    {0xD8, "RI", 3960, 600, 375, 375}, // 39
    {0xD9, "RU", 3960, 1080, 375, 375}, // 40
    {0xDA, "RE", 3960, 1560, 375, 375}, // 41
    {0xDB, "RO", 3960, 2040, 375, 375}, // 42
    {0xDC, "WA", 4440, 120, 375, 375}, // 43
    {0xA6, "O (WO)", 4440, 720, 375, 375}, // 44
    {0xDD, "N", 4440, 1320, 375, 375}, // 45
    {0xA7, "Small A", 4920, 120, 255, 375}, // 46
    {0xA8, "Small I", 4920, 600, 255, 375}, // 47
    {0xA9, "Small U", 4920, 1080, 255, 375}, // 48
    {0xAA, "Small E", 4920, 1560, 255, 375}, // 49
    {0xAB, "Small O", 4920, 2040, 255, 375}, // 50
    {0xAC, "Small YA", 5280, 120, 255, 375}, // 51
    {0xAD, "Small YU", 5280, 600, 255, 375}, // 52
    {0xAE, "Small YO", 5280, 1080, 255, 375}, // 53
    {0xAF, "Small TSU", 5280, 1560, 255, 375}, // 54
    {0xB0, "Prolonged Sound Mark", 5280, 2040, 255, 375}, // 55
    {0xA1, "Ideographic Full Stop", 5640, 120, 255, 375}, // 56
    {0xA4, "Ideographic Comma", 5640, 600, 255, 375}, // 57
    {0xA2, "Left Corner Bracket", 5640, 1080, 255, 375}, // 58
    {0xA3, "Right Corner Bracket", 5640, 1560, 255, 375}, // 59
    {0xA5, "Middle Dot", 5640, 2040, 255, 375}, // 60
    {0xDE, "Voiced Sound Mark", 3480, 1920, 375, 495}, // 61
    {0xDF, "Semi-Voiced Sound Mark", 4440, 1920, 375, 495}, // 62
};

} // namespace

frmJapaneseIme::frmJapaneseIme(const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    initJapaneseResources();
    createControls();
    connectControls();
    Form_Load(title);
}

void frmJapaneseIme::createControls()
{
    setObjectName(QStringLiteral("frmJapaneseIme"));
    setWindowTitle(QStringLiteral("Virtual Boy ROM Title Editor..."));
    setWindowIcon(QIcon(QStringLiteral(":/japanese/frmJapaneseIme.xpm")));
    setFixedSize(twips(6000), twips(3000));

    // Created in the tab order: Cancel, the box, OK, then the kana buttons.
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twips(120), twips(2520), twips(975), twips(375));

    txtRomTitle = new QLineEdit(this);
    txtRomTitle->setObjectName(QStringLiteral("txtRomTitle"));
    txtRomTitle->setGeometry(twips(1200), twips(2520), twips(3615), twips(375));
    txtRomTitle->setFont(KatakanaFont::font(14.25));
    // The validator, not the box, holds the title to its length, so a paste
    // loses only what does not fit once the characters without a byte are out;
    // full-width kana typed or pasted become the half-width ones first.
    txtRomTitle->setValidator(
        new HeaderTextValidator(MaxTitleLength, HeaderTextValidator::Kana::ToHalfWidth, txtRomTitle));
    txtRomTitle->setToolTip(QStringLiteral("Type characters or press appropriate button"));
    useButtonFace(txtRomTitle);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twips(4920), twips(2520), twips(975), twips(375));

    const QFont kanaFont = KatakanaFont::font(15.75);
    for (int index = 0; index < KanaCount; ++index) {
        const KanaKey &key = kanaKeys[index];
        auto *button = new QPushButton(QString(HeaderCharset::byteToChar(key.code)), this);
        button->setObjectName(QStringLiteral("cmdKatakana_%1").arg(index));
        button->setGeometry(twips(key.left), twips(key.top), twips(key.width), twips(key.height));
        button->setFont(kanaFont);
        button->setToolTip(QLatin1StringView(key.toolTip));
        // Reached by Tab, but a click leaves the focus (and the selection) in the box.
        button->setFocusPolicy(Qt::TabFocus);
        cmdKatakana[index] = button;
    }

    // No default button: Enter never means OK, and no button answers Esc.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setTabOrder(cmdCancel, txtRomTitle);
    setTabOrder(txtRomTitle, cmdOK);
    QWidget *previous = cmdOK;
    auto chain = [&previous, this](int first, int last) {
        for (int index = first; index <= last; ++index) {
            setTabOrder(previous, cmdKatakana[index]);
            previous = cmdKatakana[index];
        }
    };
    chain(0, 45);
    chain(61, 62);
    chain(46, 60);
    cmdCancel->setFocus();

    centerOnScreen(this);
}

void frmJapaneseIme::connectControls()
{
    for (int index = 0; index < KanaCount; ++index)
        connect(cmdKatakana[index], &QPushButton::clicked, this, [this, index] { cmdKatakana_Click(index); });
    connect(txtRomTitle, &QLineEdit::textChanged, this, &frmJapaneseIme::txtRomTitle_Change);
    txtRomTitle->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmJapaneseIme::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmJapaneseIme::cmdCancel_Click);
}

void frmJapaneseIme::Form_Load(const QString &title)
{
    txtRomTitle->setText(title);
    txtRomTitle->setCursorPosition(int(txtRomTitle->text().size()));
    refreshToolTip();
}

QString frmJapaneseIme::RomTitle() const
{
    return txtRomTitle->text();
}

void frmJapaneseIme::refreshToolTip()
{
    // The romaji form; for a title without kana that is nearly the title itself.
    // An empty tool tip shows nothing.
    txtRomTitle->setToolTip(titleToRomajiText(txtRomTitle->text()));
}

void frmJapaneseIme::txtRomTitle_Change()
{
    refreshToolTip();
}

void frmJapaneseIme::txtRomTitle_GotFocus()
{
    m_selectionKept = false;
    refreshToolTip();
}

void frmJapaneseIme::txtRomTitle_LostFocus()
{
    m_selectionKept = true;
    m_keptStart = txtRomTitle->hasSelectedText() ? txtRomTitle->selectionStart() : txtRomTitle->cursorPosition();
    m_keptLength = int(txtRomTitle->selectedText().size());
}

void frmJapaneseIme::cmdKatakana_Click(int index)
{
    const QString text = txtRomTitle->text();
    int start = txtRomTitle->hasSelectedText() ? txtRomTitle->selectionStart() : txtRomTitle->cursorPosition();
    int length = int(txtRomTitle->selectedText().size());
    if (m_selectionKept && !txtRomTitle->hasFocus()) {
        start = m_keptStart;
        length = m_keptLength;
    }
    start = qBound(0, start, int(text.size()));
    length = qBound(0, length, int(text.size()) - start);

    // The character replaces the selection or goes in at the caret; the box
    // keeps the first 20 characters of the result.
    txtRomTitle->setText(text.left(start) + cmdKatakana[index]->text() + text.mid(start + length));
    txtRomTitle->setCursorPosition(start + 1);

    m_keptStart = txtRomTitle->cursorPosition();
    m_keptLength = 0;
}

void frmJapaneseIme::cmdOK_Click()
{
    accept();
}

void frmJapaneseIme::cmdCancel_Click()
{
    reject();
}

bool frmJapaneseIme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtRomTitle) {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                // A box entered by Tab selects its whole text, and the next kana
                // button would replace the title: the box takes the focus as it
                // always does, then drops that selection, the caret at the end.
                static_cast<QObject *>(txtRomTitle)->event(event);
                txtRomTitle->deselect();
                txtRomTitle_GotFocus();
                return true;
            }
            txtRomTitle_GotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            txtRomTitle_LostFocus();
        } else if (showPlainToolTip(txtRomTitle, event)) {
            // A title is never markup: show its reading as the plain text it is.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmJapaneseIme::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The dialog has no cancel button: Esc does nothing.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus, and nothing else.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

/*
 * Builds the fixed-size help dialog, whose read-only, word-wrapping text box in a monospaced font
 * is filled from HelpText(), and supplies the About box's text. HelpText() turns the static help
 * lines into one string with "\r\n" after each. The constructor loads the help resources first,
 * because the window icon is read from them.
 */
#include "frmHelp.h"

#include "CenterOnScreen.h"
#include "FormGeometry.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

// Resources of a static library are linked in only when asked for by name.
static void initHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace {

// Each entry is one help line, and literals written next to each other join into a single entry.
// Empty entries are the blank lines between sections. HelpText() walks this array with a
// range-for, so every entry counts.
const char *const helpLines[] = {
    "Tamaro Header:",
    "==============",
    "Use this to display and/or edit the information contained in the header of a ROM. To open, close or save a "
    "ROM file, choose the appropriate option from the File menu.",
    "If the MRU (Most Recently Used files) option has been enabled, the last used ROMs can be selected from the "
    "Recent Files option in the File menu.",
    "",
    "ROM Size: Displays the size of the ROM file in bytes and megabits (8 megabits = 1MB).",
    "",
    "ROM Title: Displays the title of the ROM. If the title contains Japanese characters, the characters will be "
    "displayed in Katakana. To view the english translation, leave the mouse over the title for a few seconds.",
    "To edit the title, click on Edit and use the buttons to type in Katakana characters, while using the keyboard "
    "to type in normal characters. Click OK to accept changes or Cancel to disregard them.",
    "A title can only be a maximum of 20 characters long.",
    "",
    "Manufacturer ID: Displays the ID of the game manufacturer. This usually consists of a 2 character hexadecimal "
    "number for official games, and a 2 character string for PD (Public Domain) ROMs.",
    "The list contains all known commercial and PD ROMs, as well as a generic ID for ROMs made by someone who "
    "doesn't want to use a custom ID.",
    "To change the ID, either select an existing one from the combo box, or type one into the text box.",
    "A manufacturer ID can only be a maximum of 2 characters long.",
    "",
    "ROM ID: Displays the ID of the game. This usually consists of four characters: a 'V'; two uppercase "
    "characters indicating the game; and an uppercase character indicating the country (J for Japan, U for USA, "
    "etc).",
    "A ROM ID can only be a maximum of 4 charcters long.",
    "",
    "Version: Displays the version number of a ROM. If it is a first release, it is set to 1.0. Any rereleases are "
    "then incremented to 1.1, 1.2, etc. To change the version number, select a number from the combe box.",
    "Version numbers can only be between 1.0 and 1.255.",
};

QFont helpFont()
{
    const QString courierNew = QStringLiteral("Courier New");
    // Courier New is used only when installed; otherwise the system's fixed-width font. The
    // TypeWriter hint still asks any substitute to be monospaced.
    QFont font = QFontDatabase::hasFamily(courierNew) ? QFont(courierNew)
                                                      : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

frmHelp::frmHelp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Must run before the icon below, whose ":/help/" path exists only once these resources are
    // registered.
    initHelpResources();
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Tamaro Header Help"));
    setWindowIcon(QIcon(QStringLiteral(":/help/frmHelp.xpm")));
    // The window's designed outer size is used for its inside: the window
    // manager adds its own frame, and the text box then fits whole.
    setFixedSize(twips(5880), twips(6000));

    txtHelp = new QPlainTextEdit(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    // Inset 120 twips at top and left: 120 + 5655 = 5775, leaving 105 twips to the right edge of
    // the 5880-wide window.
    txtHelp->setGeometry(twips(120), twips(120), twips(5655), twips(5775));
    txtHelp->setReadOnly(true);
    // Read-only, yet selectable by mouse and keyboard so the help can be copied.
    txtHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no horizontal bar and wrapping at the widget's width, long lines wrap. The vertical bar
    // always shows, so the wrap width never changes.
    txtHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtHelp->setFont(helpFont());
    useButtonFace(txtHelp);
    txtHelp->setPlainText(HelpText());

    // Runs after setFixedSize so centring uses the final size.
    centerOnScreen(this);
}

QString frmHelp::HelpText()
{
    QString text;
    // The lines are ASCII, so the Latin-1 view reads them as they are. The break follows every
    // line, the last included.
    for (const char *line : helpLines)
        text += QLatin1StringView(line) + QLatin1StringView("\r\n");
    return text;
}

QString aboutText()
{
    const QStringList lines = {
        QStringLiteral("Tamaro Header 1.0"),
        QStringLiteral("Virtual Boy ROM header editor"),
        QStringLiteral("(c) 2026 the Tamaro Header developers"),
        QStringLiteral("Reads, writes and checksums images through the Tamaro library."),
        QString(),
        QStringLiteral("Allows you to view or edit ROM headers."),
    };
    // join puts separators only between entries: six lines give five '\r' and none at the end. The
    // empty entry becomes two adjacent '\r', a blank line.
    return lines.join(QLatin1Char('\r'));
}

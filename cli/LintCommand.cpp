/*
 * Implements the lint command. addOptions registers -Werror, -q and one hidden -Wno-NAME option
 * per RomLint warning name, and prepare records which are set. run checks each loaded image with
 * RomLint, drops the switched-off warnings, and prints the rest as compiler-style lines or JSON
 * objects. optionsHelp rewrites the parser's help so the warning options show with a single dash.
 * unknownOptionText turns a mistyped -Wno- name into a message that lists the valid names.
 */
#include "LintCommand.h"

#include "HeaderDocument.h"
#include "Output.h"
#include "RomLint.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString werrorOption = QStringLiteral("Werror");
const QString quietOption = QStringLiteral("quiet");

QString ignoreOption(const QString &name)
{
    // For example, "byte-swapped" gives "Wno-byte-swapped". An empty name gives the bare prefix
    // that unknownOptionText strips.
    return QStringLiteral("Wno-") + name;
}

} // namespace

QString LintCommand::summary() const
{
    return QStringLiteral("Warns about what a build or a collection should fix in each image.");
}

QString LintCommand::details() const
{
    return QStringLiteral(
        "One line per warning: \"FILE: warning: MESSAGE [NAME]\". The names:\n"
        "  size-not-power-of-two  the image size is not a power of two\n"
        "  size-range             the image is below 1 KiB, above 16 MiB or not a\n"
        "                         multiple of 4 bytes\n"
        "  title-unprintable      a title byte is neither printable ASCII nor\n"
        "                         half-width katakana\n"
        "  title-zero-padded      the title is padded with zero bytes, not spaces\n"
        "  library-refuses        one of the first four reserved bytes is not zero:\n"
        "                         the library will not load the image (emulators do)\n"
        "  reserved-nonzero       the fifth reserved byte is not zero\n"
        "  unknown-maker          the maker code is neither in the manufacturer\n"
        "                         table nor a homebrew maker code (\"VU\")\n"
        "  rom-id-format          the ROM ID is not \"V\" and three capital letters\n"
        "                         or digits\n"
        "  template-id            the maker code and ROM ID are an engine template's\n"
        "                         placeholder (VUEngine's \"VU\" with \"VVBM\" or \"VXXM\")\n"
        "  commercial-id          the ROM ID is a commercial release's, but the image\n"
        "                         is none of that game's dumps\n"
        "  byte-swapped           the header reads as one only with each byte pair\n"
        "                         swapped\n"
        "  reset-vector-erased    the last 16 bytes are all 0xFF or all 0x00, so the\n"
        "                         image cannot start\n"
        "Only images with warnings are named; with -q, --json leaves out the clean\n"
        "images too.\n"
        "-Wno-NAME switches a warning off. With -Werror the exit status is 3 when\n"
        "there is a warning (1 still wins when a file failed).\n");
}

void LintCommand::addOptions(QCommandLineParser &parser)
{
    addJsonOption(parser);
    parser.addOption({{QStringLiteral("q"), quietOption},
                      QStringLiteral("Names only images with warnings, also in --json (text output always does).")});
    parser.addOption({werrorOption, QStringLiteral("Exits with status 3 when there is any warning.")});
    for (const QString &name : RomLint::warningNames()) {
        QCommandLineOption ignore(ignoreOption(name), QStringLiteral("Switches the warning %1 off.").arg(name));
        // The options are hidden because optionsHelp adds one generic -Wno-NAME line in place of
        // one line per warning.
        ignore.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(ignore);
    }
}

QString LintCommand::optionsHelp(const QString &parserText) const
{
    // The parser shows every option with two dashes; the warning options are
    // written with one, as compilers write theirs.
    const QString parserName = QStringLiteral("  --") + werrorOption;
    const qsizetype start = parserText.indexOf(parserName);
    // When the parser's text has no -Werror line, the help is returned unchanged.
    if (start < 0)
        return parserText;
    // When -Werror's line is the last one and has no newline, end is -1. The length is then
    // negative, and mid returns the rest of the text.
    const qsizetype end = parserText.indexOf(QLatin1Char('\n'), start);
    const QString line = parserText.mid(start, end - start);
    // column ends up where the description starts: after "  --Werror" plus its padding spaces.
    qsizetype column = parserName.size();
    while (column < line.size() && line[column] == u' ')
        ++column;
    const auto option = [column](const QString &name, const QString &description) {
        // leftJustified pads to column, so the rewritten lines keep the parser's alignment. A
        // longer name is not cut, since truncation is off.
        return (QStringLiteral("  -") + name + QLatin1Char(' ')).leftJustified(column) + description;
    };
    QString text = parserText;
    // Only the -Werror line is replaced: by itself with one dash, followed by a generic -Wno-NAME
    // line.
    text.replace(start, line.size(),
                 option(werrorOption, line.mid(column)) + QLatin1Char('\n')
                     + option(ignoreOption(QStringLiteral("NAME")), QStringLiteral("Switches the warning NAME off.")));
    return text;
}

QString LintCommand::unknownOptionText(const QString &typed) const
{
    QString option = typed;
    // Leading dashes are stripped, so "-Wno-x" and "--Wno-x" are handled alike.
    while (option.startsWith(QLatin1Char('-')))
        option.remove(0, 1);
    const QString prefix = ignoreOption(QString());
    // An empty result means the option is not a -Wno- one.
    if (!option.startsWith(prefix))
        return {};
    // For example, "-Wno-foo" gives "-Wno-foo: there is no warning "foo"; the names are " followed
    // by every warning name.
    return QStringLiteral("%1: there is no warning \"%2\"; the names are %3")
        .arg(typed, option.mid(prefix.size()), RomLint::warningNames().join(QStringLiteral(", ")));
}

bool LintCommand::prepare(const QCommandLineParser &parser, const QStringList &, QString *)
{
    m_json = jsonRequested(parser);
    m_warningsAreErrors = parser.isSet(werrorOption);
    m_quiet = parser.isSet(quietOption);
    // The list is cleared so that a repeated prepare does not keep names from before.
    m_ignored.clear();
    for (const QString &name : RomLint::warningNames()) {
        if (parser.isSet(ignoreOption(name)))
            m_ignored.append(name);
    }
    return true;
}

int LintCommand::run(const QStringList &files, CommandContext &context)
{
    Output &output = context.output;
    output.setJson(m_json);
    bool warned = false;
    const int status = forEachReadImage(files, context, [&](const QString &path) {
        const RomImage &image = context.document.image();
        QList<LintWarning> warnings = RomLint::check(image.view());
        // Switched-off warnings are dropped before anything is counted, so they affect neither the
        // output nor the -Werror status.
        warnings.removeIf([this](const LintWarning &warning) { return m_ignored.contains(warning.name); });
        warned = warned || !warnings.isEmpty();
        // With -q, an image without warnings gets no JSON object. Without -q, every image gets
        // one, possibly with an empty "warnings" list.
        if (m_json && !(m_quiet && warnings.isEmpty())) {
            QJsonArray list;
            for (const LintWarning &warning : warnings)
                list.append(QJsonObject{{QStringLiteral("name"), warning.name},
                                        {QStringLiteral("message"), warning.message}});
            QJsonObject object{{QStringLiteral("warnings"), list}};
            Output::insertPath(object, path);
            output.addObject(object);
        }
        if (m_json)
            return true;
        QString text;
        // Text mode writes only warnings, so a clean image produces empty text.
        for (const LintWarning &warning : warnings)
            text += linePrefix(path, true) + QStringLiteral("warning: %1 [%2]\n").arg(warning.message, warning.name);
        output.write(text);
        return true;
    });
    // A failure status from the loop is returned before warnings are considered, so it takes
    // precedence over ExitWarnings.
    if (status != ExitOk)
        return status;
    return warned && m_warningsAreErrors ? ExitWarnings : ExitOk;
}

/*
 * Carries out the set command: prepare() checks the options and turns each given field into header
 * bytes once, and run() puts those into every image's HeaderDocument and saves or compares.
 * m_title, m_maker, m_romId and m_version are filled by prepare() and read by run(), so prepare()
 * must come first, and a field with no value is left as it is. For each image the fields before
 * and after the edit are compared; the printed changes decide, through saveChanged(), what is
 * written. With --check the target is fixed and a difference in any image makes the exit status 4.
 */
#include "SetCommand.h"

#include "FileName.h"
#include "HeaderCharset.h"
#include "HeaderDocument.h"
#include "HeaderText.h"
#include "Output.h"
#include "RomHeader.h"
#include "TitleInput.h"

#include <QCommandLineParser>

namespace {

// The option names, used both to declare the options and to read them.
const QString titleOption = QStringLiteral("title");
const QString titleHexOption = QStringLiteral("title-hex");
const QString makerOption = QStringLiteral("maker");
const QString idOption = QStringLiteral("id");
const QString versionOption = QStringLiteral("version");
const QString checkOption = QStringLiteral("check");

} // namespace

QString SetCommand::summary() const
{
    return QStringLiteral("Changes the title, maker code, ROM ID or version of each image.");
}

QString SetCommand::details() const
{
    return QStringLiteral(
        "Typed text takes printable ASCII and half-width katakana, the characters\n"
        "the console's software and emulators (which read Shift-JIS) show as typed.\n"
        "In the title, full-width katakana and hiragana become half-width katakana\n"
        "with separate sound marks (\u30AC becomes \uFF76\uFF9E), and full-width ASCII\n"
        "becomes ASCII. The title is padded with spaces to 20 bytes; --title-hex\n"
        "writes any bytes. The maker code (2 bytes) and ROM ID (4 bytes) are\n"
        "upper-cased. Any other character, or a field too long, is an error naming\n"
        "the character and its place, and nothing is written.\n"
        "Prints each field that changes as \"field: old -> new\" (with \"FILE: \" in\n"
        "front when several images are given). An image whose fields do not change\n"
        "is not written again, unless -o names a file.\n"
        "--check writes nothing: it prints the fields whose values differ from the\n"
        "ones given, as \"field: current -> given\", and exits with status 4 when any\n"
        "does (0 when the header already holds them all).\n");
}

void SetCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption({titleOption, QStringLiteral("The title."), QStringLiteral("TEXT")});
    parser.addOption({titleHexOption,
                      QStringLiteral("The title as header bytes in hexadecimal (up to 40 digits; spaces between "
                                     "the bytes allowed, as info shows them)."),
                      QStringLiteral("HEX")});
    parser.addOption({makerOption, QStringLiteral("The maker code, two characters."), QStringLiteral("XX")});
    parser.addOption({idOption, QStringLiteral("The ROM ID, four characters."), QStringLiteral("XXXX")});
    parser.addOption({versionOption, QStringLiteral("The version: N or 1.N, N from 0 to 255."), QStringLiteral("N")});
    addWriteOptions(parser);
    parser.addOption({checkOption, QStringLiteral("Writes nothing; exits with status 4 when a field differs.")});
}

bool SetCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    // Emptied so fields of an earlier prepare() are not carried into this one.
    m_title.reset();
    m_maker.reset();
    m_romId.reset();
    m_version.reset();
    // Both would fill m_title, so one would silently replace the other.
    if (parser.isSet(titleOption) && parser.isSet(titleHexOption)) {
        *error = QStringLiteral("give either --title or --title-hex");
        return false;
    }
    // Typed fields are text: a byte the command line gave that is not UTF-8
    // (a Latin-1 "\xE9") is named as the byte it is.
    QString problem;
    // Every value is checked before any conversion, so a byte that is not UTF-8 is named as a byte
    // instead of as a character the header refuses.
    for (const QString &option : {titleOption, titleHexOption, makerOption, idOption, versionOption}) {
        problem = FileName::notTextProblem(parser.value(option));
        if (!problem.isEmpty()) {
            *error = QStringLiteral("--%1: ").arg(option) + problem;
            return false;
        }
    }
    if (parser.isSet(titleOption)) {
        // On failure titleBytes gives nothing and fills problem, which becomes the error after the
        // option name.
        m_title = titleBytes(parser.value(titleOption), &problem);
        if (!m_title) {
            *error = QStringLiteral("--title: ") + problem;
            return false;
        }
    }
    if (parser.isSet(titleHexOption)) {
        m_title = titleHexBytes(parser.value(titleHexOption), &problem);
        if (!m_title) {
            *error = QStringLiteral("--title-hex: ") + problem;
            return false;
        }
    }
    if (parser.isSet(makerOption)) {
        // The maker code must fit the header's maker field length; the ROM ID below uses the ROM
        // ID length the same way.
        m_maker = codeBytes(parser.value(makerOption), RomHeader::ManufacturerIdLength, &problem);
        if (!m_maker) {
            *error = QStringLiteral("--maker: ") + problem;
            return false;
        }
    }
    if (parser.isSet(idOption)) {
        m_romId = codeBytes(parser.value(idOption), RomHeader::RomIdLength, &problem);
        if (!m_romId) {
            *error = QStringLiteral("--id: ") + problem;
            return false;
        }
    }
    if (parser.isSet(versionOption)) {
        // parseVersion gives nothing for text that is not a version, which is reported with the
        // accepted forms.
        m_version = HeaderDocument::parseVersion(parser.value(versionOption));
        if (!m_version) {
            *error = QStringLiteral("--version: \"%1\" is not a version; give 0 to 255 or 1.0 to 1.255")
                         .arg(parser.value(versionOption));
            return false;
        }
    }
    // At least one field must be given, or there is nothing to do.
    if (!m_title && !m_maker && !m_romId && !m_version) {
        *error = QStringLiteral("nothing to set; give --title, --title-hex, --maker, --id or --version");
        return false;
    }
    m_check = parser.isSet(checkOption);
    if (m_check) {
        // -o is looked at directly because under --check readWriteOptions is never called.
        if (parser.isSet(QStringLiteral("o"))) {
            *error = QStringLiteral("--check writes nothing and takes no -o");
            return false;
        }
        // A fixed target takes the place of the write options under --check.
        m_target = WriteTarget{QString(), true};
        return true;
    }
    return readWriteOptions(parser, files, &m_target, error);
}

int SetCommand::run(const QStringList &files, CommandContext &context)
{
    // Set before any image is handled, so Output knows from the start whether the image goes to
    // standard output.
    context.output.setImageOnStandardOutput(m_target.toStandardOutput());
    HeaderDocument &document = context.document;
    bool differs = false;
    const int status = forEachImage(files, context, [&](const QString &path) {
        // before is the document's view of the fields; after is read back from the image bytes
        // once apply() has run, so the changes listed are those the bytes really got.
        const HeaderDocument::Fields before = document.fields();
        HeaderDocument::Fields edited = before;
        if (m_title)
            edited.title = HeaderCharset::bytesToText(*m_title);
        if (m_maker)
            edited.manufacturerId = HeaderCharset::bytesToText(*m_maker);
        if (m_romId)
            edited.romId = HeaderCharset::bytesToText(*m_romId);
        if (m_version)
            edited.version = *m_version;
        // Every field came from header bytes, so the edit always has bytes.
        document.apply(edited);
        const HeaderDocument::Fields after = document.imageFields();

        // The file name goes in front of each line only when several arguments were given.
        const QString changes = headerChanges(before, after, linePrefix(path, files.size() > 1));
        // Once any image differs, it stays set for the rest of the batch.
        differs = differs || !changes.isEmpty();
        // saveChanged gets the change lines so it can leave an unchanged image unwritten.
        return saveChanged(path, m_target, changes, context);
    });
    // Status 4 only under --check and when every image was handled; a failure's status wins.
    return status == ExitOk && m_check && differs ? ExitMismatch : status;
}

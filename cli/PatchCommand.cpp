/*
 * Runs the "patch" command, whose first file word picks one of three actions: apply a patch to a
 * ROM, make a patch from two images, or describe patches. prepare must run before run: it sets
 * m_action, checks that each option belongs to that action and that the operand count fits,
 * resolves the output path and the patch format, and refuses an output that is one of the files
 * the run reads. run then passes files[1] and files[2], or every file after the action word, to
 * apply, make or info. apply checks the patch, the source and the result in turn before anything
 * is written, then reports header, size and DAT changes. All three report through context.output
 * and return ExitOk or ExitFileFailed.
 */
#include "PatchCommand.h"

#include "DatOptions.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "FileNameText.h"
#include "FileProblem.h"
#include "HeaderDocument.h"
#include "HeaderText.h"
#include "ImageSource.h"
#include "OptionNames.h"
#include "Output.h"
#include "OutputFile.h"
#include "Patch.h"
#include "PatchFile.h"
#include "PatchNumbers.h"
#include "PipedImage.h"
#include "RomHeader.h"
#include "RomMirror.h"

#include <QCommandLineParser>
#include <QJsonObject>


namespace {

const QString ignoreChecksumOption = QStringLiteral("ignore-checksum");
const QString formatOption = QStringLiteral("format");

// Hex text of a CRC32 as PatchNumbers::hex gives it, used alike in problem lines, text output and
// JSON values.
QString crcText(quint32 crc)
{
    return QString::fromLatin1(PatchNumbers::hex(crc));
}

// "FILE" as a message names it: standard input for "-".
QString named(const QString &path)
{
    return PipedImage::isStream(path) ? QStringLiteral("standard input") : FileName(path).shown();
}

// Why the image is not the source the patch expects, and when it differs only
// by mirroring (an overdump, or a copy padded for a flash cartridge), the
// command that makes it that source.
QString sourceMismatch(QByteArrayView rom, quint32 romCrc, const PatchInfo &info)
{
    // Dereferences both sourceSize and sourceCrc32; apply calls this only once sourceSize is known
    // to be set.
    const qint64 expected = *info.sourceSize;
    QString text = QStringLiteral("the patch expects an image of %1 bytes with CRC32 %2; this one is %3 bytes with CRC32 %4")
                       .arg(expected)
                       .arg(crcText(*info.sourceCrc32))
                       .arg(rom.size())
                       .arg(crcText(romCrc));
    // The mirroring hint is added only when the image repeats a part, the expected size differs
    // from the image's own, and the expected size is a whole number of parts. Otherwise only the
    // plain size and CRC text is returned.
    const qint64 part = RomMirror::smallestPart(rom);
    if (part == 0 || expected == rom.size() || expected % part != 0)
        return text;
    const quint32 partCrc = PatchNumbers::crc32(rom.first(part));
    // The CRC of expected / part copies of the part must equal the expected CRC, so the hint
    // appears only when mirroring really yields the source. Example: a 2 MiB image of two equal 1
    // MiB halves, with 1 MiB expected, gives part = 1 MiB and one copy, whose CRC is compared.
    if (RomMirror::copiesCrc32(partCrc, part, expected / part) != *info.sourceCrc32)
        return text;
    // Example: with a 4 MiB image made of 512 KiB parts and 1 MiB expected, the part is smaller
    // than expected, so the fix reads trim, then pad --size 1048576. A 2 MiB image of 1 MiB parts
    // gives "2 copies" and trim alone.
    if (expected < rom.size()) {
        // The copy count is named only when the image size is a whole multiple of the expected
        // size.
        const QString what = rom.size() % expected == 0
                                 ? QStringLiteral("%1 copies of the image the patch expects").arg(rom.size() / expected)
                                 : QStringLiteral("copies of the image the patch expects");
        const QString fix = part == expected
                                ? QStringLiteral("\"tamaro trim\"")
                                : QStringLiteral("\"tamaro trim\", then \"tamaro pad --size %1\",").arg(expected);
        return text + QStringLiteral(" (it is %1, an overdump or a padded copy: %2 makes it that image)").arg(what, fix);
    }
    // The image is smaller than expected: with a 1 MiB image and 4 MiB expected, the text reads "4
    // copies" with pad --size 4194304.
    return text + QStringLiteral(" (the patch expects %1 copies of it, a padded copy: \"tamaro pad --size %2\" makes it "
                                 "that image)")
                      .arg(expected / rom.size())
                      .arg(expected);
}

// Whether path, as given on the command line, names the same file as out.
bool sameFile(const QString &path, const std::optional<FileIdentity> &out)
{
    // An output with no identity, for example one that does not exist yet, matches nothing.
    if (!out)
        return false;
    if (PipedImage::isStream(path))
        return FileIdentity::ofStandardInput() == out;
    // A member of an archive is read from the archive.
    QByteArray archive;
    QByteArray member;
    // For ARCHIVE#MEMBER the archive itself is compared, since writing over the archive would
    // replace the file the member is read from.
    if (ImageSource::splitMember(FileName(path).native(), &archive, &member))
        return FileIdentity::of(archive) == out;
    return FileIdentity::of(FileName(path).native()) == out;
}

} // namespace

QString PatchCommand::summary() const
{
    return QStringLiteral("Applies, makes or describes IPS, UPS and BPS patches.");
}

QString PatchCommand::missingFilesText() const
{
    return QStringLiteral("give apply ROM PATCH, make ORIGINAL MODIFIED or info PATCH...");
}

QString PatchCommand::details() const
{
    return QStringLiteral(
        "apply ROM PATCH -o OUT: writes the patched image to OUT (\"-\": standard\n"
        "  output), never over ROM or PATCH; a ROM of \"-\" is read from standard input\n"
        "  and goes to standard output when -o is not given. A UPS or BPS patch names\n"
        "  the size and CRC32 of the image it expects and of the one it makes: a ROM\n"
        "  that is not the one expected, or a result that is not the one promised, is\n"
        "  refused and nothing is written, unless --ignore-checksum is given (then a\n"
        "  warning is told). A ROM that is an overdump or a padded copy of the image\n"
        "  expected is named so, with the command that makes it that image (tamaro\n"
        "  trim, tamaro pad --size). An IPS patch names no image: --dat tells the DAT\n"
        "  entry the ROM is before and after. Prints the header fields the patch\n"
        "  changes as set prints them (title: \"OLD\" -> \"NEW\") and the size when\n"
        "  it changes.\n"
        "make ORIGINAL MODIFIED -o PATCH: writes the patch that turns ORIGINAL into\n"
        "  MODIFIED, in the format --format names, else the one PATCH's extension\n"
        "  names (.bps, .ips, .ups); BPS for \"-o -\" without --format. BPS, the\n"
        "  smallest, copies what the original (or the image made so far) holds\n"
        "  elsewhere; IPS reaches only 16 MiB and carries no checksum. Prints the\n"
        "  patch's format, size and number of records or actions.\n"
        "info PATCH...: the format, the sizes and CRC32s of the images it expects and\n"
        "  makes, its own CRC32, its records (IPS), hunks (UPS) or actions (BPS) and\n"
        "  the BPS metadata; with --dat the DAT entry of the image it expects, so you\n"
        "  know which dump to find. --json prints one JSON array of them.\n"
        "A file that is no patch, or a damaged one, is told on one line and nothing\n"
        "is written.\n");
}

void PatchCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption({OptionNames::output, QStringLiteral("apply: the patched image; make: the patch (\"-\": standard output)."),
                      QStringLiteral("OUT")});
    parser.addOption({OptionNames::dryRun, QStringLiteral("apply, make: prints what would be done and writes nothing.")});
    parser.addOption({ignoreChecksumOption,
                      QStringLiteral("apply: applies a UPS or BPS patch to an image it does not name, with a warning.")});
    parser.addOption({formatOption, QStringLiteral("make: the patch format: bps (the default), ips or ups."),
                      QStringLiteral("FORMAT")});
    parser.addOption({OptionNames::json, QStringLiteral("info: prints one JSON array with an object per patch.")});
    DatOptions::add(parser, QStringLiteral("apply, info: names the DAT entry of the image before and after, or the one "
                                           "the patch expects; may be given several times."));
}

bool PatchCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    // The first file is the action word. The remaining files are its operands.
    const QString &word = files.first();
    const QStringList rest = files.mid(1);
    if (word == u"apply") {
        m_action = Action::Apply;
    } else if (word == u"make") {
        m_action = Action::Make;
    } else if (word == u"info") {
        m_action = Action::Info;
    } else {
        *error = QStringLiteral("\"%1\" is no action; give apply, make or info").arg(FileName::bytesShown(word));
        return false;
    }
    // Each option belongs to some of the actions.
    const QList<std::pair<QString, QList<Action>>> owners = {
        {OptionNames::output, {Action::Apply, Action::Make}},  {OptionNames::dryRun, {Action::Apply, Action::Make}},
        {ignoreChecksumOption, {Action::Apply}},        {formatOption, {Action::Make}},
        {OptionNames::json, {Action::Info}},                   {OptionNames::dat, {Action::Apply, Action::Info}},
    };
    for (const auto &[option, actions] : owners) {
        if (parser.isSet(option) && !actions.contains(m_action)) {
            *error = QStringLiteral("%1%2 is not an option of patch %3")
                         .arg(option.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), option, word);
            return false;
        }
    }
    // Operand counts: apply and make take exactly two; info takes one or more.
    switch (m_action) {
    case Action::Apply:
        if (rest.size() != 2) {
            *error = QStringLiteral("patch apply takes a ROM and a PATCH");
            return false;
        }
        break;
    case Action::Make:
        if (rest.size() != 2) {
            *error = QStringLiteral("patch make takes an ORIGINAL and a MODIFIED image");
            return false;
        }
        break;
    case Action::Info:
        if (rest.isEmpty()) {
            *error = QStringLiteral("patch info takes one PATCH or more");
            return false;
        }
        break;
    }
    // All option state is reset here, so a format or DATs from an earlier prepare call do not
    // carry over.
    m_outputPath = parser.value(OptionNames::output);
    m_dryRun = parser.isSet(OptionNames::dryRun);
    m_ignoreChecksum = parser.isSet(ignoreChecksumOption);
    m_json = parser.isSet(OptionNames::json);
    m_format.reset();
    m_dats = DatSet();
    // info writes nothing, so the output, terminal, format and same-file checks below are skipped
    // for it.
    if (m_action == Action::Info)
        return DatOptions::read(parser, rest, &m_dats, error);

    // -o was given but with an empty value, which the empty-path default below must not mistake
    // for no -o.
    if (parser.isSet(OptionNames::output) && m_outputPath.isEmpty()) {
        *error = QStringLiteral("-o takes a file name");
        return false;
    }
    // Without -o, apply reading the ROM from "-" writes to standard output. Otherwise only a dry
    // run may go without an output.
    if (m_outputPath.isEmpty()) {
        if (m_action == Action::Apply && PipedImage::isStream(rest.first())) {
            m_outputPath = PipedImage::StreamName.toString();
        } else if (!m_dryRun) {
            *error = m_action == Action::Apply ? QStringLiteral("give -o OUT, the file the patched image goes to")
                                               : QStringLiteral("give -o PATCH, the file the patch goes to");
            return false;
        }
    }
    const FileName out(m_outputPath);
    const bool toStandardOutput = PipedImage::isStream(m_outputPath);
    // Only a real file name is checked for validity; "-" and the empty dry-run path are not.
    if (!m_outputPath.isEmpty() && !toStandardOutput && !out.isValid()) {
        *error = QStringLiteral("-o: ") + FileName::invalidText();
        return false;
    }
    // Binary data is never sent to a terminal, unless it is a dry run, which writes nothing.
    if (toStandardOutput && !m_dryRun && PipedImage::standardOutputIsTerminal()) {
        *error = QStringLiteral("standard output is a terminal, which takes no %1; redirect it to a file or a pipe")
                     .arg(m_action == Action::Apply ? QStringLiteral("image") : QStringLiteral("patch"));
        return false;
    }
    // The format is chosen in this order: --format, then BPS for standard output or a dry run
    // without -o, then the extension after the last dot. Example: "hack.v2.ips" gives "ips". A
    // name without a dot gives no format, and so an error.
    if (m_action == Action::Make) {
        if (parser.isSet(formatOption)) {
            m_format = Patch::formatNamed(parser.value(formatOption));
            if (!m_format) {
                *error = QStringLiteral("--format: \"%1\" is no patch format; give bps, ips or ups")
                             .arg(FileName::bytesShown(parser.value(formatOption)));
                return false;
            }
        } else if (toStandardOutput || m_outputPath.isEmpty()) {
            m_format = PatchInfo::Format::Bps;
        } else {
            const QString extension = m_outputPath.mid(m_outputPath.lastIndexOf(QLatin1Char('.')) + 1);
            m_format = m_outputPath.contains(QLatin1Char('.')) ? Patch::formatNamed(extension) : std::nullopt;
            if (!m_format) {
                *error = QStringLiteral("-o: %1: the extension names no patch format; end the name in .bps, .ips or "
                                        ".ups, or give --format")
                             .arg(out.shown());
                return false;
            }
        }
    }
    // The result never replaces a file the run reads.
    if (!m_outputPath.isEmpty() && !toStandardOutput) {
        const std::optional<FileIdentity> target = FileIdentity::of(out.native());
        const QStringList reads = rest + DatOptions::paths(parser);
        for (qsizetype i = 0; i < reads.size(); ++i) {
            if (sameFile(reads[i], target)) {
                const QString what = i >= rest.size()                            ? QStringLiteral("the DAT")
                                     : m_action == Action::Make                  ? QStringLiteral("an image")
                                     : i == 0                                    ? QStringLiteral("the ROM")
                                                                                 : QStringLiteral("the patch");
                *error = QStringLiteral("-o: %1: it is %2 read from %3; the %4 goes to another file")
                             .arg(out.shown(), what, named(reads[i]),
                                  m_action == Action::Apply ? QStringLiteral("patched image") : QStringLiteral("patch"));
                return false;
            }
        }
    }
    // DATs are read only after every cheaper check has passed. make takes no --dat, so it has none
    // to read.
    if (m_action == Action::Apply)
        return DatOptions::read(parser, rest, &m_dats, error);
    return true;
}

int PatchCommand::run(const QStringList &files, CommandContext &context)
{
    // files[0] is the action word. prepare has made sure that apply and make have exactly two
    // operands after it.
    switch (m_action) {
    case Action::Apply: return apply(files[1], files[2], context);
    case Action::Make: return make(files[1], files[2], context);
    case Action::Info: break;
    }
    return info(files.mid(1), context);
}

std::optional<QByteArray> PatchCommand::readImage(const QString &path, CommandContext &context)
{
    // Reads an image from standard input, from an archive holding a single image, from an archive
    // member, or from a loose file. On failure it reports the problem against path and returns
    // nullopt.
    const FileName name(path);
    if (!name.isValid()) {
        context.output.problem(path, FileName::invalidText());
        return std::nullopt;
    }
    ImageSource::Item item;
    if (PipedImage::isStream(path)) {
        item = ImageSource::readStandardInput();
    } else if (ImageSource::unitFor(name.native()).archive) {
        // An archive: the image it holds, when it holds one only.
        ImageSource source({name.native()});
        // An archive that yields no item at all has no image to offer.
        std::optional<ImageSource::Item> first = source.next();
        if (!first) {
            context.output.problem(path, QStringLiteral("no image found"));
            return std::nullopt;
        }
        item = std::move(*first);
        // Only when the first item loaded is a second one looked for. A failing first item is
        // reported below with its own reason.
        if (item.ok() && source.next()) {
            context.output.problem(path, QStringLiteral("the archive holds more than one image; name one as %1#MEMBER")
                                             .arg(FileName(path).shown()));
            return std::nullopt;
        }
    } else {
        // A loose file, or an archive's member named as ARCHIVE#MEMBER.
        QByteArray archive;
        QByteArray member;
        // ARCHIVE#MEMBER goes through ImageSource. If that yields nothing, a default Item is used
        // and is reported below if it is not ok.
        if (ImageSource::splitMember(name.native(), &archive, &member))
            item = ImageSource({name.native()}).next().value_or(ImageSource::Item{});
        else
            item = ImageSource::readFile(name.native());
    }
    if (!item.ok()) {
        // The item's own problem text wins. Otherwise the reason is built from its load status and
        // error.
        context.output.problem(path, item.problem.isEmpty() ? FileProblem::loadReason(item.fileName, item.status, item.error)
                                                            : item.problem);
        return std::nullopt;
    }
    return item.bytes;
}

std::optional<Patch> PatchCommand::readPatch(const QString &path, CommandContext &context, const QByteArray *rom)
{
    // Reports the problem line and, in JSON mode, an error object with a status code. The returned
    // nullopt converts to the caller's optional<Patch>.
    const auto fail = [&](const QString &status, const QString &text) {
        context.output.problem(path, text);
        // The reason is the problem line, as for an image (none for a name the file system cannot take).
        if (context.output.isJson())
            context.output.addError(path, status, text, status == u"InvalidName" ? QString() : text);
        return std::nullopt;
    };
    const FileName name(path);
    if (!name.isValid())
        return fail(QStringLiteral("InvalidName"), FileName::invalidText());
    QString problem;
    std::optional<QByteArray> bytes;
    if (PipedImage::isStream(path)) {
        // One byte past the limit is read, so that a stream longer than the limit is not cut down
        // to a size that looks acceptable.
        bytes = PipedImage::readStandardInput(PatchNumbers::MaxPatchSize + 1);
        if (bytes->isEmpty())
            return fail(QStringLiteral("LoadEmpty"), QStringLiteral("standard input is empty"));
    } else {
        bytes = PatchFile::read(name.native(), &problem);
        if (!bytes)
            return fail(QStringLiteral("LoadOpenFailed"), problem);
    }
    std::optional<Patch> patch = Patch::read(*bytes, &problem);
    if (patch)
        return patch;
    // When the "patch" is byte for byte the ROM, the two operands were likely given in the wrong
    // order, and the message says so. It keeps the "not a patch" prefix, so the status stays
    // NotAPatch.
    if (rom && *rom == *bytes)
        problem = QStringLiteral("not a patch: it is the ROM image itself; give the ROM first, then the patch");
    // The status follows the message: "not a patch" text is NotAPatch; any other read failure
    // counts as a damaged patch.
    return fail(problem.startsWith(QLatin1String("not a patch")) ? QStringLiteral("NotAPatch")
                                                                  : QStringLiteral("DamagedPatch"),
                problem);
}

bool PatchCommand::writeOutput(const QByteArray &bytes, CommandContext &context) const
{
    // "-" goes to standard output through Output. Any other path goes through OutputFile, whose
    // empty result means success.
    if (PipedImage::isStream(m_outputPath)) {
        QString problem;
        if (!context.output.writeData(bytes, &problem)) {
            context.output.problem(m_outputPath, QStringLiteral("the %1 could not be written to standard output (%2)")
                                                     .arg(m_action == Action::Apply ? QStringLiteral("image")
                                                                                    : QStringLiteral("patch"),
                                                          problem));
            return false;
        }
        return true;
    }
    const QString problem = OutputFile::write(FileName(m_outputPath).native(), bytes);
    if (!problem.isEmpty()) {
        context.output.problem(m_outputPath, QStringLiteral("the file could not be written (%1)").arg(problem));
        return false;
    }
    return true;
}

QString PatchCommand::datLine(const QString &label, const QByteArray &image) const
{
    // Builds one "label: GAME (ROM)" line for the DAT entry the image matches. Copies and Trimmed
    // matches add the copy count. A leading backslash marks a line whose names are shown escaped.
    const std::optional<DatMatch> match = m_dats.match(image);
    if (!match)
        return label + QStringLiteral(": no entry matches\n");
    const DatFile::Entry &entry = *match->entry;
    const bool escaped = Output::isEscaped(entry.game) || Output::isEscaped(entry.rom);
    QString how;
    if (match->how == DatMatch::How::Copies)
        how = QStringLiteral(", %1 copies of it").arg(match->copies);
    else if (match->how == DatMatch::How::Trimmed)
        how = QStringLiteral(", it is %1 copies of the image").arg(match->copies);
    return (escaped ? QStringLiteral("\\") : QString()) + label
           + QStringLiteral(": %1 (%2)%3\n").arg(Output::datText(entry.game), Output::datText(entry.rom), how);
}

int PatchCommand::apply(const QString &romPath, const QString &patchPath, CommandContext &context)
{
    Output &output = context.output;
    // Output is told up front whether standard output carries the image. A dry run writes no
    // image, so it does not.
    output.setImageOnStandardOutput(!m_dryRun && PipedImage::isStream(m_outputPath));
    const std::optional<QByteArray> rom = readImage(romPath, context);
    if (!rom)
        return ExitFileFailed;
    // The ROM is passed in so that a patch file equal to the ROM can be named as swapped operands.
    const std::optional<Patch> patch = readPatch(patchPath, context, &*rom);
    if (!patch)
        return ExitFileFailed;
    const PatchInfo &info = patch->info();
    const QString nothingWritten = QStringLiteral("; nothing written");
    const QString anyway = QStringLiteral("; applied anyway (--ignore-checksum)");
    const QString ifIgnored = QStringLiteral("; nothing written (--ignore-checksum applies it anyway)");
    // An IPS patch with no records and no truncation size changes nothing, so it is refused
    // outright.
    if (info.format == PatchInfo::Format::Ips && info.records == 0 && !info.targetSize) {
        output.problem(patchPath, QStringLiteral("the patch holds no records: it changes nothing") + nothingWritten);
        return ExitFileFailed;
    }
    // A patch whose trailing CRC does not match its bytes is refused, unless --ignore-checksum is
    // given, in which case it is only warned about.
    if (!info.patchCrc32Matches) {
        const QString text = QStringLiteral("the patch is damaged: the CRC32 it ends with is not that of its bytes");
        if (!m_ignoreChecksum) {
            output.problem(patchPath, text + ifIgnored);
            return ExitFileFailed;
        }
        output.problem(patchPath, QStringLiteral("warning: ") + text + anyway);
    }
    const quint32 romCrc = PatchNumbers::crc32(*rom);
    // Only patches that name a source size (UPS, BPS) are checked against the ROM. The
    // already-patched check comes first and is refused even with --ignore-checksum, since applying
    // again would not give the promised image.
    if (info.sourceSize) {
        const bool isSource = info.isSource(rom->size(), romCrc);
        if (!isSource && info.isTarget(rom->size(), romCrc)) {
            output.problem(romPath, QStringLiteral("the image is already the one the patch makes (its size and CRC32)")
                                        + nothingWritten);
            return ExitFileFailed;
        }
        if (!isSource) {
            const QString text = sourceMismatch(*rom, romCrc, info);
            if (!m_ignoreChecksum) {
                output.problem(romPath, text + ifIgnored);
                return ExitFileFailed;
            }
            output.problem(romPath, QStringLiteral("warning: ") + text + anyway);
        }
    }
    QString problem;
    // Application can still fail on the patch's own contents. The reason is reported against the
    // patch file.
    const std::optional<QByteArray> target = patch->apply(*rom, &problem);
    if (!target) {
        output.problem(patchPath, problem + nothingWritten);
        return ExitFileFailed;
    }
    // Nothing reads an image without a header: no such file is made.
    if (!RomHeader::fits(int32_t(target->size()))) {
        output.problem(patchPath, QStringLiteral("the patched image is %1 bytes, too short to hold a header")
                                      .arg(target->size())
                                      + nothingWritten);
        return ExitFileFailed;
    }
    // The promised result CRC is checked after applying. A mismatch is refused unless
    // --ignore-checksum is given, and is reported against the ROM.
    if (info.targetCrc32) {
        const quint32 targetCrc = PatchNumbers::crc32(*target);
        if (targetCrc != *info.targetCrc32) {
            const QString text = QStringLiteral("the patched image's CRC32 is %1, not the %2 the patch promises")
                                     .arg(crcText(targetCrc), crcText(*info.targetCrc32));
            if (!m_ignoreChecksum) {
                output.problem(romPath, text + ifIgnored);
                return ExitFileFailed;
            }
            output.problem(romPath, QStringLiteral("warning: ") + text + QStringLiteral("; written anyway (--ignore-checksum)"));
        }
    }
    QString changes;
    HeaderDocument &document = context.document;
    // The fields are read from the header alone, at the same place from the
    // end in the image's last kilobyte as in the whole image, which is not copied.
    const auto headerPart = [](const QByteArray &image) { return QByteArrayView(image).last(std::min<qsizetype>(image.size(), 1024)); };
    // The "before" fields are copied out before the second load replaces the document. If the
    // ROM's header cannot be loaded, no field changes are listed, but size and DAT lines still
    // are.
    if (document.loadBytes(romPath, headerPart(*rom))) {
        const HeaderDocument::Fields before = document.imageFields();
        if (document.loadBytes(romPath, headerPart(*target)))
            changes = headerChanges(before, document.imageFields());
        document.close();
    }
    // The size line is added only when the patch grows or shrinks the image.
    if (target->size() != rom->size())
        changes += QStringLiteral("size: %1 -> %2\n").arg(rom->size()).arg(target->size());
    if (!m_dats.isEmpty())
        changes += datLine(QStringLiteral("dat before"), *rom) + datLine(QStringLiteral("dat after"), *target);
    // The image is written before the summary, so a failed write prints no change list. A dry run
    // prints the summary without writing.
    if (!m_dryRun && !writeOutput(*target, context))
        return ExitFileFailed;
    output.write(changes);
    return ExitOk;
}

int PatchCommand::make(const QString &originalPath, const QString &modifiedPath, CommandContext &context)
{
    Output &output = context.output;
    output.setImageOnStandardOutput(!m_dryRun && PipedImage::isStream(m_outputPath));
    const std::optional<QByteArray> original = readImage(originalPath, context);
    if (!original)
        return ExitFileFailed;
    const std::optional<QByteArray> modified = readImage(modifiedPath, context);
    if (!modified)
        return ExitFileFailed;
    // Identical images give no patch to make, so the run fails before any diff is made.
    if (*original == *modified) {
        output.problem(modifiedPath, QStringLiteral("the image is the same as %1: there is nothing to patch; nothing written")
                                         .arg(named(originalPath)));
        return ExitFileFailed;
    }
    QString problem;
    // m_format is always set by prepare for make, from --format, the default or the extension.
    const std::optional<QByteArray> bytes = Patch::make(*m_format, *original, *modified, &problem);
    if (!bytes) {
        output.problem(modifiedPath, problem + QStringLiteral("; nothing written"));
        return ExitFileFailed;
    }
    // The new patch is read back only to count its records. If that read fails, the count shows as
    // 0, but the patch is still written.
    const std::optional<Patch> made = Patch::read(*bytes, &problem);
    if (!m_dryRun && !writeOutput(*bytes, context))
        return ExitFileFailed;
    const qint64 count = made ? made->info().records : 0;
    // The count noun follows the format: records for IPS, hunks for UPS, actions for BPS. An "s"
    // is added unless the count is 1, as in "3 hunks".
    const char *records = *m_format == PatchInfo::Format::Ips   ? "record"
                          : *m_format == PatchInfo::Format::Ups ? "hunk"
                                                                : "action";
    output.write(QStringLiteral("patch: %1, %2 bytes, %3 %4%5\n")
                     .arg(PatchInfo::formatName(*m_format))
                     .arg(bytes->size())
                     .arg(count)
                     .arg(QLatin1String(records), count == 1 ? QString() : QStringLiteral("s")));
    return ExitOk;
}

int PatchCommand::info(const QStringList &patchPaths, CommandContext &context)
{
    Output &output = context.output;
    // JSON mode is set before any patch is read, so that readPatch's failures also add JSON error
    // objects.
    output.setJson(m_json);
    int status = ExitOk;
    bool first = true;
    // Each patch is handled on its own. A failed one sets the exit status to ExitFileFailed, but
    // the rest are still described.
    for (const QString &path : patchPaths) {
        const std::optional<Patch> patch = readPatch(path, context);
        if (!patch) {
            status = ExitFileFailed;
            continue;
        }
        const PatchInfo &info = patch->info();
        const bool ips = info.format == PatchInfo::Format::Ips;
        const char *recordsName = ips ? "records" : info.format == PatchInfo::Format::Ups ? "hunks" : "actions";
        // The DAT entry of the image the patch expects, by size and CRC32.
        const DatFile::Entry *source = nullptr;
        QString sourceDat;
        if (info.sourceCrc32) {
            const QByteArray crc = PatchNumbers::hex(*info.sourceCrc32);
            for (qsizetype i = 0; i < m_dats.size() && !source; ++i) {
                for (const DatFile::Entry &entry : m_dats.dat(i).entries()) {
                    if (entry.size == *info.sourceSize && entry.crc32 == crc) {
                        source = &entry;
                        sourceDat = m_dats.path(i);
                        break;
                    }
                }
            }
        }
        if (m_json) {
            QJsonObject object;
            Output::insertPath(object, path);
            object.insert(QStringLiteral("format"), PatchInfo::formatName(info.format).toLower());
            // An absent value becomes JSON null. Sizes are stored as doubles, the JSON number
            // type.
            const auto optional = [&](const char *key, const auto &value) {
                object.insert(QLatin1String(key), value ? QJsonValue(double(*value)) : QJsonValue());
            };
            const auto optionalCrc = [&](const char *key, const std::optional<quint32> &value) {
                object.insert(QLatin1String(key), value ? QJsonValue(crcText(*value)) : QJsonValue());
            };
            optional("source_size", info.sourceSize);
            optionalCrc("source_crc32", info.sourceCrc32);
            optional("target_size", info.targetSize);
            optionalCrc("target_crc32", info.targetCrc32);
            optionalCrc("patch_crc32", info.patchCrc32);
            // Whether the patch CRC matches is null when the patch carries no CRC of its own.
            object.insert(QStringLiteral("patch_crc32_matches"), info.patchCrc32 ? QJsonValue(info.patchCrc32Matches) : QJsonValue());
            object.insert(QStringLiteral("records"), double(info.records));
            if (ips)
                object.insert(QStringLiteral("records_end"), double(info.recordsEnd));
            if (info.format == PatchInfo::Format::Bps)
                object.insert(QStringLiteral("metadata"), QString::fromUtf8(info.metadata));
            // source_dat appears only when DATs were given. It is null when no entry matched.
            if (!m_dats.isEmpty()) {
                QJsonObject entry;
                if (source) {
                    entry.insert(QStringLiteral("game"), source->game);
                    entry.insert(QStringLiteral("rom"), source->rom);
                    entry.insert(QStringLiteral("dat"), sourceDat);
                }
                object.insert(QStringLiteral("source_dat"), source ? QJsonValue(entry) : QJsonValue());
            }
            output.addObject(object);
            continue;
        }
        // Builds one "label: value" line of the text report.
        const auto line = [](const char *label, const QString &value) {
            return QLatin1String(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
        };
        const FileName name(path);
        QString text = name.lineStart() + line("file", PipedImage::isStream(path) ? QStringLiteral("-") : name.shown())
                       + line("format", PatchInfo::formatName(info.format));
        if (info.sourceSize)
            text += line("source size", QString::number(*info.sourceSize))
                    + line("source crc32", crcText(*info.sourceCrc32));
        if (info.targetSize)
            text += line("target size", QString::number(*info.targetSize)
                                            + (ips ? QStringLiteral(" (the patch cuts the image to it)") : QString()));
        if (info.targetCrc32)
            text += line("target crc32", crcText(*info.targetCrc32));
        if (info.patchCrc32)
            text += line("patch crc32", crcText(*info.patchCrc32)
                                            + (info.patchCrc32Matches ? QString()
                                                                      : QStringLiteral(" (damaged: its bytes give another)")));
        text += line(recordsName, QString::number(info.records));
        if (ips)
            text += line("writes up to", QStringLiteral("%1 bytes").arg(info.recordsEnd));
        if (info.format == PatchInfo::Format::Bps) {
            // Escaped from its bytes: one that is not UTF-8 is shown, not lost.
            text += (FileNameText::isEscaped(info.metadata) ? QStringLiteral("\\") : QString())
                    + line("metadata", QLatin1Char('"') + FileNameText::shown(info.metadata) + QLatin1Char('"'));
        }
        if (!m_dats.isEmpty()) {
            // An IPS patch carries no source size or CRC, so no entry could ever be found for it.
            if (ips) {
                text += line("source dat", QStringLiteral("unknown: an IPS patch names no image"));
            } else if (source) {
                const bool escaped = Output::isEscaped(source->game) || Output::isEscaped(source->rom);
                text += (escaped ? QStringLiteral("\\") : QString())
                        + line("source dat", QStringLiteral("%1 (%2)").arg(Output::datText(source->game), Output::datText(source->rom)));
            } else {
                text += line("source dat", QStringLiteral("no entry has the size and CRC32 the patch expects"));
            }
        }
        // A blank line separates one patch's block from the next; none precedes the first.
        output.write((first ? QString() : QStringLiteral("\n")) + text);
        first = false;
    }
    return status;
}

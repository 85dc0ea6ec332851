/*
 * Implements the pad command. prepare accepts exactly one of --size and --cart, resolves the
 * cartridge or parses the size, and then reads the write options. run pads each image with
 * RomMirror, either to that size or to the size FlashCartridges gives for the image's length. It
 * then saves the result with saveResized.
 */
#include "PadCommand.h"

#include "FlashCartridges.h"
#include "HeaderDocument.h"
#include "Output.h"
#include "RomMirror.h"

#include <QCommandLineParser>

namespace {

const QString sizeOption = QStringLiteral("size");
const QString cartOption = QStringLiteral("cart");

} // namespace

QString PadCommand::summary() const
{
    return QStringLiteral("Mirrors each image up to a larger size, as flash cartridges need.");
}

QString PadCommand::details() const
{
    return QStringLiteral(
        "The image must be a power of two in size; it is repeated until it is SIZE\n"
        "bytes, so its header stays at the end. SIZE is a power of two of at most 4\n"
        "MiB, written in bytes (\"4194304\", \"0x400000\"), K or KiB, M or MiB (\"2M\"),\n"
        "or Kbit and Mbit (\"16Mbit\"). Prints \"size: OLD -> NEW\" (after \"FILE: \" when\n"
        "several images are given); an image already SIZE bytes is left as it is.\n"
        "--cart NAME pads for a flash cartridge instead (\"tamaro carts\" lists them):\n"
        "up to the size it wants, and an image larger than it holds is refused.\n");
}

void PadCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption({sizeOption, QStringLiteral("The size to pad to."), QStringLiteral("SIZE")});
    parser.addOption({cartOption, QStringLiteral("The flash cartridge to pad for, instead of --size."), QStringLiteral("NAME")});
    addWriteOptions(parser);
}

bool PadCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    // The reset keeps a --size run from inheriting a cartridge set by an earlier prepare.
    m_cartridge = nullptr;
    // Equal results mean both options or neither were given, and either case is refused.
    if (parser.isSet(sizeOption) == parser.isSet(cartOption)) {
        *error = QStringLiteral("give either --size or --cart");
        return false;
    }
    if (parser.isSet(cartOption)) {
        m_cartridge = FlashCartridges::find(parser.value(cartOption));
        if (!m_cartridge) {
            *error = QStringLiteral("--cart: no cartridge \"%1\"; \"tamaro carts\" lists them").arg(parser.value(cartOption));
            return false;
        }
        return readWriteOptions(parser, files, &m_target, error);
    }
    QString problem;
    const std::optional<qint64> size = RomMirror::parseSize(parser.value(sizeOption), &problem);
    if (!size) {
        *error = QStringLiteral("--size: ") + problem;
        return false;
    }
    m_size = *size;
    return readWriteOptions(parser, files, &m_target, error);
}

int PadCommand::run(const QStringList &files, CommandContext &context)
{
    // This is set before the loop, so text output moves to standard error when the padded image
    // goes to standard output.
    context.output.setImageOnStandardOutput(m_target.toStandardOutput());
    return forEachImage(files, context, [&](const QString &path) {
        const RomImage &image = context.document.image();
        QString problem;
        // m_size is used as is unless a cartridge decides the size for each image.
        std::optional<qint64> size = m_size;
        if (m_cartridge) {
            size = FlashCartridges::paddedSize(*m_cartridge, image.length, &problem);
            if (!size) {
                context.output.problem(path, problem);
                return false;
            }
        }
        const QByteArrayView bytes = image.view();
        // A cartridge that wants no more than the image has takes it as it is.
        const std::optional<QByteArray> padded =
            *size == image.length ? std::optional<QByteArray>(bytes.toByteArray()) : RomMirror::pad(bytes, *size, &problem);
        if (!padded) {
            context.output.problem(path, problem);
            return false;
        }
        // files.size() > 1 tells saveResized whether to put the file name before the size line.
        return saveResized(path, *padded, m_target, files.size() > 1, context);
    });
}

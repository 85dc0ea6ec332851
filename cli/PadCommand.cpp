#include "PadCommand.h"

#include "HeaderDocument.h"
#include "Output.h"
#include "RomMirror.h"

#include <QCommandLineParser>

namespace {

const QString sizeOption = QStringLiteral("size");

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
        "several images are given); an image already SIZE bytes is left as it is.\n");
}

void PadCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption({sizeOption, QStringLiteral("The size to pad to (required)."), QStringLiteral("SIZE")});
    addWriteOptions(parser);
}

bool PadCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    if (!parser.isSet(sizeOption)) {
        *error = QStringLiteral("--size is required");
        return false;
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
    return forEachImage(files, context, [&](const QString &path) {
        const RomImage &image = context.document.image();
        QString problem;
        const std::optional<QByteArray> padded =
            RomMirror::pad(QByteArrayView(image.bytes.get(), image.length), m_size, &problem);
        if (!padded) {
            context.output.problem(path, problem);
            return false;
        }
        return saveResized(path, *padded, m_target, files.size() > 1, context);
    });
}

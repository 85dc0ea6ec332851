#include "DatOptions.h"

#include "FileName.h"

#include <QCommandLineParser>

namespace {

const QString datOption = QStringLiteral("dat");

} // namespace

void DatOptions::add(QCommandLineParser &parser, const QString &description)
{
    parser.addOption({datOption, description, QStringLiteral("FILE")});
}

bool DatOptions::isSet(const QCommandLineParser &parser)
{
    return parser.isSet(datOption);
}

bool DatOptions::read(const QCommandLineParser &parser, DatSet *set, QString *error)
{
    const QStringList paths = parser.values(datOption);
    for (const QString &path : paths) {
        if (!readFile(path, set, error))
            return false;
    }
    return true;
}

bool DatOptions::readFile(const QString &path, DatSet *set, QString *error)
{
    // The name reaches the file system as the bytes given.
    const FileName name(path);
    QString problem = FileName::invalidText();
    std::optional<DatFile> dat;
    if (name.isValid())
        dat = DatFile::read(name.native(), &problem);
    if (!dat) {
        *error = QStringLiteral("--dat: %1: %2").arg(name.shown(), problem);
        return false;
    }
    set->add(std::move(*dat), name.shown());
    return true;
}

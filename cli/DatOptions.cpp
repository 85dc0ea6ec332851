#include "DatOptions.h"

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
    QString problem;
    std::optional<DatFile> dat = DatFile::read(path, &problem);
    if (!dat) {
        *error = QStringLiteral("--dat: %1: %2").arg(path, problem);
        return false;
    }
    set->add(std::move(*dat), path);
    return true;
}

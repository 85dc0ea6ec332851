// The names of the options several commands take, spelled once for all of them.
#ifndef OPTIONNAMES_H
#define OPTIONNAMES_H

#include <QString>

namespace OptionNames {
inline const QString dat = QStringLiteral("dat");
inline const QString dryRun = QStringLiteral("dry-run");
inline const QString json = QStringLiteral("json");
inline const QString output = QStringLiteral("o");
} // namespace OptionNames

#endif

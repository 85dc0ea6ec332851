// Placeholder: the real implementation reads the folder through cRegistry.
#include "GetFontDir.h"

#include <QDir>

QString GetFontDir()
{
    return QDir::homePath() + QStringLiteral("/.local/share/fonts/");
}

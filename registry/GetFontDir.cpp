#include "GetFontDir.h"

#include "cRegistry.h"

QString GetFontDir()
{
    return GetFontDir(RegistryStore::programStore());
}

QString GetFontDir(const std::shared_ptr<RegistryStore> &store)
{
    // The "Fonts" shell folder of the default user, read as the rest of the program reads the registry.
    cRegistry registry(store);
    registry.setClassKey(HKEY_USERS);
    registry.setSectionKey(QStringLiteral(".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
    registry.setValueKey(QStringLiteral("Fonts"));
    registry.setValueType(REG_SZ);
    const RegistryData value = registry.Value();
    QString folder = value.isText() ? value.toText() : QString();
    // A drive root such as "C:\" already ends in its separator.
    if (folder.size() > 3) {
#ifdef _WIN32
        folder += QLatin1Char('\\');
#else
        folder += QLatin1Char('/');
#endif
    }
    return folder;
}

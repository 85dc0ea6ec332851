// The system's font folder, as start-up's font check looks for it.
#ifndef GETFONTDIR_H
#define GETFONTDIR_H

#include <QString>

#include <memory>

class RegistryStore;

// The font folder with a separator appended, or the empty text when it cannot be found.
QString GetFontDir();

// The same, read from the given registry instead of the program's own.
QString GetFontDir(const std::shared_ptr<RegistryStore> &store);

#endif

// The program's binding to the Tamaro library, by name, from the program's directory.
//
// The library file is loaded, and each export resolved, at the export's first
// call. A missing file or entry point throws RomLibraryError; nothing crashes.
// One object is used on one thread at a time; objects on several threads may
// bind the same file at once.
#ifndef ROMLIBRARY_H
#define ROMLIBRARY_H

#include "Tamaro.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include <stdexcept>

class RomImage;

class RomLibraryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class RomLibrary
{
public:
    // The library's file name on this platform: "libTamaro.so" or "Tamaro.dll".
    static QString fileName();
    // GetAppDir() followed by fileName().
    static QString defaultPath();

    explicit RomLibrary(const QString &filePath = defaultPath());
    RomLibrary(const RomLibrary &) = delete;
    RomLibrary &operator=(const RomLibrary &) = delete;

    QString filePath() const { return m_library.fileName(); }

    // Loads the file at path into the image's buffer (which must be allocated)
    // and sets its length.
    TamaroLoadStatus LoadVbRom(const QString &path, RomImage &image);
    // The same with the path as the bytes the file system takes; after a
    // failure errno is the library's.
    TamaroLoadStatus LoadVbRom(const QByteArray &nativePath, RomImage &image);
    // Writes the image's length bytes to path.
    TamaroSaveStatus SaveVbRom(const QString &path, const RomImage &image);
    // The same with the path as the bytes the file system takes; after a
    // failure errno is the library's.
    TamaroSaveStatus SaveVbRom(const QByteArray &nativePath, const RomImage &image);
    // The 8-character checksum of the image's length bytes.
    QByteArray GetVbRomChecksum(const RomImage &image, int32_t flag);

private:
    template<typename Function>
    Function bind(Function &slot, const char *name);

    QLibrary m_library;
    decltype(&::LoadVbRom) m_loadVbRom = nullptr;
    decltype(&::SaveVbRom) m_saveVbRom = nullptr;
    decltype(&::GetVbRomChecksum) m_getVbRomChecksum = nullptr;
    decltype(&::FreeVbRomString) m_freeVbRomString = nullptr;
    decltype(&::VbRomStringLength) m_vbRomStringLength = nullptr;
};

#endif

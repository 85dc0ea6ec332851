#include "RomLibrary.h"

#include "AppPaths.h"
#include "RomImage.h"

#include <QFile>

#include <mutex>

namespace {

// Qt loads a file once for every QLibrary of it, but two first loads at the
// same time, from two threads, each take it: one is never let go. Bindings
// on several threads (each its own RomLibrary) load one at a time.
std::mutex loading;

} // namespace

QString RomLibrary::fileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Tamaro.dll");
#else
    return QStringLiteral("libTamaro.so");
#endif
}

QString RomLibrary::defaultPath()
{
    return GetAppDir() + fileName();
}

RomLibrary::RomLibrary(const QString &filePath)
    : m_library(filePath)
{
}

template<typename Function>
Function RomLibrary::bind(Function &slot, const char *name)
{
    if (slot)
        return slot;
    // A full path: only the file in the program's own directory is ever loaded.
    std::unique_lock lock(loading, std::defer_lock);
    if (!m_library.isLoaded())
        lock.lock();
    if (!m_library.isLoaded() && !m_library.load()) {
        // Qt's reason names the last name it tried (in a processor's subfolder,
        // with "lib" put before the name), not the file: a missing one is said plainly.
        const QString reason = QFile::exists(m_library.fileName()) ? m_library.errorString()
                                                                    : QStringLiteral("there is no such file");
        throw RomLibraryError(QStringLiteral("Unable to load the library %1: %2")
                                  .arg(m_library.fileName(), reason)
                                  .toStdString());
    }
    slot = reinterpret_cast<Function>(m_library.resolve(name));
    if (!slot) {
        throw RomLibraryError(QStringLiteral("The library %1 has no entry point %2.")
                                  .arg(m_library.fileName(), QString::fromLatin1(name))
                                  .toStdString());
    }
    return slot;
}

TamaroLoadStatus RomLibrary::LoadVbRom(const QString &path, RomImage &image)
{
    return LoadVbRom(QFile::encodeName(path), image);
}

TamaroLoadStatus RomLibrary::LoadVbRom(const QByteArray &nativePath, RomImage &image)
{
    auto load = bind(m_loadVbRom, "LoadVbRom");
    if (!image.bytes)
        throw RomLibraryError("The image buffer has not been allocated.");
    return load(nativePath.constData(), image.bytes.get(), &image.length);
}

TamaroSaveStatus RomLibrary::SaveVbRom(const QString &path, const RomImage &image)
{
    return SaveVbRom(QFile::encodeName(path), image);
}

TamaroSaveStatus RomLibrary::SaveVbRom(const QByteArray &nativePath, const RomImage &image)
{
    auto save = bind(m_saveVbRom, "SaveVbRom");
    if (!image.bytes || image.length < 0 || image.length > RomImage::RomCapacity)
        throw RomLibraryError("There is no image to save.");
    return save(nativePath.constData(), image.bytes.get(), image.length);
}

QByteArray RomLibrary::GetVbRomChecksum(const RomImage &image, int32_t flag)
{
    auto checksum = bind(m_getVbRomChecksum, "GetVbRomChecksum");
    auto length = bind(m_vbRomStringLength, "VbRomStringLength");
    auto release = bind(m_freeVbRomString, "FreeVbRomString");
    if (!image.bytes)
        throw RomLibraryError("The image buffer has not been allocated.");
    const int32_t size = std::min(image.length, image.capacity());
    TamaroByteString text = checksum(image.bytes.get(), size, flag);
    if (!text)
        throw RomLibraryError("The library could not allocate the checksum text.");
    QByteArray result(reinterpret_cast<const char *>(text), length(text));
    release(text);
    return result;
}

/*
 * Reads and writes one registry value through a RegistryStore. The value is named by m_classKey (a
 * root code), m_sectionKey (a key path) and m_valueKey (a value name), converted to and from the
 * local 8-bit code page. Reads (KeyExists, Value, EnumerateValues) turn failures and std
 * exceptions into defaults or empty lists. Writes raise cRegistryError with a message, and
 * EnumerateSections raises one when the store throws. Value records the stored type in
 * m_valueType, which storeValue then uses to choose the encoding. The association helpers set the
 * section, value name and type themselves before each write and leave them as set by the last
 * entry.
 */
#include "cRegistry.h"

#include "EnvironmentExpansion.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// A key opened through the store, closed when it goes out of scope.
class OpenedKey
{
public:
    // OpenedKey closes the handle only when open or create succeeded, so a failed open never
    // passes a stale handle to closeKey.
    explicit OpenedKey(RegistryStore &store) : m_store(store) {}
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;
    ~OpenedKey() { close(); }

    // Use open or create once per object: a second call replaces m_handle without closing the
    // first.
    int32_t open(uint32_t root, const QByteArray &path, uint32_t access)
    {
        const int32_t result = m_store.openKey(root, path, access, m_handle);
        m_open = result == RegResult::Success;
        return result;
    }
    int32_t create(uint32_t root, const QByteArray &path, uint32_t access)
    {
        const int32_t result = m_store.createKey(root, path, access, m_handle);
        m_open = result == RegResult::Success;
        return result;
    }
    void close()
    {
        // Clearing m_open makes a later close, or the destructor after an explicit close, do
        // nothing.
        if (m_open)
            m_store.closeKey(m_handle);
        m_open = false;
    }
    RegistryStore::Handle handle() const { return m_handle; }

private:
    RegistryStore &m_store;
    RegistryStore::Handle m_handle = 0;
    bool m_open = false;
};

// Text as the registry's 8-bit bytes.
QByteArray toAnsi(const QString &text)
{
    return text.toLocal8Bit();
}

// A path or name goes to the registry as a C string: it ends at its first NUL.
QByteArray toAnsiName(const QString &text)
{
    // Example: "Ab" NUL "c" reaches the registry as "Ab".
    QByteArray bytes = text.toLocal8Bit();
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return bytes;
}

QString fromAnsi(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

// The first four bytes as a little-endian number; missing bytes count as zero.
int32_t littleEndian(const QByteArray &data)
{
    uint32_t value = 0;
    // The loop runs from byte 3 down, so byte 0 ends up lowest. Bytes 78 56 34 12 give 0x12345678,
    // and the two bytes 01 02 give 0x0201.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | (i < data.size() ? static_cast<unsigned char>(data[i]) : 0u);
    return static_cast<int32_t>(value);
}

// The reverse of littleEndian: 0x12345678 becomes the bytes 78 56 34 12.
QByteArray littleEndianBytes(int32_t number)
{
    const auto value = static_cast<uint32_t>(number);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Leading and trailing spaces removed.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

} // namespace

cRegistry::cRegistry(std::shared_ptr<RegistryStore> store) : m_store(std::move(store)) {}

// The name is the program's base name plus ".cRegistry", for example "/opt/app/player.bin" gives
// "player.cRegistry". With no application object on Windows, the name is just ".cRegistry".
QString cRegistry::errorSource()
{
    QString program;
    if (QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath();
#ifndef _WIN32
    if (program.isEmpty())
        program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
    return QFileInfo(program).completeBaseName() + QStringLiteral(".cRegistry");
}

void cRegistry::raise(int32_t number, const QString &description)
{
    // raise always throws, so code after a call to it runs only when there was no error.
    throw cRegistryError(number, errorSource(), description);
}

QString cRegistry::rootNumber() const
{
    // The root prints as signed, so HKEY_CLASSES_ROOT (0x80000000) appears as "-2147483648".
    return QString::number(static_cast<int32_t>(m_classKey));
}

QString cRegistry::setValueText(const RegistryData &vValue) const
{
    return QStringLiteral("Failed to set registry value Key: '") + rootNumber() + QStringLiteral("',Section: '")
           + m_sectionKey + QStringLiteral("',Key: '") + m_valueKey + QStringLiteral("' to value: '")
           + vValue.toText() + QStringLiteral("'");
}

QString cRegistry::ExpandEnvironmentText(const QString &sText)
{
    return fromAnsi(expandEnvironmentStrings(toAnsi(sText)));
}

int32_t cRegistry::ReverseByteOrder(int32_t lValue)
{
    // Swaps the four bytes: 0x12345678 becomes 0x78563412.
    const auto value = static_cast<uint32_t>(lValue);
    return static_cast<int32_t>(((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u)
                                | (value >> 24));
}

bool cRegistry::KeyExists() const
{
    try {
        OpenedKey key(*m_store);
        // The answer is true only when the key opens for query access, so a key that exists but
        // refuses that access counts as absent.
        return key.open(m_classKey, toAnsiName(m_sectionKey), KEY_QUERY_VALUE) == RegResult::Success;
    } catch (const std::exception &) {
        return false;
    }
}

RegistryData cRegistry::convert(uint32_t type, const QByteArray &data) const
{
    // Examples: REG_SZ data "abc" NUL gives "abc". REG_MULTI_SZ data "a" NUL "b" NUL NUL keeps "a"
    // NUL "b" NUL. Any type not listed comes back as its raw bytes.
    switch (static_cast<int32_t>(type)) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        // The stored bytes without the final terminator (a multi-string keeps the
        // NUL after each of its strings). Data stored without a terminator loses nothing.
        const QString text = fromAnsi(data.endsWith('\0') ? data.first(data.size() - 1) : data);
        return type == REG_EXPAND_SZ ? ExpandEnvironmentText(text) : text;
    }
    case REG_DWORD:
        // Data shorter than four bytes is padded with zeros, and empty data gives 0.
        return littleEndian(data);
    case REG_DWORD_BIG_ENDIAN:
        // The stored bytes 12 34 56 78 read as 0x78563412, and the swap gives 0x12345678.
        return ReverseByteOrder(littleEndian(data));
    default:
        return data;
    }
}

// Gives m_default whenever the key or the value cannot be read. m_valueType changes only when a
// value is actually returned.
RegistryData cRegistry::Value()
{
    try {
        OpenedKey key(*m_store);
        if (key.open(m_classKey, toAnsiName(m_sectionKey), KEY_QUERY_VALUE) != RegResult::Success)
            return m_default;
        const QByteArray name = toAnsiName(m_valueKey);
        // The value may change between asking for its size and reading it; ask again then.
        for (int attempt = 0; attempt < 4; ++attempt) {
            uint32_t type = 0;
            uint32_t size = 0;
            // With no buffer, only the type and size come back; MoreData is accepted as well.
            int32_t result = m_store->queryValue(key.handle(), name, type, nullptr, size);
            if (result != RegResult::Success && result != RegResult::MoreData)
                return m_default;
            QByteArray data;
            // A value of zero bytes skips the second read and converts empty data, which gives an
            // empty text or 0.
            if (size > 0) {
                uint32_t capacity = size;
                result = m_store->queryValue(key.handle(), name, type, &data, capacity);
                // The value grew after its size was asked for. After the fourth such attempt, the
                // default is returned.
                if (result == RegResult::MoreData)
                    continue;
                if (result != RegResult::Success)
                    return m_default;
            }
            m_valueType = static_cast<int32_t>(type);
            return convert(type, data);
        }
        return m_default;
    } catch (const std::exception &) {
        return m_default;
    }
}

// Always returns true. A key that cannot be opened or queried gives an empty list, and the list
// ends at the first index the store refuses.
bool cRegistry::EnumerateValues(QStringList &sKeyNames, int32_t &iKeyCount) const
{
    sKeyNames.clear();
    iKeyCount = 0;
    try {
        OpenedKey key(*m_store);
        if (key.open(m_classKey, toAnsiName(m_sectionKey), KEY_QUERY_VALUE) != RegResult::Success)
            return true;
        uint32_t longest = 0;
        if (m_store->queryLongestValueName(key.handle(), longest) != RegResult::Success)
            return true;
        // One more byte for the terminator; the test keeps the addition from wrapping at
        // UINT32_MAX.
        const uint32_t capacity = longest < UINT32_MAX ? longest + 1 : longest;
        for (uint32_t index = 0;; ++index) {
            QByteArray name;
            if (m_store->enumValue(key.handle(), index, capacity, name) != RegResult::Success)
                break;
            sKeyNames.append(fromAnsi(name));
            ++iKeyCount;
        }
    } catch (const std::exception &) {
        // The names found so far stand.
    }
    return true;
}

bool cRegistry::EnumerateSections(QStringList &sSect, int32_t &iSectCount) const
{
    // Names longer than this end the list, as they do on Windows with this buffer.
    constexpr uint32_t NameCapacity = 255;
    sSect.clear();
    iSectCount = 0;
    // The error is kept and raised only after the scope ends, so OpenedKey has already closed the
    // key when raise throws.
    std::optional<QString> failure;
    {
        OpenedKey key(*m_store);
        try {
            if (key.open(m_classKey, toAnsiName(m_sectionKey), KEY_ENUMERATE_SUB_KEYS) != RegResult::Success)
                return true;
            for (uint32_t index = 0;; ++index) {
                QByteArray name;
                if (m_store->enumKey(key.handle(), index, NameCapacity, name) != RegResult::Success)
                    break;
                const qsizetype end = name.indexOf('\0');
                // The name is cut at its first NUL and at NameCapacity bytes, whichever comes
                // first.
                name.truncate(std::min<qsizetype>(end < 0 ? name.size() : end, NameCapacity));
                sSect.append(fromAnsi(name));
                ++iSectCount;
            }
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
    }
    if (failure)
        raise(ErrEnumerateSections, *failure);
    return true;
}

void cRegistry::setValue(const RegistryData &vValue)
{
    try {
        // A cRegistryError from storeValue passes through unchanged; any other std exception
        // becomes ErrSetValue with the standard message.
        storeValue(vValue);
    } catch (const cRegistryError &) {
        throw;
    } catch (const std::exception &) {
        raise(ErrSetValue, setValueText(vValue));
    }
}

void cRegistry::storeValue(const RegistryData &vValue)
{
    OpenedKey key(*m_store);
    // create opens the key when it exists and makes it (with any missing parents, as the store
    // allows) when it does not.
    if (key.create(m_classKey, toAnsiName(m_sectionKey), WriteAccess) != RegResult::Success)
        raise(ErrRegistryOperation, setValueText(vValue));
    const QByteArray name = toAnsiName(m_valueKey);
    int32_t result;
    // The encoding follows m_valueType, usually as set by Value or by the caller, not the kind of
    // vValue.
    switch (m_valueType) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = vValue.toText();
        // A "%" and a further "%" with at least one character between them mark an
        // environment reference; the type follows the text, not ValueType.
        const qsizetype first = text.indexOf(QLatin1Char('%'));
        // "%HOME%" finds its second "%" from position 2, so it is stored as REG_EXPAND_SZ. "%%"
        // and "50%" are stored as REG_SZ.
        const bool expand = first >= 0 && text.indexOf(QLatin1Char('%'), first + 2) >= 0;
        QByteArray data = toAnsi(text);
        // The NUL terminator is stored as part of the data, as convert expects when it reads the
        // value back.
        data.append('\0');
        result = m_store->setValue(key.handle(), name, expand ? REG_EXPAND_SZ : REG_SZ, data);
        break;
    }
    case REG_BINARY:
        if (!vValue.isBytes())
            raise(ErrRegistryOperation, QString());
        result = m_store->setValue(key.handle(), name, REG_BINARY, vValue.toBytes());
        break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        // Stored little-endian as REG_DWORD either way.
        if (!vValue.isInteger())
            return;
        result = m_store->setValue(key.handle(), name, REG_DWORD, littleEndianBytes(vValue.toInteger()));
        break;
    default:
        // Any other m_valueType writes nothing and leads to ErrSetValue below.
        result = RegResult::InvalidData;
        break;
    }
    // The key is closed before the result is checked, so it is not held open while raise throws.
    key.close();
    if (result != RegResult::Success)
        raise(ErrSetValue, setValueText(vValue));
}

bool cRegistry::CreateKey()
{
    // An existing key also counts as success, since create opens it.
    const QString failure = QStringLiteral("Failed to create registry Key: '") + m_sectionKey;
    try {
        OpenedKey key(*m_store);
        if (key.create(m_classKey, toAnsiName(m_sectionKey), WriteAccess) != RegResult::Success)
            raise(ErrRegistryOperation, failure);
    } catch (const cRegistryError &) {
        throw;
    } catch (const std::exception &) {
        raise(ErrRegistryOperation, failure);
    }
    return true;
}

bool cRegistry::DeleteKey()
{
    const QString failure = QStringLiteral("Failed to delete registry Key: '") + rootNumber()
                            + QStringLiteral("',Section: '") + m_sectionKey;
    int32_t result;
    try {
        // No key is opened here. A std exception from the store is treated as CantWrite, so it
        // raises the same error as a refusal.
        result = m_store->deleteKey(m_classKey, toAnsiName(m_sectionKey));
    } catch (const std::exception &) {
        result = RegResult::CantWrite;
    }
    if (result != RegResult::Success)
        raise(ErrRegistryOperation, failure);
    return true;
}

bool cRegistry::DeleteValue()
{
    const QString section = rootNumber() + QStringLiteral("',Section: '") + m_sectionKey;
    const QString openFailure = QStringLiteral("Failed to open key '") + section + QStringLiteral("' for delete access");
    const QString deleteFailure =
        QStringLiteral("Failed to delete registry Key: '") + section + QStringLiteral("',Key: '") + m_valueKey;
    try {
        OpenedKey key(*m_store);
        // The key must already exist; it is opened, not created.
        if (key.open(m_classKey, toAnsiName(m_sectionKey), WriteAccess) != RegResult::Success)
            raise(ErrRegistryOperation, openFailure);
        const int32_t result = m_store->deleteValue(key.handle(), toAnsiName(m_valueKey));
        key.close();
        if (result != RegResult::Success)
            raise(ErrRegistryOperation, deleteFailure);
    } catch (const cRegistryError &) {
        throw;
    } catch (const std::exception &) {
        raise(ErrRegistryOperation, deleteFailure);
    }
    return true;
}

// Writes the value under HKEY_CLASSES_ROOT, then under HKEY_LOCAL_MACHINE with "SOFTWARE\Classes\"
// in front of the section, so ".vb" becomes "SOFTWARE\Classes\.vb". A failure in the first write
// throws before the second. Afterwards m_classKey stays HKEY_LOCAL_MACHINE, while m_sectionKey is
// restored on both outcomes.
void cRegistry::WriteClassesValue(const QString &sValue)
{
    m_classKey = HKEY_CLASSES_ROOT;
    setValue(sValue);
    const QString section = m_sectionKey;
    m_classKey = HKEY_LOCAL_MACHINE;
    m_sectionKey = QStringLiteral("SOFTWARE\\Classes\\") + section;
    try {
        setValue(sValue);
    } catch (...) {
        m_sectionKey = section;
        throw;
    }
    m_sectionKey = section;
}

void cRegistry::CreateEXEAssociation(const QString &sExePath, const QString &sClassName,
                                     const QString &sClassDescription, const QString &sAssociation,
                                     const QString &sOpenMenuText, bool bSupportPrint, const QString &sPrintMenuText,
                                     bool bSupportNew, const QString &sNewMenuText, bool bSupportInstall,
                                     const QString &sInstallMenuText, int32_t lDefaultIconIndex)
{
    // The path is trimmed of spaces and then wrapped in quotes where they are missing, so C:\a
    // b\app.exe becomes "C:\a b\app.exe".
    QString path = trimBlanks(sExePath);
    if (!path.startsWith(QLatin1Char('"')))
        path.prepend(QLatin1Char('"'));
    if (!path.endsWith(QLatin1Char('"')))
        path.append(QLatin1Char('"'));
    const auto orDefault = [](const QString &text, const QString &fallback) {
        return text.isEmpty() ? fallback : text;
    };
    const auto entry = [this](const QString &keyPath, const QString &value) {
        m_sectionKey = keyPath;
        m_valueKey.clear();
        WriteClassesValue(value);
    };
    const QString shell = sClassName + QStringLiteral("\\shell\\");

    // Set once for all entries; storeValue picks REG_SZ or REG_EXPAND_SZ per text. A path that
    // holds "%ProgramFiles%" therefore makes its command entries REG_EXPAND_SZ. The first failing
    // entry throws, and later entries are not written.
    m_valueType = REG_SZ;
    entry(QLatin1Char('.') + sAssociation, sClassName);
    entry(sClassName, sClassDescription);
    entry(shell + QStringLiteral("open"), orDefault(sOpenMenuText, QStringLiteral("&Open")));
    // Gives "C:\app.exe" "%1" as the default value of shell\open\command.
    entry(shell + QStringLiteral("open\\command"), path + QStringLiteral(" \"%1\""));
    if (bSupportPrint) {
        entry(shell + QStringLiteral("print"), orDefault(sPrintMenuText, QStringLiteral("&Print")));
        entry(shell + QStringLiteral("print\\command"), path + QStringLiteral(" /p \"%1\""));
    }
    if (bSupportInstall) {
        entry(shell + QStringLiteral("add"), orDefault(sInstallMenuText, QStringLiteral("&Install ") + sAssociation));
        entry(shell + QStringLiteral("add\\command"), path + QStringLiteral(" /a \"%1\""));
    }
    if (bSupportNew) {
        entry(shell + QStringLiteral("new"), orDefault(sNewMenuText, QStringLiteral("&New")));
        entry(shell + QStringLiteral("new\\command"), path + QStringLiteral(" /n \"%1\""));
    }
    // A negative index writes no DefaultIcon; 0 writes "C:\app.exe",0.
    if (lDefaultIconIndex >= 0)
        entry(sClassName + QStringLiteral("\\DefaultIcon"), path + QLatin1Char(',') + QString::number(lDefaultIconIndex));
}

void cRegistry::CreateAdditionalEXEAssociations(const QString &sClassName, const QStringList &vItems)
{
    // vItems holds one Name, Text and Command triple per verb, so six items make two verbs and
    // five items are refused.
    if (vItems.size() % 3 != 0)
        raise(ErrInvalidItemList,
              QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected "
                             "Name/Text/Command"));
    m_sectionKey = sClassName;
    // KeyExists looks under whatever root m_classKey holds at this point.
    if (!KeyExists())
        raise(ErrClassNotDefined,
              QStringLiteral("Error - attempt to create additional associations before class defined."));

    // Every verb is tried even when one fails; the first failure is reported at the end.
    std::optional<cRegistryError> firstFailure;
    const auto attempt = [&](const QString &keyPath, const QString &value) {
        m_sectionKey = keyPath;
        m_valueKey.clear();
        try {
            WriteClassesValue(value);
        } catch (const cRegistryError &error) {
            if (!firstFailure)
                firstFailure = error;
        }
    };
    for (qsizetype i = 0; i + 2 < vItems.size(); i += 3) {
        const QString verb = sClassName + QStringLiteral("\\shell\\") + vItems[i];
        m_valueType = REG_SZ;
        attempt(verb, vItems[i + 1]);
        attempt(verb + QStringLiteral("\\command"), vItems[i + 2]);
    }
    if (firstFailure)
        throw *firstFailure;
}

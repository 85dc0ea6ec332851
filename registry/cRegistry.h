// A general registry access class. One object addresses one key (ClassKey, a
// predefined root, and SectionKey, a path below it with "\" between names) and
// one value name inside it (ValueKey, empty for the key's unnamed value). The
// caller sets these properties, then reads, writes, tests or enumerates. Every
// operation opens the key it needs and closes it again before it returns or
// raises; no key stays open between calls.
//
// Reading never raises: a value that cannot be read yields Default. Writing
// raises cRegistryError with a number, the source errorSource() and a description.
//
// Texts (paths, names, string data) reach the registry as bytes in the system's
// 8-bit code page: the ANSI code page on Windows, UTF-8 elsewhere.
#ifndef CREGISTRY_H
#define CREGISTRY_H

#include "RegistryCodes.h"
#include "RegistryData.h"
#include "RegistryStore.h"
#include "cRegistryError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class cRegistry
{
public:
    // Error numbers (signed 32-bit; the last four are the object-error base 0x80040000 plus 27049...27053).
    static constexpr int32_t ErrRegistryOperation = 26001;
    static constexpr int32_t ErrSetValue = static_cast<int32_t>(0x800469A9u);
    static constexpr int32_t ErrEnumerateSections = static_cast<int32_t>(0x800469AAu);
    static constexpr int32_t ErrInvalidItemList = static_cast<int32_t>(0x800469ACu);
    static constexpr int32_t ErrClassNotDefined = static_cast<int32_t>(0x800469ADu);

    // Access asked for by every writing operation: query, set, create subkeys,
    // enumerate subkeys, notify and create links.
    static constexpr uint32_t WriteAccess = 0x3F;

    // The registry the object works on; by default the program's own.
    explicit cRegistry(std::shared_ptr<RegistryStore> store = RegistryStore::programStore());

    // Properties: plain stores; setting one never touches the registry.
    uint32_t ClassKey() const { return m_classKey; }
    void setClassKey(uint32_t eKey) { m_classKey = eKey; }
    const QString &SectionKey() const { return m_sectionKey; }
    void setSectionKey(const QString &sSectionKey) { m_sectionKey = sSectionKey; }
    const QString &ValueKey() const { return m_valueKey; }
    void setValueKey(const QString &sValueKey) { m_valueKey = sValueKey; }
    RegistryData Default() const { return m_default; }
    void setDefault(const RegistryData &vDefault) { m_default = vDefault; }
    // On writes, the type to store; after a successful read, the type found.
    int32_t ValueType() const { return m_valueType; }
    void setValueType(int32_t eValueType) { m_valueType = eValueType; }

    // Whether ClassKey\SectionKey can be opened for querying. Never raises.
    bool KeyExists() const;

    // The value ValueKey of ClassKey\SectionKey: REG_SZ and REG_MULTI_SZ as text
    // without the final NUL (a multi-string keeps the NUL after each string),
    // REG_EXPAND_SZ as text with environment references expanded, REG_DWORD as a
    // little-endian 32-bit integer, REG_DWORD_BIG_ENDIAN as a big-endian one, any
    // other type as its bytes. Sets ValueType to the stored type. When the value
    // cannot be read: a copy of Default, and ValueType unchanged. Never raises.
    RegistryData Value();

    // Stores vValue as value ValueKey of ClassKey\SectionKey, creating the key
    // if needed, in the form ValueType asks for:
    //   REG_SZ, REG_EXPAND_SZ  vValue as text with one NUL; stored as REG_EXPAND_SZ
    //                          when it holds "%", then a further "%" at least two
    //                          characters on, else as REG_SZ
    //   REG_BINARY             vValue's bytes; anything but a byte array raises 26001
    //   REG_DWORD, REG_DWORD_BIG_ENDIAN
    //                          an integer, stored as REG_DWORD little-endian; any
    //                          other kind writes nothing and raises nothing
    //   any other type         raises ErrSetValue
    // A key that cannot be created raises 26001, a store that refuses the value ErrSetValue.
    void setValue(const RegistryData &vValue);

    // Fills sKeyNames with the names of the key's values in index order and
    // iKeyCount with their number; a key that cannot be read gives none. Always true.
    bool EnumerateValues(QStringList &sKeyNames, int32_t &iKeyCount) const;
    // The same for the key's direct subkeys. Raises ErrEnumerateSections when
    // something other than the registry fails while listing (memory, for instance).
    bool EnumerateSections(QStringList &sSect, int32_t &iSectCount) const;

    // Creates (or opens) ClassKey\SectionKey. True, or raises 26001.
    bool CreateKey();
    // Deletes ClassKey\SectionKey, which must have no subkeys. True, or raises 26001.
    bool DeleteKey();
    // Deletes value ValueKey of ClassKey\SectionKey. True, or raises 26001.
    bool DeleteValue();

    // Registers a file type with the shell, under HKEY_CLASSES_ROOT and again under
    // HKEY_LOCAL_MACHINE\SOFTWARE\Classes: the extension sAssociation (without its
    // dot) naming the class sClassName, the class's description, its open verb and,
    // as asked, its print, install ("add") and new verbs and its icon (when
    // lDefaultIconIndex >= 0). Empty menu texts take the usual captions. Stops at
    // the first write that raises; what was written before stays. Leaves ClassKey
    // at HKEY_LOCAL_MACHINE and SectionKey, ValueKey and ValueType as set for the
    // last entry.
    void CreateEXEAssociation(const QString &sExePath, const QString &sClassName, const QString &sClassDescription,
                              const QString &sAssociation, const QString &sOpenMenuText, bool bSupportPrint,
                              const QString &sPrintMenuText, bool bSupportNew, const QString &sNewMenuText,
                              bool bSupportInstall, const QString &sInstallMenuText, int32_t lDefaultIconIndex);

    // Adds one shell verb to the class sClassName for each group of three items
    // (Name, Text, Command) of vItems, under both class roots. The class key must
    // exist under the current ClassKey. Raises ErrInvalidItemList when the count
    // is not a multiple of three (nothing is written) and ErrClassNotDefined when
    // the class key is missing. Every verb is attempted; when any write failed,
    // the first failure is raised after the last attempt.
    void CreateAdditionalEXEAssociations(const QString &sClassName, const QStringList &vItems);

    // The source of every error: the executable's name without its extension,
    // followed by ".cRegistry".
    static QString errorSource();

private:
    // text with its %NAME% environment references expanded, as Windows expands them.
    static QString ExpandEnvironmentText(const QString &sText);
    // The four bytes of lValue in reverse order.
    static int32_t ReverseByteOrder(int32_t lValue);
    // Writes sValue with the current SectionKey, ValueKey and ValueType under
    // HKEY_CLASSES_ROOT, then under HKEY_LOCAL_MACHINE with "SOFTWARE\Classes\"
    // in front of SectionKey. ClassKey is left at HKEY_LOCAL_MACHINE.
    void WriteClassesValue(const QString &sValue);

    [[noreturn]] static void raise(int32_t number, const QString &description);
    // ClassKey as a signed decimal number, as error texts show it.
    QString rootNumber() const;
    QString setValueText(const RegistryData &vValue) const;
    RegistryData convert(uint32_t type, const QByteArray &data) const;
    void storeValue(const RegistryData &vValue);

    std::shared_ptr<RegistryStore> m_store;
    uint32_t m_classKey = 0;
    QString m_sectionKey;
    QString m_valueKey;
    RegistryData m_default;
    int32_t m_valueType = 0;
};

#endif

// Shared by the registry tests: a store file in a temporary folder, and direct
// access to what the store holds, below the registry class.
#ifndef REGISTRYTESTSUPPORT_H
#define REGISTRYTESTSUPPORT_H

#include "FileRegistryStore.h"
#include "RegistryCodes.h"
#include "RegistryData.h"
#include "cRegistry.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

inline QString qs(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A C string with its terminating NUL, as string values are stored.
inline QByteArray sz(const char *text)
{
    QByteArray out(text);
    out.append('\0');
    return out;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// Readable failure messages for the class's values.
inline void PrintTo(const RegistryData &value, std::ostream *out)
{
    switch (value.kind()) {
    case RegistryData::Kind::Nothing: *out << "nothing"; break;
    case RegistryData::Kind::Text: *out << "text \"" << value.toText().toStdString() << "\""; break;
    case RegistryData::Kind::Integer16: *out << "int16 " << value.toInteger(); break;
    case RegistryData::Kind::Integer32: *out << "int32 " << value.toInteger(); break;
    case RegistryData::Kind::Bytes: *out << "bytes " << value.toBytes().toHex(' ').toStdString(); break;
    }
}

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

struct StoredValue
{
    uint32_t type = 0;
    QByteArray data;
    bool operator==(const StoredValue &) const = default;
};

inline void PrintTo(const StoredValue &value, std::ostream *out)
{
    *out << "type " << value.type << " [" << value.data.toHex(' ').toStdString() << "]";
}

// A store file in a fresh temporary folder; the "Fonts" shell folder answers FontFolder.
class RegistryTest : public ::testing::Test
{
protected:
    static inline const QString FontFolder = QStringLiteral("/home/player/.local/share/fonts");

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Tamaro Utils/registry"));
        m_store = std::make_shared<FileRegistryStore>(m_path, FontFolder);
    }

    void TearDown() override
    {
        // Every key the class opened has been closed again.
        if (m_store) {
            EXPECT_EQ(m_store->openHandleCount(), 0u);
        }
    }

    cRegistry registry(uint32_t root = HKEY_CURRENT_USER, const char *section = "Software\\Tamaro",
                       const char *value = "") const
    {
        cRegistry reg(m_store);
        reg.setClassKey(root);
        reg.setSectionKey(qs(section));
        reg.setValueKey(qs(value));
        return reg;
    }

    // Puts a value into the store as it stands, below the class.
    void seed(uint32_t root, const QByteArray &path, const QByteArray &name, uint32_t type, const QByteArray &data)
    {
        RegistryStore::Handle key = 0;
        ASSERT_EQ(m_store->createKey(root, path, cRegistry::WriteAccess, key), RegResult::Success);
        ASSERT_EQ(m_store->setValue(key, name, type, data), RegResult::Success);
        m_store->closeKey(key);
    }

    // What the store holds for a value, read below the class.
    std::optional<StoredValue> stored(uint32_t root, const QByteArray &path, const QByteArray &name)
    {
        RegistryStore::Handle key = 0;
        if (m_store->openKey(root, path, KEY_QUERY_VALUE, key) != RegResult::Success)
            return std::nullopt;
        StoredValue value;
        uint32_t size = 0;
        int32_t result = m_store->queryValue(key, name, value.type, nullptr, size);
        if (result == RegResult::Success) {
            result = m_store->queryValue(key, name, value.type, &value.data, size);
        }
        m_store->closeKey(key);
        if (result != RegResult::Success)
            return std::nullopt;
        return value;
    }

    QByteArray fileBytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<FileRegistryStore> m_store;
};

// Runs action and hands back the error it raised; fails the test when it raised none.
template <typename Action>
std::optional<cRegistryError> raisedBy(Action action)
{
    try {
        action();
    } catch (const cRegistryError &error) {
        return error;
    }
    ADD_FAILURE() << "expected a cRegistryError";
    return std::nullopt;
}

#endif

// The value that the registry class reads and writes: nothing, a text, a 16-bit
// or 32-bit signed integer, or a byte array. Copies are by value.
#ifndef REGISTRYDATA_H
#define REGISTRYDATA_H

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

class RegistryData
{
public:
    enum class Kind { Nothing, Text, Integer16, Integer32, Bytes };

    RegistryData() = default;
    RegistryData(const QString &text) : m_value(text) {}
    RegistryData(int16_t number) : m_value(number) {}
    RegistryData(int32_t number) : m_value(number) {}
    RegistryData(const QByteArray &bytes) : m_value(bytes) {}
    // A C string would silently become a byte array, a bool an integer: say which.
    RegistryData(const char *) = delete;
    RegistryData(bool) = delete;

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNothing() const { return kind() == Kind::Nothing; }
    bool isText() const { return kind() == Kind::Text; }
    bool isInteger() const { return kind() == Kind::Integer16 || kind() == Kind::Integer32; }
    bool isBytes() const { return kind() == Kind::Bytes; }

    // The integer of either width, sign-extended; 0 for the other kinds.
    int32_t toInteger() const;
    // The byte array; empty for the other kinds.
    QByteArray toBytes() const;
    // The value as text: a text as it is, an integer in decimal, nothing as the
    // empty text, and a byte array read as text in the system's 8-bit code page.
    QString toText() const;

    friend bool operator==(const RegistryData &a, const RegistryData &b) { return a.m_value == b.m_value; }
    friend bool operator!=(const RegistryData &a, const RegistryData &b) { return !(a == b); }

private:
    std::variant<std::monostate, QString, int16_t, int32_t, QByteArray> m_value;
};

#endif

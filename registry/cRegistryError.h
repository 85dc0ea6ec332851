// The one error the registry class raises: a number, a source and a description.
#ifndef CREGISTRYERROR_H
#define CREGISTRYERROR_H

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

class cRegistryError : public std::exception
{
public:
    cRegistryError(int32_t number, QString source, QString description);

    // The error number, a signed 32-bit value (0x800469A9 is -2147194455).
    int32_t number() const { return m_number; }
    // The program's executable name without its extension followed by ".cRegistry".
    const QString &source() const { return m_source; }
    // What failed; may be empty.
    const QString &description() const { return m_description; }

    // "<source>: error <number>: <description>", in UTF-8.
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int32_t m_number;
    QString m_source;
    QString m_description;
    std::string m_what;
};

#endif

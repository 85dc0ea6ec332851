/*
 * Turns the held variant into an integer, bytes or text; each getter checks which alternative is
 * held and falls back to 0 or empty, so a caller can convert any kind without testing it first.
 */
#include "RegistryData.h"

int32_t RegistryData::toInteger() const
{
    if (const auto *number = std::get_if<int16_t>(&m_value))
        return *number;
    if (const auto *number = std::get_if<int32_t>(&m_value))
        return *number;
    return 0;
}

QByteArray RegistryData::toBytes() const
{
    if (const auto *bytes = std::get_if<QByteArray>(&m_value))
        return *bytes;
    return {};
}

QString RegistryData::toText() const
{
    switch (kind()) {
    case Kind::Nothing:
        return {};
    case Kind::Text:
        return std::get<QString>(m_value);
    case Kind::Integer16:
    case Kind::Integer32:
        return QString::number(toInteger());
    case Kind::Bytes:
        return QString::fromLocal8Bit(std::get<QByteArray>(m_value));
    }
    // Not reached for the five kinds, all of which the switch covers.
    return {};
}

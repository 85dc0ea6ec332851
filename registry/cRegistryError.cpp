/*
 * Builds a registry error and composes its what() text once, so what() hands out a pointer that
 * lives as long as the error.
 */
#include "cRegistryError.h"

#include <utility>

cRegistryError::cRegistryError(int32_t number, QString source, QString description)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description))
{
    m_what = (m_source + QStringLiteral(": error ") + QString::number(m_number) + QStringLiteral(": ")
              + m_description)
                 .toStdString();
}

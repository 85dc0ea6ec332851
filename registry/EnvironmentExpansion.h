// Environment references in registry text, expanded as Windows expands them.
#ifndef ENVIRONMENTEXPANSION_H
#define ENVIRONMENTEXPANSION_H

#include <QByteArray>

// text with every "%NAME%" whose NAME is a defined environment variable
// replaced by the variable's value. Everything else stays as written: a name
// that is not defined keeps its percent signs (and the scan goes on after the
// second one), "%%" stays "%%", and a lone "%" stays. Bytes in the system's
// 8-bit code page; on Windows this is ExpandEnvironmentStringsA.
QByteArray expandEnvironmentStrings(const QByteArray &text);

#endif

/*
 * Expands %NAME% references in byte text. On Windows the expansion is ExpandEnvironmentStringsA,
 * given a buffer sized by a first call; elsewhere a scan pairs percent signs and looks each name
 * up through Qt, copying undefined names and unpaired signs through unchanged.
 */
#include "EnvironmentExpansion.h"

#ifdef _WIN32
#include <windows.h>

QByteArray expandEnvironmentStrings(const QByteArray &text)
{
    // Ask for the size, then expand; the environment may grow in between, so ask again if it did.
    DWORD size = ExpandEnvironmentStringsA(text.constData(), nullptr, 0);
    // A size of 0 means the sizing call failed. The text then comes back unexpanded, as it also
    // does after four attempts that each found the buffer too small.
    for (int attempt = 0; size != 0 && attempt < 4; ++attempt) {
        QByteArray buffer(static_cast<qsizetype>(size), '\0');
        const DWORD needed = ExpandEnvironmentStringsA(text.constData(), buffer.data(), size);
        if (needed == 0)
            break;
        if (needed <= size) {
            const qsizetype end = buffer.indexOf('\0');
            return end < 0 ? buffer : buffer.left(end);
        }
        size = needed;
    }
    return text;
}

#else
#include <QtGlobal>

namespace {

bool lookUp(const QByteArray &name, QByteArray &value)
{
    if (name.isEmpty() || name.contains('=') || name.contains('\0') || !qEnvironmentVariableIsSet(name.constData()))
        return false;
    value = qgetenv(name.constData());
    return true;
}

} // namespace

QByteArray expandEnvironmentStrings(const QByteArray &text)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf('%', pos);
        if (open < 0) {
            out.append(text.mid(pos));
            break;
        }
        out.append(text.mid(pos, open - pos));
        const qsizetype close = text.indexOf('%', open + 1);
        if (close < 0) {
            out.append(text.mid(open));
            break;
        }
        QByteArray value;
        // "%%" has an empty name, and lookUp refuses that, so it is copied as is. Example: "a%X%b"
        // with X=1 gives "a1b".
        if (lookUp(text.mid(open + 1, close - open - 1), value))
            out.append(value);
        else
            out.append(text.mid(open, close - open + 1));
        pos = close + 1;
    }
    return out;
}

#endif

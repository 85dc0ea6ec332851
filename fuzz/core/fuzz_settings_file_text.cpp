// Any settings file and any file name: the line reader finds at most one
// line's text, and a name's shown form is one line that tells its bytes.
#include "FileNameText.h"
#include "SettingsFileText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArrayView bytes(data, qsizetype(size));

    const std::optional<QString> found =
        SettingsFileText::parse(bytes, QStringLiteral("Settings"), QStringLiteral("Emulator Command"));
    if (found) {
        if (found->contains(u'\n') || found->contains(u'\r'))
            std::abort();
        if (!QString::fromUtf8(bytes).contains(*found))
            std::abort();
    }

    const QString shown = FileNameText::shown(bytes);
    // No character that breaks the line or steers a terminal.
    for (const QChar ch : shown) {
        if (ch.category() == QChar::Other_Control)
            std::abort();
    }
    // Plain text is shown as it is, anything else escaped.
    if (FileNameText::isEscaped(bytes) == (shown == QString::fromUtf8(bytes)))
        std::abort();
    if (!FileNameText::isText(bytes) && !FileNameText::isEscaped(bytes))
        std::abort();
    return 0;
}

// The display entry points. None of them looks at an image: DisplayVbTiles32
// shows a fixed message, the others fill the caller's picture with fixed words.
#include "Tamaro.h"

#include "NoThrow.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::size_t pictureWords = TAMARO_PICTURE_WORDS; // 384 x 224 pixels
constexpr uint32_t red = 0x00FF0000;                       // 0x00RRGGBB
constexpr char message[] = "At least it exists.";

// The words of the caller's picture, or null when it is missing or has room
// for fewer than pictureWords words (then nothing may be written).
uint32_t *pictureData(TamaroPicture **picture)
{
    if (!picture || !*picture)
        return nullptr;
    const TamaroPicture &array = **picture;
#ifdef _WIN32
    if (array.cDims != 1 || array.cbElements != sizeof(uint32_t) || array.rgsabound[0].cElements < pictureWords)
        return nullptr;
    return static_cast<uint32_t *>(array.pvData);
#else
    if (array.words < 0 || static_cast<std::size_t>(array.words) < pictureWords)
        return nullptr;
    return array.data;
#endif
}

#ifndef _WIN32
std::atomic<TamaroMessageHook> messageHook{nullptr};
#endif

// Shows text with title and an OK button; the answer (1 is OK).
int32_t showMessage(const char *text, const char *title)
{
#ifdef _WIN32
    return MessageBoxA(nullptr, text, title, MB_OK);
#else
    if (const TamaroMessageHook hook = messageHook.load())
        return hook(text, title);
    std::fprintf(stderr, "%s\n", text);
    return 1;
#endif
}

int32_t fillPicture(TamaroPicture **picture, uint32_t a6, uint32_t a7, uint32_t a8, uint32_t a9)
{
    uint32_t *words = pictureData(picture);
    if (!words)
        return -1;
    for (std::size_t i = 0; i < pictureWords; i += 4) {
        words[i] = a9;
        words[i + 1] = a8;
        words[i + 2] = a7;
        words[i + 3] = a6;
    }
    return 0;
}

int32_t fillRed(TamaroPicture **picture)
{
    return fillPicture(picture, red, red, red, red);
}

} // namespace

extern "C" {

TAMARO_API int32_t TAMARO_CALL DisplayVbTiles32(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t, int32_t, int32_t a12)
{
    // A hook that throws gives no answer.
    return tamaro::noThrow(int32_t(0), [&] { return a12 != 0 ? showMessage(message, "") : 0; });
}

TAMARO_API int32_t TAMARO_CALL DisplayVbTiles24(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t a6,
                                                int32_t a7, int32_t a8, int32_t a9, int32_t, int32_t,
                                                TamaroPicture **picture)
{
    return tamaro::noThrow(int32_t(-1), [&] {
        return fillPicture(picture, static_cast<uint32_t>(a6), static_cast<uint32_t>(a7), static_cast<uint32_t>(a8),
                           static_cast<uint32_t>(a9));
    });
}

// DisplayVbTiles16, 15, 8 and 4 are one entry point under four names.
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles16(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t, int32_t, TamaroPicture **picture)
{
    return tamaro::noThrow(int32_t(-1), [&] { return fillRed(picture); });
}

TAMARO_API int32_t TAMARO_CALL DisplayVbTiles15(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t, int32_t, TamaroPicture **picture)
{
    return tamaro::noThrow(int32_t(-1), [&] { return fillRed(picture); });
}

TAMARO_API int32_t TAMARO_CALL DisplayVbTiles8(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                               int32_t, int32_t, int32_t, int32_t, TamaroPicture **picture)
{
    return tamaro::noThrow(int32_t(-1), [&] { return fillRed(picture); });
}

TAMARO_API int32_t TAMARO_CALL DisplayVbTiles4(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                               int32_t, int32_t, int32_t, int32_t, TamaroPicture **picture)
{
    return tamaro::noThrow(int32_t(-1), [&] { return fillRed(picture); });
}

TAMARO_API void TAMARO_CALL SetVbMessageHook(TamaroMessageHook hook)
{
#ifdef _WIN32
    (void)hook; // Windows shows the message with MessageBoxA.
#else
    tamaro::noThrow([&] { messageHook.store(hook); });
#endif
}

} // extern "C"

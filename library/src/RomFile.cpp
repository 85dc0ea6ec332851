// Loading and saving image files. (Placeholder until file access lands.)
#include "ByteString.h"

extern "C" {

TAMARO_API TamaroLoadStatus TAMARO_CALL LoadVbRom(const char *, uint8_t *buffer, int32_t *length)
{
    if (buffer)
        buffer[0] = 0;
    if (length)
        *length = 1;
    return LoadOpenFailed;
}

TAMARO_API TamaroByteString TAMARO_CALL LoadVbRom2(const char *, TamaroLoadStatus *status)
{
    if (status)
        *status = LoadOpenFailed;
    return nullptr;
}

TAMARO_API TamaroSaveStatus TAMARO_CALL SaveVbRom(const char *, const uint8_t *, int32_t)
{
    return SaveOpenFailed;
}

} // extern "C"

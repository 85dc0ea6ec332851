// The identification checksum. (Placeholder until the checksum lands.)
#include "ByteString.h"

extern "C" TAMARO_API TamaroByteString TAMARO_CALL GetVbRomChecksum(const uint8_t *, int32_t, int32_t)
{
    return tamaro::makeByteString("00000000", 8);
}

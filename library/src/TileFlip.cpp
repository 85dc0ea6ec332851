// Tile bit order. (Placeholder until the tile operation lands.)
#include "Tamaro.h"

extern "C" TAMARO_API void TAMARO_CALL FlipVbRomTiles(uint8_t *, int32_t)
{
}

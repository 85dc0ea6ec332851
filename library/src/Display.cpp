// Display entry points. (Placeholder until they land.)
#include "Tamaro.h"

extern "C" {

TAMARO_API int32_t TAMARO_CALL DisplayVbTiles32(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

TAMARO_API void TAMARO_CALL SetVbMessageHook(TamaroMessageHook)
{
}

} // extern "C"

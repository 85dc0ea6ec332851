// Keeps C++ exceptions on the library's side of its C boundary.
#ifndef TAMARO_NOTHROW_H
#define TAMARO_NOTHROW_H

namespace tamaro {

// What body returns; failure when anything is thrown inside it (memory that
// cannot be had, a message hook that throws). Every export runs its work
// through this, so a caller never sees an exception.
template<typename Result, typename Body>
Result noThrow(Result failure, Body &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The same for work that returns nothing.
template<typename Body>
void noThrow(Body &&body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace tamaro

#endif

// Growth of the library's plain arrays (string table, children) one record at a time.
#pragma once

#include <cstdlib>
#include <type_traits>

namespace xui {

using ReallocFunction = void* (*)(void*, size_t);

// Makes room for one more record after `count` records. On failure the old block
// stays as it was (and stays owned by the caller) and false is returned.
template <class T>
bool GrowByOne(T** block, int count, ReallocFunction reallocate = std::realloc) {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved with realloc");
    if (count < 0 || static_cast<size_t>(count) + 1 > static_cast<size_t>(-1) / sizeof(T)) return false;
    void* grown = reallocate(*block, (static_cast<size_t>(count) + 1) * sizeof(T));
    if (!grown) return false;
    *block = static_cast<T*>(grown);
    return true;
}

}  // namespace xui

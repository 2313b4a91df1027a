// Growth of the library's plain arrays: one record at a time (children), or by half
// again as many records at a time (the string table, which a language file fills by the
// hundred thousand).
#pragma once

#include <climits>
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

// Makes room for one more record after `count` records in a block of `*capacity` records.
// A full block grows by half its size (at least 16 records), so n appends cost O(log n)
// reallocations and O(n) copying instead of one reallocation each. On failure the old
// block and capacity stay as they were and false is returned.
template <class T>
bool GrowGeometrically(T** block, int count, int* capacity, ReallocFunction reallocate = std::realloc) {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved with realloc");
    if (count < 0 || count == INT_MAX) return false;
    if (count < *capacity) return true;
    const int grown = count < INT_MAX - count / 2 - 16 ? count + count / 2 + 16 : INT_MAX;
    if (static_cast<size_t>(grown) > static_cast<size_t>(-1) / sizeof(T)) return false;
    void* moved = reallocate(*block, static_cast<size_t>(grown) * sizeof(T));
    if (!moved) return false;
    *block = static_cast<T*>(moved);
    *capacity = grown;
    return true;
}

}  // namespace xui

// Array lookups that test the index first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class __attribute__((visibility("default"))) DLFunc {
public:
    // The element at the index; an empty value when the index is negative or too large.
    template <class T>
    T arraySafeObjectAtIndex(const std::vector<T>& array, int64_t index) const
    {
        if (index < 0 || uint64_t(index) >= array.size())
            return T{};
        return array[size_t(index)];
    }

    // The element at (index of the object + offset); empty when the object is not there.
    template <class T>
    T arrayObjectOffset(const std::vector<T>& array, const T& object, int64_t offset) const
    {
        auto it = std::find(array.begin(), array.end(), object);
        if (it == array.end())
            return T{};
        return arraySafeObjectAtIndex(array, int64_t(it - array.begin()) + offset);
    }
};

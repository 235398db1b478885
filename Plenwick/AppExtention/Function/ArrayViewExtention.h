// Nil-safe element access and neighbour lookup on a list (std::vector, QList...). Objects are
// found by equality, first match; "nil" is an empty optional.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace ArrayViewExtention {

template <class List>
using Element = std::optional<typename List::value_type>;

template <class List>
Element<List> safeObjectAtIndex(const List& list, int64_t index)
{
    if (index < 0 || index >= int64_t(std::size(list)))
        return std::nullopt;
    return *(std::begin(list) + index);
}

template <class List>
Element<List> firstObject(const List& list)
{
    return safeObjectAtIndex(list, 0);
}

// Index of the first element equal to the object, or -1.
template <class List, class T>
int64_t indexOfObject(const List& list, const T& object)
{
    const auto it = std::find(std::begin(list), std::end(list), object);
    return it == std::end(list) ? -1 : int64_t(std::distance(std::begin(list), it));
}

template <class List, class T>
Element<List> object(const List& list, const T& object, int64_t offset)
{
    const int64_t index = indexOfObject(list, object);
    if (index < 0)
        return std::nullopt;
    return safeObjectAtIndex(list, index + offset);
}

template <class List, class T>
Element<List> nextObject(const List& list, const T& object)
{
    return ArrayViewExtention::object(list, object, 1);
}

template <class List, class T>
Element<List> previousObject(const List& list, const T& object)
{
    return ArrayViewExtention::object(list, object, -1);
}

template <class List, class T>
Element<List> previousNextObject(const List& list, const T& object, bool isPre)
{
    return isPre ? previousObject(list, object) : nextObject(list, object);
}

} // namespace ArrayViewExtention

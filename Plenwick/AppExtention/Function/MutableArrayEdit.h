// Block insertion and block moves inside a list (std::vector, QList...). An index past the
// end is a programming error and stops the program with "wrong index".
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <set>
#include <utility>

namespace MutableArrayEdit {

namespace detail {
[[noreturn]] inline void wrongIndex()
{
    qFatal("wrong index");
}

// Element by element, so that lists without range insertion (QList) work too.
template <class List, class Range>
void append(List& list, const Range& range)
{
    for (const auto& element : range)
        list.push_back(element);
}
} // namespace detail

// Inserts the items in their order so that the first lands at the index; index = count appends.
template <class List, class Items>
void insertItems(List& list, const Items& items, std::size_t index)
{
    if (index > std::size_t(std::size(list)))
        detail::wrongIndex();
    List after;
    std::size_t position = 0;
    for (const auto& element : list) {
        if (position++ >= index)
            after.push_back(element);
    }
    list.erase(std::begin(list) + index, std::end(list));
    detail::append(list, items);
    detail::append(list, after);
}

// Moves the elements at the indexes, together and in index order, to where the part of the
// list from the target index on begins; target = count moves them to the end. Works by
// position, so equal elements are moved as they stand.
template <class List>
void moveItems(List& list, const std::set<std::size_t>& indexes, std::size_t index)
{
    const std::size_t count = std::size_t(std::size(list));
    if (index > count || (!indexes.empty() && *indexes.rbegin() >= count))
        detail::wrongIndex();
    List before;
    List moved;
    List after;
    std::size_t position = 0;
    for (const auto& element : list) {
        if (indexes.count(position))
            moved.push_back(element);
        else if (position < index)
            before.push_back(element);
        else
            after.push_back(element);
        ++position;
    }
    list = std::move(before);
    detail::append(list, moved);
    detail::append(list, after);
}

} // namespace MutableArrayEdit

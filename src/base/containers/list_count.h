// One count accessor for every list container.
//
// Each list keeps its element count as its first field, so the count of any of
// them (StringList, PointerList, Generic_Int_List, Generic_Short_Buffer, the
// block lists, Generic_Char_List, Generic_Float_Buffer) is read the same way.
#ifndef KW_BASE_CONTAINERS_LIST_COUNT_H
#define KW_BASE_CONTAINERS_LIST_COUNT_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Number of elements held by the list; 0 for a null list.
template <class List>
uint32_t list_count(const List* list) {
    static_assert(std::is_standard_layout<List>::value, "list_count needs a plain list header");
    static_assert(offsetof(List, count) == 0, "list_count needs the count as first field");
    return list ? static_cast<uint32_t>(list->count) : 0u;
}

#endif

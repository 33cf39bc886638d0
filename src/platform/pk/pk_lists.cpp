// Lists: CRLIST, PTINLI, PTTGLI, GTINLI, GTRLLI, GTTGLI, COLIST, CCLIST,
// and the real lists the layer's own calls give back.
//
// Positions count from 1. A fill may start anywhere from 1 to one past the
// end and grows the list; a read must lie wholly inside the list. Every
// check comes before the first change, and room for a grown list is made
// before the change is recorded, so a failing call changes nothing.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/pk/pk_call.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_internal.h"
#include "platform/pk/pk_session.h"

namespace pk_layer {

namespace {

// The live list a tag names, or a code.
int find_list(Session& s, const int* tag, ListData** list) {
    if (!tag) return KI_null_argument;
    Entity* entity = s.find(*tag);
    if (!entity) return KI_bad_tag;
    *list = std::get_if<ListData>(entity);
    return *list ? KI_no_errors : KI_wrong_class;
}

// Checks positions [start, start + count) of a list of `length` values:
// inside it for a read, from 1 to one past the end for a fill (which may
// grow the list up to the largest int).
int check_range(const int* start, const int* count, std::size_t length, bool fill) {
    if (!start || !count) return KI_null_argument;
    if (*count < 0) return KI_bad_count;
    if (*start < 1) return KI_out_of_range;
    const std::int64_t first = *start - 1;
    const std::int64_t end = first + *count;
    if (fill) {
        if (first > static_cast<std::int64_t>(length)) return KI_out_of_range;
        if (end > std::numeric_limits<int>::max()) return KI_out_of_range;
    } else if (end > static_cast<std::int64_t>(length)) {
        return KI_out_of_range;
    }
    return KI_no_errors;
}

// The list of the given type and the positions a fill or a read of count
// values from start works on, with the caller's values or buffer: 0 with
// *list set (null when count is 0, which does nothing), or a code.
int open_range(const int* tag, const int* start, const int* count, const void* data, int type, bool fill,
               ListData** list) {
    *list = nullptr;
    ListData* found = nullptr;
    if (int code = find_list(session(), tag, &found)) return code;
    if (found->type != type) return KI_wrong_list_type;
    if (int code = check_range(start, count, found->length(), fill)) return code;
    if (*count == 0) return KI_no_errors;
    if (!data) return KI_null_argument;
    *list = found;
    return KI_no_errors;
}

// PTINLI and PTTGLI: count values into an integer or tag list.
int fill_list(const int* tag, const int* start, const int* count, const int* values, int type) {
    ListData* list = nullptr;
    if (int code = open_range(tag, start, count, values, type, true, &list)) return code;
    if (!list) return KI_no_errors;
    const std::size_t first = static_cast<std::size_t>(*start - 1);
    const std::size_t n = static_cast<std::size_t>(*count);
    if (first + n > list->values.capacity()) list->values.reserve(first + n);
    session().note_list_change(*tag, *list, first, n);
    if (first + n > list->values.size()) list->values.resize(first + n);
    std::copy(values, values + n, list->values.begin() + static_cast<std::ptrdiff_t>(first));
    return KI_no_errors;
}

// GTINLI, GTTGLI and GTRLLI: count values of a list of the given type.
template <class Value>
int read_list(const int* tag, const int* start, const int* count, Value* buffer, int type) {
    ListData* list = nullptr;
    if (int code = open_range(tag, start, count, buffer, type, false, &list)) return code;
    if (!list) return KI_no_errors;
    const std::size_t first = static_cast<std::size_t>(*start - 1);
    const std::size_t n = static_cast<std::size_t>(*count);
    if constexpr (std::is_same<Value, double>::value)
        std::copy_n(list->reals.begin() + static_cast<std::ptrdiff_t>(first), n, buffer);
    else
        std::copy_n(list->values.begin() + static_cast<std::ptrdiff_t>(first), n, buffer);
    return KI_no_errors;
}

}  // namespace

int make_real_list(const double* values, int count, int* list) {
    if (count < 0) return KI_bad_count;
    if (!list || (count > 0 && !values)) return KI_null_argument;
    ListData data;
    data.type = KI_class_real_list;
    data.reals.assign(values, values + count);
    return session().add(std::move(data), list);
}

}  // namespace pk_layer

using pk_layer::classic_call;
using pk_layer::ListData;
using pk_layer::session;

extern "C" void CRLIST(const int* list_type, int* list, int* ifail) {
    classic_call("CRLIST", ifail, [&]() -> int {
        if (!list_type || !list) return KI_null_argument;
        if (*list_type != KI_class_integer_list && *list_type != KI_class_tag_list) return KI_bad_token;
        ListData data;
        data.type = *list_type;
        return session().add(std::move(data), list);
    });
}

extern "C" void PTINLI(const int* list, const int* start, const int* count, const int* values, int* ifail) {
    classic_call("PTINLI", ifail,
                 [&]() { return pk_layer::fill_list(list, start, count, values, KI_class_integer_list); });
}

extern "C" void PTTGLI(const int* list, const int* start, const int* count, const int* tags, int* ifail) {
    classic_call("PTTGLI", ifail, [&]() { return pk_layer::fill_list(list, start, count, tags, KI_class_tag_list); });
}

extern "C" void GTINLI(const int* list, const int* start, const int* count, int* buffer, int* ifail) {
    classic_call("GTINLI", ifail,
                 [&]() { return pk_layer::read_list(list, start, count, buffer, KI_class_integer_list); });
}

extern "C" void GTRLLI(const int* list, const int* start, const int* count, double* buffer, int* ifail) {
    classic_call("GTRLLI", ifail,
                 [&]() { return pk_layer::read_list(list, start, count, buffer, KI_class_real_list); });
}

extern "C" void GTTGLI(const int* list, const int* start, const int* count, int* buffer, int* ifail) {
    classic_call("GTTGLI", ifail, [&]() { return pk_layer::read_list(list, start, count, buffer, KI_class_tag_list); });
}

extern "C" void COLIST(const int* list, int* count, int* ifail) {
    classic_call("COLIST", ifail, [&]() -> int {
        ListData* data = nullptr;
        if (int code = pk_layer::find_list(session(), list, &data)) return code;
        if (!count) return KI_null_argument;
        *count = static_cast<int>(data->length());
        return KI_no_errors;
    });
}

extern "C" void CCLIST(const int* list, const int* appended, int* ifail) {
    classic_call("CCLIST", ifail, [&]() -> int {
        pk_layer::Session& s = session();
        ListData* to = nullptr;
        ListData* from = nullptr;
        if (int code = pk_layer::find_list(s, list, &to)) return code;
        if (int code = pk_layer::find_list(s, appended, &from)) return code;
        if (to->type != from->type) return KI_wrong_list_type;
        const std::size_t length = to->length();
        const std::size_t added = from->length();
        if (length + added > static_cast<std::size_t>(std::numeric_limits<int>::max())) return KI_out_of_range;
        if (to->type == KI_class_real_list) {
            to->reals.reserve(length + added);
            s.note_list_change(*list, *to, length, added);
            // Index by position: `from` may be `to`, whose end moves while appending.
            for (std::size_t i = 0; i < added; ++i) to->reals.push_back(from->reals[i]);
        } else {
            to->values.reserve(length + added);
            s.note_list_change(*list, *to, length, added);
            for (std::size_t i = 0; i < added; ++i) to->values.push_back(from->values[i]);
        }
        return KI_no_errors;
    });
}

// Fillet and chamfer values of the solid being read (see fillet_chamfer_values.h).
#include "catia4/csg/fillet_chamfer_values.h"

#include <list>
#include <utility>

#include "base/message_log.h"

namespace {

// A list, so that a record found stays where it is while others are added.
std::list<fillet_chamfer_values>& value_list() {
    static std::list<fillet_chamfer_values> list;
    return list;
}

}  // namespace

void append_fillet_chamfer_values(fillet_chamfer_values record) { value_list().push_back(std::move(record)); }

fillet_chamfer_values* find_fillet_chamfer_values(int32_t primitive_id) {
    for (fillet_chamfer_values& r : value_list()) {
        if (r.primitive_id == primitive_id) return &r;
    }
    log_error("ERROR  : fillet/chamfer not found \n");
    return nullptr;
}

void empty_fillet_chamfer_values() { value_list().clear(); }

int32_t count_fillet_chamfer_values() { return static_cast<int32_t>(value_list().size()); }

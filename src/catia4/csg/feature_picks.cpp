// The feature pick list of the solid being read (see feature_picks.h).
#include "catia4/csg/feature_picks.h"

#include <list>
#include <utility>

#include "base/message_log.h"

namespace {

// A list, so that a record found stays where it is while others are added.
std::list<feature_pick>& pick_list() {
    static std::list<feature_pick> list;
    return list;
}

}  // namespace

feature_pick* append_feature_pick(int32_t kind, int32_t feature_id) {
    feature_pick record;
    record.kind = kind;
    record.feature_id = feature_id;
    pick_list().push_back(std::move(record));
    return &pick_list().back();
}

feature_pick* find_feature_pick(int32_t feature_id) {
    for (feature_pick& r : pick_list()) {
        if (r.feature_id == feature_id) return &r;
    }
    log_error("ERROR  : fillet/chamfer not found \n");
    return nullptr;
}

void empty_feature_picks() { pick_list().clear(); }

int32_t count_feature_picks() { return static_cast<int32_t>(pick_list().size()); }

// The session of the kernel layer (see pk_session.h), and the session calls
// of pk.h.
//
// Sections: entity classes; tags; list changes; parameters; marks and
// undo; consistency; the process's session.
#include "platform/pk/pk_session.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/pk/pk_attributes.h"

namespace pk_layer {

// --- Entity classes ----------------------------------------------------------

int entity_class(const Entity& entity) {
    if (const ListData* list = std::get_if<ListData>(&entity)) return list->type;
    if (std::holds_alternative<gp_Pnt>(entity)) return KI_class_point;
    if (std::holds_alternative<CurveData>(entity)) return KI_class_curve;
    if (std::holds_alternative<SurfaceData>(entity)) return KI_class_surface;
    if (std::holds_alternative<TransformData>(entity)) return KI_class_transform;
    if (const TopologyData* topology = std::get_if<TopologyData>(&entity)) return topology->cls;
    if (std::holds_alternative<AttributeDefinitionData>(entity)) return KI_class_attribute_definition;
    if (std::holds_alternative<AttributeData>(entity)) return KI_class_attribute;
    if (std::holds_alternative<AssemblyData>(entity)) return KI_class_assembly;
    if (std::holds_alternative<InstanceData>(entity)) return KI_class_instance;
    return 0;
}

int entity_category(const Entity& entity) {
    if (std::holds_alternative<ListData>(entity)) return KI_category_list;
    if (std::holds_alternative<gp_Pnt>(entity) || std::holds_alternative<CurveData>(entity) ||
        std::holds_alternative<SurfaceData>(entity) || std::holds_alternative<TransformData>(entity))
        return KI_category_geometry;
    if (std::holds_alternative<TopologyData>(entity) || std::holds_alternative<AssemblyData>(entity) ||
        std::holds_alternative<InstanceData>(entity))
        return KI_category_topology;
    if (std::holds_alternative<AttributeDefinitionData>(entity) || std::holds_alternative<AttributeData>(entity))
        return KI_category_attribute;
    return 0;
}

// Undo moves payloads back without allocating; that needs moves that cannot throw.
static_assert(std::is_nothrow_move_assignable<Entity>::value, "entity payloads must move without throwing");

// --- Tags -------------------------------------------------------------------

// Start values of the interface parameters (pk_tokens.h).
Session::Session()
    : params_{{KI_param_transmit_form, 1, 0.0},
              {KI_param_transmit_check, 1, 0.0},
              {KI_param_check_geometry, 1, 0.0},
              {KI_param_relax_checks, 0, 0.0}} {}

int Session::add(Entity&& entity, int* tag, bool lasting) {
    if (table_.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return KI_tags_exhausted;
    const int made = static_cast<int>(table_.size());
    table_.reserve_one();
    if (journaling() && !lasting) journal_.push_back(Created{made});
    table_.push_back(std::move(entity));
    ++live_;
    *tag = made;
    return KI_no_errors;
}

int Session::remove(int tag) {
    Entity* entity = find(tag);
    if (!entity) return KI_bad_tag;
    if (journaling()) {
        // The record is made first and the payload swapped into it, so a
        // failed append loses nothing.
        journal_.push_back(Deleted{tag, std::monostate{}});
        std::swap(std::get<Deleted>(journal_.back()).entity, *entity);
    } else {
        *entity = std::monostate{};
    }
    --live_;
    return KI_no_errors;
}

int Session::replace(int tag, Entity&& entity) {
    Entity* live = find(tag);
    if (!live) return KI_bad_tag;
    if (std::holds_alternative<std::monostate>(entity)) return KI_internal_failure;  // deletion is remove()
    if (journaling()) {
        journal_.push_back(Replaced{tag, std::monostate{}});
        std::swap(std::get<Replaced>(journal_.back()).entity, *live);
    }
    *live = std::move(entity);
    return KI_no_errors;
}

// --- List changes -----------------------------------------------------------

void Session::record_list_change(int tag, const ListData& list, std::size_t start, std::size_t count) {
    ListChanged record{tag, start, list.length(), {}, {}};
    const std::size_t overwritten_end = std::min(start + count, list.length());
    if (start < overwritten_end) {
        if (list.type == KI_class_real_list)
            record.reals.assign(list.reals.begin() + static_cast<std::ptrdiff_t>(start),
                                list.reals.begin() + static_cast<std::ptrdiff_t>(overwritten_end));
        else
            record.values.assign(list.values.begin() + static_cast<std::ptrdiff_t>(start),
                                 list.values.begin() + static_cast<std::ptrdiff_t>(overwritten_end));
    }
    journal_.push_back(std::move(record));
}

// --- Parameters -------------------------------------------------------------

int Session::parameter_index(int token) const {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].token == token) return static_cast<int>(i);
    return -1;
}

int Session::parameter(int token, int* value, double* second) const {
    const int i = parameter_index(token);
    if (i < 0) return KI_bad_token;
    *value = params_[static_cast<std::size_t>(i)].value;
    *second = params_[static_cast<std::size_t>(i)].second;
    return KI_no_errors;
}

int Session::set_parameter(int token, int value, double second) {
    const int i = parameter_index(token);
    if (i < 0 || !std::isfinite(second)) return KI_bad_token;
    const bool allowed = token == KI_param_transmit_form ? (value == 1 || value == 2) : (value == 0 || value == 1);
    if (!allowed) return KI_bad_token;
    Parameter& p = params_[static_cast<std::size_t>(i)];
    if (journaling()) journal_.push_back(ParameterSet{static_cast<std::size_t>(i), p.value, p.second});
    p.value = value;
    p.second = second;
    return KI_no_errors;
}

// --- Marks and undo ---------------------------------------------------------

int Session::set_mark(int* mark) {
    if (next_mark_ == std::numeric_limits<int>::max()) return KI_tags_exhausted;
    if (marks_.size() >= static_cast<std::size_t>(KI_max_live_marks)) {
        marks_.erase(marks_.begin());
        drop_records_before(marks_.front().position);
    }
    marks_.push_back(Mark{next_mark_, journal_end()});
    *mark = next_mark_++;
    return KI_no_errors;
}

int Session::roll_back_to_newest() {
    if (marks_.empty()) return KI_no_mark;
    undo_to(marks_.back().position);
    return KI_no_errors;
}

int Session::roll_back_to(int mark) {
    auto it = std::find_if(marks_.begin(), marks_.end(), [mark](const Mark& m) { return m.id == mark; });
    if (it == marks_.end()) return KI_expired_mark;
    undo_to(it->position);
    marks_.erase(it + 1, marks_.end());
    return KI_no_errors;
}

void Session::undo_to(std::int64_t position) {
    while (journal_end() > position) {
        undo(journal_.back());
        journal_.pop_back();
    }
}

void Session::undo(Record& record) {
    if (const Created* created = std::get_if<Created>(&record)) {
        Entity& entity = table_[static_cast<std::size_t>(created->tag)];
        // A creation deleted later was put back by the later record first.
        if (!std::holds_alternative<std::monostate>(entity)) --live_;
        entity = std::monostate{};
    } else if (Deleted* deleted = std::get_if<Deleted>(&record)) {
        table_[static_cast<std::size_t>(deleted->tag)] = std::move(deleted->entity);
        ++live_;
    } else if (Replaced* replaced = std::get_if<Replaced>(&record)) {
        // A later deletion of the tag was undone first, so it is live again.
        table_[static_cast<std::size_t>(replaced->tag)] = std::move(replaced->entity);
    } else if (ListChanged* changed = std::get_if<ListChanged>(&record)) {
        ListData* list = std::get_if<ListData>(&table_[static_cast<std::size_t>(changed->tag)]);
        if (!list) return;  // cannot happen: a later deletion is undone first
        // Lists only grow between a mark and its roll-back, so both steps
        // overwrite or shrink in place.
        if (list->type == KI_class_real_list) {
            std::copy(changed->reals.begin(), changed->reals.end(),
                      list->reals.begin() + static_cast<std::ptrdiff_t>(changed->start));
            list->reals.resize(changed->old_length);
        } else {
            std::copy(changed->values.begin(), changed->values.end(),
                      list->values.begin() + static_cast<std::ptrdiff_t>(changed->start));
            list->values.resize(changed->old_length);
        }
    } else if (const ParameterSet* set = std::get_if<ParameterSet>(&record)) {
        params_[set->index].value = set->value;
        params_[set->index].second = set->second;
    }
}

void Session::drop_records_before(std::int64_t position) {
    while (base_ < position && !journal_.empty()) {
        journal_.pop_front();
        ++base_;
    }
}

// --- Consistency ------------------------------------------------------------

bool Session::consistent(std::string* why) const {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    long live = 0;
    for (std::size_t tag = 1; tag < table_.size(); ++tag)
        if (!std::holds_alternative<std::monostate>(table_[tag])) ++live;
    if (!std::holds_alternative<std::monostate>(table_[0])) return fail("tag 0 names an entity");
    if (live != live_) return fail("live count " + std::to_string(live_) + " but " + std::to_string(live) + " live");
    if (marks_.size() > static_cast<std::size_t>(KI_max_live_marks)) return fail("more marks than allowed");
    if (marks_.empty() && !journal_.empty()) return fail("journal records without a live mark");
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        if (marks_[i].id <= 0 || marks_[i].id >= next_mark_) return fail("mark number out of sequence");
        if (marks_[i].position < base_ || marks_[i].position > journal_end()) return fail("mark outside the journal");
        if (i > 0 && (marks_[i].id <= marks_[i - 1].id || marks_[i].position < marks_[i - 1].position))
            return fail("marks out of order");
    }
    if (!marks_.empty() && marks_.front().position != base_) return fail("records kept before the oldest mark");
    // Each record names a tag handed out; a deleted entity's tag stays dead
    // while its record exists (tags are never reused).
    for (const Record& record : journal_) {
        int tag = 0;
        if (const Created* c = std::get_if<Created>(&record)) tag = c->tag;
        if (const Deleted* d = std::get_if<Deleted>(&record)) {
            tag = d->tag;
            if (std::holds_alternative<std::monostate>(d->entity)) return fail("deletion record without payload");
            if (!std::holds_alternative<std::monostate>(table_[static_cast<std::size_t>(tag)]))
                return fail("deleted tag " + std::to_string(tag) + " is live");
        }
        if (const Replaced* r = std::get_if<Replaced>(&record)) {
            tag = r->tag;
            if (std::holds_alternative<std::monostate>(r->entity)) return fail("replacement record without payload");
        }
        if (const ListChanged* l = std::get_if<ListChanged>(&record)) {
            tag = l->tag;
            if (l->start > l->old_length) return fail("list change starts past the list");
        }
        if (const ParameterSet* p = std::get_if<ParameterSet>(&record)) {
            if (p->index >= params_.size()) return fail("parameter record out of range");
            continue;
        }
        if (tag <= 0 || static_cast<std::size_t>(tag) >= table_.size())
            return fail("record of tag " + std::to_string(tag) + " never handed out");
    }
    return true;
}

// --- The process's session --------------------------------------------------

std::unique_ptr<Session> running_session;

namespace {

unsigned long started = 0;  // sessions started in this process

// Open CASCADE's fixes, checker and mesher allocate and free working blocks
// by the thousand for each body. By default the C library hands the freed
// top of its heap back to the system as soon as it passes 128 kB and the
// next block faults those pages in again, so that a body's build and mesh
// spend as much time in page faults as in some of their own steps. From the
// first session on, up to 8 MB of freed memory is kept for reuse, and only
// blocks of 1 MB and more get a mapping of their own (given back when
// freed), so that the peak memory of a large model stays as it was. Only
// where memory comes from changes, never what is computed.
void keep_freed_memory() {
#if defined(__GLIBC__)
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
        return true;
    }();
    (void)kept;
#endif
}

}  // namespace

Session& start_session() {
    keep_freed_memory();
    running_session = std::make_unique<Session>();
    ++started;
    return *running_session;
}

}  // namespace pk_layer

extern "C" int pk_layer_start(void) {
    try {
        pk_layer::session();
        return KI_no_errors;
    } catch (...) {
        return KI_out_of_memory;
    }
}

extern "C" void pk_layer_stop(void) {
    pk_layer::running_session.reset();
    pk_layer::release_definition_index();
}

extern "C" int pk_layer_is_running(void) { return pk_layer::running_session ? 1 : 0; }

extern "C" unsigned long pk_layer_starts(void) { return pk_layer::started; }

extern "C" long pk_layer_live_entities(void) {
    return pk_layer::running_session ? pk_layer::running_session->live_entities() : 0;
}

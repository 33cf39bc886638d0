// Constant- and variable-radius fillet features (see fillet_readers.h).
#include "catia4/csg/fillet_readers.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/csg/entity_stacks.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/model/read_id_map.h"
#include "gco/objects/curves.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/fillet_point.h"

namespace {

// ---- Constant-radius fillet record ----

// Group layout: a header of four BE16 (the second the item count), then the
// items. An item starts with BE16 words: unused, edge value, flag; its radius
// is the double at +24. Items of edge value 9 carry two more doubles and an
// integer and are 56 bytes long, other items 32; an item of flag 2 and edge
// value 1 is skipped and only 4 bytes long.
constexpr int64_t kFilletGroupCountAt = 20;
// The group count is a 32-bit integer at 20, so the first group follows it directly. Its 8-byte
// header puts the first item at 32 and that item's radius at 32 + 24 = 56.
constexpr int64_t kFilletFirstGroupAt = 24;
constexpr int64_t kFilletGroupHeader = 8;
constexpr int64_t kFilletItem = 32;
constexpr int64_t kFilletVariableItem = 56;
constexpr int64_t kFilletSkippedItem = 4;
constexpr int32_t kFilletVariableEdge = 9;

// radii and edge_values run in parallel, one entry per stored item. The three variable vectors run
// in parallel with each other only, with one entry per item of edge value 9, so an index into them
// is not an index into radii.
struct FilletItems {
    std::vector<double> radii;
    std::vector<double> first_variable, variable_integer, second_variable;
    std::vector<int32_t> edge_values;  // of the stored items, in record order
    std::vector<int32_t> group_sizes;
};

// Walks the groups and items; false when a count or field lies outside the
// record.
bool walk_fillet_groups(const FeatureRecord& r, FilletItems* out) {
    int32_t groups = 0;
    // A large count cannot keep the loop running, because each group must have its whole header
    // inside the record and the walk stops at the first one that does not.
    if (!r.be32(kFilletGroupCountAt, &groups) || groups < 0) return false;
    int64_t at = kFilletFirstGroupAt;
    for (int32_t g = 0; g < groups; ++g) {
        int32_t items = 0;
        if (!r.be16(at + 2, &items) || items < 0 || !r.holds(at, kFilletGroupHeader)) return false;
        at += kFilletGroupHeader;
        // This is the count from the group header, so skipped items are included in it although
        // they add nothing to radii or edge_values.
        out->group_sizes.push_back(items);
        for (int32_t i = 0; i < items; ++i) {
            int32_t edge = 0, flag = 0;
            if (!r.be16(at + 2, &edge) || !r.be16(at + 4, &flag)) return false;
            if (flag == 2 && edge == 1) {
                at += kFilletSkippedItem;
                continue;
            }
            const bool variable = edge == kFilletVariableEdge;
            // This one test covers the item's whole length, which is why the results of the reads
            // below are not checked: the last field of a plain item ends at 24 + 8 = 32, that of a
            // variable item at 48 + 8 = 56.
            if (!r.holds(at, variable ? kFilletVariableItem : kFilletItem)) return false;
            double radius = 0;
            r.real(at + 24, &radius);
            out->radii.push_back(radius);
            out->edge_values.push_back(edge);
            if (variable) {
                double first = 0, second = 0;
                int32_t integer = 0;
                r.real(at + 32, &first);
                r.be32(at + 40, &integer);
                r.real(at + 48, &second);
                out->first_variable.push_back(first);
                out->variable_integer.push_back(integer);
                out->second_variable.push_back(second);
            }
            // The step must match the length tested above. With a variable item at 32 the next
            // item starts at 88, after a plain one at 64; a wrong step would make every later
            // field of the record misread.
            at += variable ? kFilletVariableItem : kFilletItem;
        }
    }
    return true;
}

// Each value is pushed with the size of T as the element length, which copy_stack later compares
// with its own T. An empty vector pushes nothing and leaves *stack as it was, so a stack number of
// 0 stands for no values. The first failing push ends the loop and leaves the earlier elements for
// the caller to free.
template <typename T>
int32_t push_all(const std::vector<T>& values, int32_t* stack) {
    for (const T& v : values) {
        const int32_t st = stack_push(static_cast<int32_t>(sizeof(T)), stack, &v);
        if (st != 0) return st;
    }
    return 0;
}

// The number is set to 0 in any case, so a second call does nothing. The status of the release is
// dropped, which keeps the status of the step that led here intact.
void free_if_made(int32_t* stack) {
    if (*stack > 0) {
        int32_t st = 0;
        free_stack(stack, &st);
    }
    *stack = 0;
}

// Copies the stack's elements into values; its status with the message
// (size message, then values message) on failure.
template <typename T>
int32_t copy_stack(int32_t stack, std::vector<T>* values, const char* size_message, const char* values_message,
                   int32_t primitive) {
    // No stack is not an error: values stays as it is and nothing is logged.
    if (stack <= 0) return 0;
    int32_t length = 0, count = 0, st = 0;
    if (stack_size(&stack, &length, &count, &st) != 0 || length != static_cast<int32_t>(sizeof(T)) || count < 0) {
        // A wrong element length or a negative count can turn up while stack_size itself reports
        // success, so a status of 197 is put in to keep the failure from being returned as 0.
        if (st == 0) st = 197;
        log_error(size_message, st, primitive);
        return st;
    }
    values->resize(static_cast<size_t>(count));
    // Stack elements are numbered from 1 and the vector from 0, so element i goes to index i - 1.
    // If a read fails the vector is emptied, so that the caller never sees a half-filled list.
    for (int32_t i = 1; i <= count; ++i) {
        if (stack_get_item(&stack, &i, &(*values)[static_cast<size_t>(i - 1)], &st) != 0) {
            log_error(values_message, st, primitive);
            values->clear();
            return st;
        }
    }
    return 0;
}

}  // namespace

void read_fillet_record(int32_t, int32_t primitive, int32_t* radius_stack, int32_t* group_stack, int32_t* edge_stack,
                        int32_t* status) {
    *radius_stack = 0;
    *group_stack = 0;
    *edge_stack = 0;
    *status = 0;
    std::vector<unsigned char> data;
    // The three stack numbers are already 0 at this point, so a caller can leave on any failure
    // without freeing a stack.
    if (!read_feature_record(primitive, data, status)) return;
    FilletItems items;
    if (!walk_fillet_groups(FeatureRecord{data}, &items)) {
        log_error("ERROR  : fillet %d record holds fewer groups or items than it counts\n", primitive);
        *status = KW_FEATURE_RECORD_MISSING;
        return;
    }
    // One edge value per group: that of the stored item at the group's position.
    std::vector<int32_t> edge_values;
    for (size_t g = 0; g < items.group_sizes.size() && g < items.edge_values.size(); ++g)
        edge_values.push_back(items.edge_values[g]);
    // The integers are widened to double because they share a stack with the radii, and copy_stack
    // accepts that stack only if its element length is 8.
    std::vector<double> variable_integers(items.variable_integer.begin(), items.variable_integer.end());
    // The order of the pushes is the layout of the radius stack: all radii, then all first values,
    // all integers, all second values. A plain item of radius 5 and a variable one of radius 6
    // with 0.2, 3 and 0.8 give 5, 6, 0.2, 3, 0.8. The reader takes element 1 as the fillet's
    // radius, so the radii have to come first.
    int32_t st = push_all(items.radii, radius_stack);
    if (st == 0) st = push_all(items.first_variable, radius_stack);
    if (st == 0) st = push_all(variable_integers, radius_stack);
    if (st == 0) st = push_all(items.second_variable, radius_stack);
    if (st == 0) st = push_all(items.group_sizes, group_stack);
    if (st == 0) st = push_all(edge_values, edge_stack);
    // It is all or nothing: a failure in a later push also releases the stacks already filled, and
    // their numbers go back to 0.
    if (st != 0) {
        free_if_made(radius_stack);
        free_if_made(group_stack);
        free_if_made(edge_stack);
        *status = st;
    }
}

void read_fillet_feature(int32_t model, int32_t solid, int32_t primitive, const double*, const double*,
                         ReadIdMap gco_ids, gco_block* block, int32_t* gco_id, int32_t* status) {
    begin_feature_entity(block, gco_id);
    // The pick record is tied to the entity by the slot number, so begin_feature_entity has to set
    // *gco_id first. The list keeps its records in place, so the pointer stays good for the edge
    // pick at the end of this method.
    feature_pick* pick = append_feature_pick(KW_PICK_FILLET, *gco_id);
    int32_t radius_stack = 0, group_stack = 0, edge_stack = 0, st = 0;
    read_fillet_record(model, primitive, &radius_stack, &group_stack, &edge_stack, &st);
    if (st != 0) {
        log_error("ERROR  : %d - reading fillet values for fillet %d\n", st, primitive);
        *status = st;
        return;
    }
    // The three copies are chained through st: after a failure the remaining ones are skipped, and
    // the first status is the one returned.
    st = copy_stack(radius_stack, &pick->radii, "ERROR  : %d - reading fillet radius stack for fillet %d\n",
                    "ERROR  : %d - reading fillet radius values for fillet %d\n", primitive);
    if (st == 0 && radius_stack > 0) log_feature_doubles("<FEAT> : Fillet Radius Values :", pick->radii);
    if (st == 0) {
        st = copy_stack(group_stack, &pick->group_sizes, "ERROR  : %d - reading fillet number stack for fillet %d\n",
                        "ERROR  : %d - reading fillet number values for fillet %d\n", primitive);
        if (st == 0 && group_stack > 0) log_feature_ints("<FEAT> : Fillet Number Values :", pick->group_sizes);
    }
    if (st == 0) {
        st = copy_stack(edge_stack, &pick->edge_values, "ERROR  : %d - reading fillet edge stack for fillet %d\n",
                        "ERROR  : %d - reading fillet edge values for fillet %d\n", primitive);
        if (st == 0 && edge_stack > 0) log_feature_ints("<FEAT> : Fillet Edge Values   :", pick->edge_values);
    }
    // The values now live in the pick record, so the stacks go before the checks below, and no
    // later return has to release them.
    free_if_made(&radius_stack);
    free_if_made(&group_stack);
    free_if_made(&edge_stack);
    if (st == 0 && pick->radii.empty()) {
        log_error("ERROR  : fillet %d has no radius\n", primitive);
        st = KW_FEATURE_RECORD_MISSING;
    }
    if (st != 0) {
        *status = st;
        return;
    }
    FeatureInfoPtr info = make_feature_info();
    // The GCO primitive holds a single radius, so it gets the first one, as a number and as text;
    // the full list stays in the pick record. For radii 5 and 8 the fillet has radius 5 and text
    // "5".
    const double radius = pick->radii[0];
    const std::string text = feature_value_text(radius);
    pfill* fillet = info ? create_pfill(2600, info.get(), radius, text.c_str()) : nullptr;
    // Without a feature_info there is no fillet and the slot is left unused. If storing fails,
    // store_feature_psol has taken over the fillet and frees it with free_pfill, so it must not be
    // freed here again.
    if (!fillet || !store_feature_psol(block, *gco_id, PSOL_FILLET, solid, fillet, free_pfill)) {
        *status = KW_FEATURE_NOT_STORED;
        return;
    }
    st = 0;
    // The edge pick adds to the feature_info of the entity in slot *gco_id, so it can run only
    // once the psol is stored. If it fails, its status is returned but the fillet stays in the
    // block.
    auto_pick_edges(model, KW_CATIA_FILLET_SUBTYPE, primitive, pick, gco_ids, block, *gco_id, &st);
    *status = st;
}

// ---- Variable-radius fillet ----

namespace {

int32_t no_fillet_query(int32_t, int32_t, int32_t*) { return KW_VAR_FILLET_NO_QUERIES; }
int32_t no_block_query(int32_t, int32_t, int32_t, int32_t*, int32_t*) { return KW_VAR_FILLET_NO_QUERIES; }
int32_t no_constraint_query(int32_t, int32_t, int32_t, int32_t, var_fillet_constraint*) {
    return KW_VAR_FILLET_NO_QUERIES;
}

// These defaults keep the three function pointers callable at all times, so the reader needs no
// null test. While they are set, the first query answers KW_VAR_FILLET_NO_QUERIES and the reading
// ends there.
const var_fillet_queries kNoVarFilletQueries = {no_fillet_query, no_block_query, no_constraint_query};
var_fillet_queries g_var_fillet_queries = kNoVarFilletQueries;

// The fillet edge kind of a constraint type, and whether it is variable.
int32_t var_fillet_kind(int32_t type, bool* variable) {
    *variable = type >= 5 && type <= 9;
    // Types 5 and 9 share kind 2. A type outside 5 to 9 gets kind 1 and is not variable: type 6
    // gives kind 3 and true, type 2 gives kind 1 and false.
    switch (type) {
        case 5:
        case 9:
            return 2;
        case 6:
            return 3;
        case 7:
            return 4;
        case 8:
            return 5;
        default:
            return 1;
    }
}

struct FilletPointFree {
    // The free function takes the address of a pointer, so it is handed the deleter's own
    // parameter; the unique_ptr itself is not touched.
    void operator()(fillet_point* p) const { free_fillet_point(&p); }
};
using FilletPointPtr = std::unique_ptr<fillet_point, FilletPointFree>;
struct FilletEdgeFree {
    void operator()(fillet_edge* p) const { free_fillet_edge(&p); }
};
using FilletEdgePtr = std::unique_ptr<fillet_edge, FilletEdgeFree>;

// Reads the stack's size into *count: 0, or its status after the message.
int32_t var_stack_size(int32_t stack, int32_t element, int32_t* count, const char* message, int32_t fillet) {
    int32_t length = 0, st = 0;
    // A stack that can be read but has elements of another size is refused with 197, because
    // stack_get_item would otherwise copy them into a variable of the wrong size.
    if (stack_size(&stack, &length, count, &st) == 0 && length != element) st = 197;
    if (st != 0) log_error(message, st, fillet);
    return st;
}

// Fills point field i of every point from the stack (elements 1 to its size);
// a stack longer than the points or of the wrong element length is refused
// with the size message. 0 or the status.
template <typename T, typename Set>
int32_t fill_points(int32_t stack, std::vector<FilletPointPtr>& points, const char* size_message,
                    const char* values_message, const char* head, const char* format, int32_t fillet, Set set) {
    int32_t count = 0;
    int32_t st = var_stack_size(stack, static_cast<int32_t>(sizeof(T)), &count, size_message, fillet);
    if (st != 0) return st;
    // A shorter stack is accepted: with 3 points and 2 lambda values the third point keeps the
    // lambda it was created with. With 4 values there would be no point for the last one, so the
    // call returns 196 before reading any.
    if (count < 0 || count > static_cast<int32_t>(points.size())) {
        log_error(size_message, 196, fillet);
        return 196;
    }
    std::vector<T> values(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
        if (stack_get_item(&stack, &i, &values[static_cast<size_t>(i - 1)], &st) != 0) {
            log_error(values_message, st, fillet);
            return st;
        }
        set(points[static_cast<size_t>(i - 1)].get(), values[static_cast<size_t>(i - 1)]);
    }
    if (feature_debug_on()) {
        log_debug(head, count);
        for (const T& v : values) log_continue(format, v);
        log_continue("\n");
    }
    return 0;
}

// One fillet edge from the constraint's stacks; 0 or a stack status.
int32_t read_var_constraint(const var_fillet_constraint& c, int32_t fillet, FilletEdgePtr* edge) {
    int32_t st = 0;
    if (c.definition_stack > 0) {
        int32_t count = 0, length = 0;
        if (stack_size(&c.definition_stack, &length, &count, &st) != 0) {
            log_error("ERROR  : %d - reading fillet definition stack for fillet %d\n", st, fillet);
            return st;
        }
        std::vector<int32_t> elements;
        // The buffer is sized from the stack's own element length, as no fixed length is required
        // here. It has at least one byte, and an element shorter than 4 bytes is listed as 0.
        std::vector<unsigned char> element(static_cast<size_t>(length > 0 ? length : 1));
        for (int32_t i = 1; i <= count; ++i) {
            // The elements are used for the debug list alone, yet one that cannot be read still
            // ends the constraint with its status.
            if (stack_get_item(&c.definition_stack, &i, element.data(), &st) != 0) {
                log_error("ERROR  : %d - reading definition stack for fillet %d\n", st, fillet);
                return st;
            }
            int32_t v = 0;
            if (length >= 4) std::memcpy(&v, element.data(), 4);
            elements.push_back(v);
        }
        if (feature_debug_on()) {
            log_debug("<FEAT> : Fillet Definition Elements (%d) :", count);
            for (int32_t v : elements) log_continue(" %d ", v);
            log_continue("\n");
        }
    }
    // The points come from the radius stack; the other stacks fill them.
    std::vector<FilletPointPtr> points;
    const bool other_stacks = c.lambda_stack > 0 || c.tangency_type_stack > 0 || c.tangency_stack > 0;
    if (c.radius_stack > 0) {
        int32_t count = 0;
        st = var_stack_size(c.radius_stack, 8, &count, "ERROR  : %d - reading fillet radius stack for fillet %d\n",
                            fillet);
        if (st != 0) return st;
        // The edge takes the first nradii points below, so there must be at least that many radii.
        // Testing it here keeps the later index into points in range.
        if (count < 0 || c.nradii < 0 || c.nradii > count) {
            log_error("ERROR  : %d - reading fillet radius stack for fillet %d\n", 196, fillet);
            return 196;
        }
        // One point is made for each radius on the stack, even beyond nradii, since the lambda and
        // tangency stacks are measured against this number. With 5 radii and nradii 3, five
        // lambdas are accepted and the edge gets the first three points.
        for (int32_t i = 0; i < count; ++i) {
            fillet_point* p = create_fillet_point(0);
            if (!p) return kStackNoMemory;
            points.emplace_back(p);
        }
        st = fill_points<double>(c.radius_stack, points, "ERROR  : %d - reading fillet radius stack for fillet %d\n",
                                 "ERROR  : %d - reading fillet radius values for fillet %d\n",
                                 "<FEAT> : Fillet Radius Values (%d) :", " %f ", fillet, [](fillet_point* p, double v) {
                                     p->radius = v;
                                     const std::string text = feature_value_text(v);
                                     // The point owns its expression as a malloc block, so the old
                                     // text is released before the new copy takes its place; free
                                     // accepts null.
                                     std::free(p->radius_expression);
                                     p->radius_expression = strdup(text.c_str());
                                 });
        // Without radii there are no points for the other stacks to fill, so this is refused with
        // 196. A constraint with no stacks and no radii passes and becomes an edge without points.
        if (st != 0) return st;
    } else if (other_stacks || c.nradii > 0) {
        log_error("ERROR  : %d - reading fillet radius stack for fillet %d\n", 196, fillet);
        return 196;
    }
    if (c.lambda_stack > 0) {
        st = fill_points<double>(c.lambda_stack, points, "ERROR  : %d - reading fillet lambda stack for fillet %d\n",
                                 "ERROR  : %d - reading fillet lambda values for fillet %d\n",
                                 "<FEAT> : Fillet Lambda Values (%d) :", " %f ", fillet,
                                 [](fillet_point* p, double v) { p->lambda = v; });
        if (st != 0) return st;
    }
    if (c.tangency_type_stack > 0) {
        st = fill_points<int32_t>(c.tangency_type_stack, points,
                                  "ERROR  : %d - reading fillet tangency type stack for fillet %d\n",
                                  "ERROR  : %d - reading fillet tangency type  values for fillet %d\n",
                                  "<FEAT> : Fillet Tangency Type (%d) :", " %d ", fillet,
                                  [](fillet_point* p, int32_t v) { p->tangency_type = v; });
        if (st != 0) return st;
    }
    if (c.tangency_stack > 0) {
        st =
            fill_points<double>(c.tangency_stack, points, "ERROR  : %d - reading fillet tangency stack for fillet %d\n",
                                "ERROR  : %d - reading fillet tangency values for fillet %d\n",
                                "<FEAT> : Fillet Tangency Values (%d) :", " %f ", fillet,
                                [](fillet_point* p, double v) { p->tangency_value = v; });
        if (st != 0) return st;
    }
    // The edge holds the first nradii points (the radius stack holds at least as many).
    const int32_t npoints = c.radius_stack > 0 ? c.nradii : 0;
    // These are borrowed pointers; the points still belong to the vector above and are freed when
    // the function returns.
    std::vector<const fillet_point*> templates;
    for (int32_t i = 0; i < npoints; ++i) templates.push_back(points[static_cast<size_t>(i)].get());
    bool variable = false;
    const int32_t ints[3] = {var_fillet_kind(c.type, &variable), 0, 0};
    edge->reset(create_fillet_edge(2600, ints, 0, nullptr, 0, nullptr, npoints,
                                   templates.empty() ? nullptr : templates.data()));
    return *edge ? 0 : kStackNoMemory;
}

}  // namespace

void set_var_fillet_queries(const var_fillet_queries* queries) {
    // The struct is copied, so the caller's own need not outlive the call, though the functions it
    // points to must. Null puts the defaults back.
    g_var_fillet_queries = queries ? *queries : kNoVarFilletQueries;
}

void read_variable_fillet(int32_t model, int32_t solid, int32_t primitive, const double*, const double*, ReadIdMap,
                          gco_block* block, int32_t* gco_id, int32_t* status) {
    begin_feature_entity(block, gco_id);
    const var_fillet_queries& q = g_var_fillet_queries;
    int32_t nblocks = 0;
    int32_t st = q.fillet(model, primitive, &nblocks);
    // Having no queries is not treated as a read error: it is mentioned at the feature debug level
    // only, and the status tells the caller.
    if (st == KW_VAR_FILLET_NO_QUERIES) {
        if (feature_debug_on()) log_debug("<FEAT> : no variable fillet data for fillet %d\n", primitive);
        *status = st;
        return;
    }
    if (st != 0) {
        log_error("ERROR  : %d - reading fillet values for fillet %d\n", st, primitive);
        *status = st;
        return;
    }
    if (feature_debug_on()) log_debug("<FEAT> : Fillet No. of Blocks : %d\n", nblocks);
    // First pass: the number of constraints of every block.
    std::vector<int32_t> per_block;
    // Going through all blocks first means that a block that cannot be read, or that has a
    // negative constraint count (196), ends the reading before any edge is built. Blocks and
    // constraints are numbered from 1.
    for (int32_t b = 1; b <= nblocks; ++b) {
        int32_t nconstraints = 0, propagation = 0;
        st = q.block(model, primitive, b, &nconstraints, &propagation);
        if (st == 0 && nconstraints < 0) st = 196;
        if (st != 0) {
            log_error("ERROR  : %d - reading fillet block %d for fillet %d\n", st, b, primitive);
            *status = st;
            return;
        }
        if (feature_debug_on())
            log_debug("<FEAT> : Fillet Block %d : No. of Constraints %d : Propagation %d\n", b, nconstraints,
                      propagation);
        per_block.push_back(nconstraints);
    }
    std::vector<FilletEdgePtr> edges;
    bool any_variable = false;
    for (int32_t b = 1; b <= nblocks; ++b) {
        int32_t nconstraints = 0, propagation = 0;
        st = q.block(model, primitive, b, &nconstraints, &propagation);
        // The records were counted in the first pass: a block that now
        // answers otherwise is refused.
        if (st == 0 && nconstraints != per_block[static_cast<size_t>(b - 1)]) st = 196;
        if (st != 0) {
            log_error("ERROR  : %d - reading fillet block %d for fillet %d\n", st, b, primitive);
            *status = st;
            return;
        }
        for (int32_t k = 1; k <= nconstraints; ++k) {
            var_fillet_constraint c;
            st = q.constraint(model, primitive, b, k, &c);
            if (st != 0) {
                log_error("ERROR  : %d - reading fillet values for fillet %d\n", st, primitive);
                *status = st;
                return;
            }
            if (feature_debug_on()) {
                log_debug("<FEAT> : Fillet Constraint %d : Type %d : Def Stack %d : No. of Radii %d\n", k, c.type,
                          c.definition_stack, c.nradii);
                log_debug(
                    "<FEAT> : Fillet Constraint %d : Radii Stack %d : Lambda stack %d : Tangency type stack %d : "
                    "Tangent stack %d\n",
                    k, c.radius_stack, c.lambda_stack, c.tangency_type_stack, c.tangency_stack);
            }
            bool variable = false;
            var_fillet_kind(c.type, &variable);
            // One variable constraint is enough for the whole fillet: types 2 and 6 together make
            // a variable fillet, types 1 and 2 do not.
            any_variable = any_variable || variable;
            FilletEdgePtr edge;
            st = read_var_constraint(c, primitive, &edge);
            // The edges built so far are freed by their unique_ptrs on this return, and the slot
            // has not been filled.
            if (st != 0) {
                *status = st;
                return;
            }
            edges.push_back(std::move(edge));
        }
    }
    // This is decided only after every constraint has been read, so a read error is returned in
    // preference to KW_VAR_FILLET_NOT_VARIABLE. A fillet with no blocks ends here too, and in both
    // cases num_ents is unchanged.
    if (!any_variable) {
        *status = KW_VAR_FILLET_NOT_VARIABLE;
        return;
    }
    std::vector<const fillet_edge*> templates;
    for (const FilletEdgePtr& e : edges) templates.push_back(e.get());
    FeatureInfoPtr info = make_feature_info();
    const int32_t ints[5] = {0, 0, 0, 0, 0};
    // The constant is divided by the unit scale, so a scale of 10 would give a tolerance of 0.001.
    const double tolerance = 0.01 / brep_unit_scale();
    pvfll* fillet =
        info ? create_pvfll(2600, info.get(), ints, tolerance, static_cast<int>(templates.size()), templates.data())
             : nullptr;
    *status = fillet && store_feature_psol(block, *gco_id, PSOL_VARIABLE_FILLET, solid, fillet, free_pvfll)
                  ? 0
                  : KW_FEATURE_NOT_STORED;
}

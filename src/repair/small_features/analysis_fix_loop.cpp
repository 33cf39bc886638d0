// The small-feature fix loop over a solid's analysis rows, and the removal of
// a face left without edges (see analysis_fix_loop.h).
//
// Divisions: row reading; the solid's face list; the four options; the pass
// loop; delete_face_from_solid.
//
// Every walk re-reads the solid after each fix: a fix may delete, split or
// append faces and edges and may grow the slot array, so no pointer into the
// block is kept across a fixer's call. A walk takes the face at its current
// position; when a fix takes that face out of the list, the face that moved
// into its place is examined next. Each option has a budget of fix attempts
// (twice the block's entity count when it starts, plus 16), so that fixes
// which re-create what they removed cannot keep a walk going for ever.
#include "repair/small_features/analysis_fix_loop.h"

#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/topology.h"
#include "geometry/brep_link_check.h"
#include "geometry/entity_deletion.h"
#include "geometry/topology_lists.h"
#include "repair/brep_preparation.h"
#include "repair/face_checks.h"
#include "repair/face_self_intersection.h"
#include "repair/small_features/pinched_faces.h"
#include "repair/small_features/small_edges.h"
#include "repair/small_features/edge_spikes.h"
#include "repair/solid_tolerances.h"

namespace {

// ---------------------------------------------------------------- row reading

// The values of the entity's first row with the key, at most `room` of them:
// true with *count set when the row exists, is double-valued and holds at
// most `room` values; false otherwise (no row, another value type, too
// many values), which counts as no row at all. Callers that need a fixed
// number of values also treat a shorter row as none.
bool read_fix_row(gco_block* block, int32_t id, int key, int room, double* values, int* count, int* index) {
    int row = -1;
    if (find_attribute_by_key(block->gco_data, id, key, &row) != 0) return false;
    int n = room;
    if (get_attribute_doubles(block->gco_data, id, row, &n, values) != 0) return false;
    if (n < 0 || n > room) return false;
    *count = n;
    if (index != nullptr) *index = row;
    return true;
}

// ---------------------------------------------------------------- the face list

const gco_brep* fix_loop_solid(const gco_block* block, int32_t solid) {
    const gco_brep* brep = live_block_object<gco_brep>(block, solid, GCO_BREP);
    if (brep == nullptr) brep = live_block_object<gco_brep>(block, solid, GCO_OPEN_SOLID);
    return brep;
}

// The number of faces of the solid over all shells, 0 when it cannot be read.
int64_t fix_loop_face_count(const gco_block* block, int32_t solid) {
    const gco_brep* brep = fix_loop_solid(block, solid);
    if (brep == nullptr) return 0;
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    return total > 0 && brep->faceid != nullptr ? total : 0;
}

// The face id at position i of the solid's face list, -1 beyond its end.
int32_t fix_loop_face_at(const gco_block* block, int32_t solid, int64_t i) {
    if (i < 0 || i >= fix_loop_face_count(block, solid)) return -1;
    return fix_loop_solid(block, solid)->faceid[i];
}

const gco_face* fix_loop_face(const gco_block* block, int32_t face) {
    return live_block_object<gco_face>(block, face, GCO_FACE);
}

// The position to examine after face f, which stood at position i, was
// handled: i again when f has left that position, else the next one.
int64_t fix_loop_next_position(const gco_block* block, int32_t solid, int64_t i, int32_t f) {
    return fix_loop_face_at(block, solid, i) == f ? i + 1 : i;
}

// The state of one option of one pass.
struct fix_option_run {
    gco_block* block;
    int32_t solid;
    double x;
    int attempts = 0;       // fixes attempted by this option
    int changed = 0;        // 1 once a fix of the pass succeeded (shared by the pass)
    int64_t budget = 0;     // attempts left before the walk stops
};

// ---------------------------------------------------------------- option 1: small edges

void fix_small_edges_option(fix_option_run& run) {
    gco_block* block = run.block;
    for (int64_t i = 0; i < fix_loop_face_count(block, run.solid) && run.budget > 0;) {
        const int32_t f = fix_loop_face_at(block, run.solid, i);
        const gco_face* face = fix_loop_face(block, f);
        if (face == nullptr) {
            ++i;
            continue;
        }
        for (int k = 0; run.budget > 0;) {
            face = fix_loop_face(block, f);
            if (face == nullptr) break;
            const int uses = face_entry_count(face);
            if (k >= uses) break;
            const int32_t e = face->edgeptr[k];
            const gco_edge* edge = e > 0 ? live_block_object<gco_edge>(block, e, GCO_EDGE) : nullptr;
            double length = 0;
            int count = 0;
            if (edge == nullptr || edge->faceid[0] != f ||
                !read_fix_row(block, e, kEdgeCurveLengthKey, 1, &length, &count, nullptr) || count != 1 ||
                !(length < run.x)) {
                ++k;
                continue;
            }
            ++run.attempts;
            --run.budget;
            const int r = remove_small_edge(block, e, run.x);
            if (r != 0) {
                log_info("#AMSG00 Solid %d Face %d Small Edge remove FAILED (Error=%d)\n", run.solid, f, r);
                ++k;
                continue;
            }
            log_info("#AMSG00 Solid %d Face %d Small Edge REMOVED\n", run.solid, f);
            run.changed = 1;
            face = fix_loop_face(block, f);
            if (face == nullptr) {
                log_info("#AMSG00 Removal of small edge has led to removal of face\n");
                break;
            }
            // The use examined is looked at again when it now holds another
            // edge (the loop closed up over the removed one).
            if (!(k < face_entry_count(face) && face->edgeptr[k] != e)) ++k;
        }
        i = fix_loop_next_position(block, run.solid, i, f);
    }
}

// ---------------------------------------------------------------- option 2: sliver faces

void fix_sliver_faces_option(fix_option_run& run) {
    gco_block* block = run.block;
    for (int64_t i = 0; i < fix_loop_face_count(block, run.solid) && run.budget > 0;) {
        const int32_t f = fix_loop_face_at(block, run.solid, i);
        double width = 0;
        int count = 0, row = -1;
        if (fix_loop_face(block, f) == nullptr ||
            !read_fix_row(block, f, kFaceSliverWidthKey, 1, &width, &count, &row) || count != 1 ||
            !(width >= 0 && width < 1.001 * run.x)) {
            ++i;
            continue;
        }
        ++run.attempts;
        --run.budget;
        const int r = fix_sliver_face(block, run.solid, f, run.x);
        if (r != 0) {
            log_info("#AMSG00 Error - Solid %d Sliver Face %d  NOT removed (Error=%d)\n", run.solid, f, r);
        } else if (fix_loop_face(block, f) == nullptr) {
            log_info("#AMSG00 Solid %d Sliver Face %d REMOVED\n", run.solid, f);
            run.changed = 1;
        } else {
            // Reported fixed, yet the face is still there: its row goes so
            // that this walk does not offer it again.
            int32_t key = 0;
            char type = 0;
            int n = 0;
            if (get_attribute_row_info(block->gco_data, f, row, &key, &type, &n) == 0 && key == kFaceSliverWidthKey)
                delete_attribute(block->gco_data, f, row);
            log_info("#AMSG00 Solid %d Sliver Face %d DELETION FAILED\n", run.solid, f);
            run.changed = 1;
        }
        i = fix_loop_next_position(block, run.solid, i, f);
    }
}

// ---------------------------------------------------------------- option 3: edge spikes

void fix_edge_spikes_option(fix_option_run& run) {
    gco_block* block = run.block;
    std::vector<double> values;
    for (int64_t i = 0; i < fix_loop_face_count(block, run.solid) && run.budget > 0;) {
        const int32_t f = fix_loop_face_at(block, run.solid, i);
        const gco_face* face = fix_loop_face(block, f);
        const int n = face != nullptr ? face_entry_count(face) : -1;
        int count = 0;
        if (n <= 0) {
            ++i;
            continue;
        }
        values.assign(static_cast<size_t>(n), 0.0);
        if (!read_fix_row(block, f, kFaceEdgeEdgeWidthKey, n, values.data(), &count, nullptr)) {
            ++i;
            continue;
        }
        // A row shorter than the face's uses leaves the uses beyond it
        // without a narrow width (twice the tolerance marks none).
        for (int k = count; k < n; ++k) values[static_cast<size_t>(k)] = 2.0 * run.x;
        int flagged = -1;
        for (int k = 0; k < count; ++k) {
            const double v = values[static_cast<size_t>(k)];
            if (face->edgeptr[k] > 0 && v >= 0 && v < 1.01 * run.x) {
                flagged = k;
                break;
            }
        }
        if (flagged < 0) {
            ++i;
            continue;
        }
        ++run.attempts;
        --run.budget;
        fix_face_all_edge_edge_width(block, f, n, values.data(), run.x);
        run.changed = 1;
        face = fix_loop_face(block, f);
        if (face != nullptr && face_entry_count(face) == 0) {
            const int32_t owner = face->solid;
            if (delete_face_from_solid(block, f) != 0)
                log_error("#AMSG00 Error deleting face %d from solid %d\n", f, owner);
            else
                log_info("#AMSG00 Removal of spike edge has led to removal of face\n");
            // A solid deleted with its last face is not checked: the option's
            // end gives its slot an empty open solid.
            if (fix_loop_solid(block, run.solid) != nullptr && check_brep_solid(block, run.solid) != 0)
                log_error("#AMSG00 Error with solid toplology after deleting face %d from solid %d\n", f, owner);
        }
        i = fix_loop_next_position(block, run.solid, i, f);
    }
}

// ---------------------------------------------------------------- option 4: pinches

// One walk of option 4: each face whose row `key` (N values read) the test
// flags goes to fix_pinched_face; a failure's message names its code after
// error_word.
template <int N, class Flags>
void pinch_walk(fix_option_run& run, int key, Flags flagged, const char* error_word) {
    gco_block* block = run.block;
    for (int64_t i = 0; i < fix_loop_face_count(block, run.solid) && run.budget > 0;) {
        const int32_t f = fix_loop_face_at(block, run.solid, i);
        double row[N] = {};
        int count = 0;
        if (fix_loop_face(block, f) == nullptr || !read_fix_row(block, f, key, N, row, &count, nullptr) ||
            !flagged(row, count)) {
            ++i;
            continue;
        }
        ++run.attempts;
        --run.budget;
        const int r = fix_pinched_face(block, f, run.x);
        if (r != 0) {
            log_info("#AMSG00 Solid %d Pinched Face %d NOT fixed (%s=%d)\n", run.solid, f, error_word, r);
        } else {
            log_info("#AMSG00 Solid %d Pinched Face %d FIXED\n", run.solid, f);
            run.changed = 1;
        }
        i = fix_loop_next_position(block, run.solid, i, f);
    }
}

void fix_pinches_option(fix_option_run& run) {
    // Walk A: self-intersections.
    pinch_walk<5>(run, kFaceSelfIntersectKey, [](const double*, int count) { return count == 5; }, "err");
    // Walk B: pinch points closer than the tolerance.
    pinch_walk<9>(
        run, kFaceMinWidthKey, [&run](const double* row, int count) { return count >= 3 && row[2] < run.x; },
        "Error");
}

// Gives the solid's slot an empty open solid after its last face went: one
// shell without faces, under the solid's own ids. 0, or -1 when it cannot be
// made.
int put_empty_open_solid(gco_block* block, int32_t solid, int32_t he_id, int32_t tg_id) {
    gco_data& slot = block->gco_data[solid];
    const int32_t no_faces[1] = {0};
    gco_brep* empty = create_bsolid(2400, 1, 1, no_faces, static_cast<const int32_t*>(nullptr));
    if (empty == nullptr || slot.header == nullptr) {
        if (empty != nullptr) free_bsolid(&empty);
        return -1;
    }
    if (slot.entity != nullptr) {
        gco_brep* old = static_cast<gco_brep*>(slot.entity);
        free_bsolid(&old);
    }
    slot.entity = empty;
    slot.header->entity_type = static_cast<decltype(slot.header->entity_type)>(GCO_OPEN_SOLID);
    slot.he_id = he_id >= 0 ? he_id : solid;
    slot.tg_id = tg_id;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- the pass loop

int fix_solid_analysis(gco_block* block, double tolerance, int32_t solid) {
    if (block == nullptr || block->gco_data == nullptr || fix_loop_solid(block, solid) == nullptr) {
        log_debug("fix_solid_analysis : entity %d is not a brep solid or open solid\n", solid);
        return -1;
    }
    const int32_t he_id = block->gco_data[solid].he_id, tg_id = block->gco_data[solid].tg_id;
    int result = 0;
    for (int pass = 0; pass < 3; ++pass) {
        int changed = 0;
        for (int option = 1; option <= 4; ++option) {
            log_debug("INFO : Processing fix_opt=%d loop\n", option);
            fix_option_run run{block, solid, tolerance};
            run.budget = 2 * static_cast<int64_t>(block->num_ents) + 16;
            switch (option) {
                case 1: fix_small_edges_option(run); break;
                case 2: fix_sliver_faces_option(run); break;
                case 3: fix_edge_spikes_option(run); break;
                default: fix_pinches_option(run); break;
            }
            if (run.changed) changed = 1;
            if (block->gco_data[solid].entity == nullptr) {
                log_info("#AMSG00 Removal of small features has led to deletion of solid\n");
                if (put_empty_open_solid(block, solid, he_id, tg_id) != 0) return -1;
                return result;
            }
            if (run.attempts > 0 && fix_loop_face_count(block, solid) > 0 &&
                check_viewer_tols(block, solid, tolerance, tolerance, tolerance) != 0) {
                log_error("Error in analysis for solid id %d\n", solid);
                result = -1;
                break;
            }
        }
        if (!changed) break;
    }
    return result;
}

// ---------------------------------------------------------------- delete_face_from_solid

int delete_face_from_solid(gco_block* block, int32_t face_id) {
    const gco_face* face = block != nullptr ? fix_loop_face(block, face_id) : nullptr;
    if (face == nullptr) return -1;
    if (face->ndom > 0 || (face->nedges != nullptr && face->nedges[0] > 0)) return -1;
    const int32_t solid = face->solid, surface = face->surfid;
    if (face->ndom == 0) log_info("INFO  : deleting face %d from solid %d\n", face_id, solid);

    auto* brep = const_cast<gco_brep*>(fix_loop_solid(block, solid));
    bool surface_shared = false;
    if (brep != nullptr) {
        const int64_t total = fix_loop_face_count(block, solid);
        int64_t at = 0;
        int32_t shell = 0;
        bool found = false;
        for (; shell < brep->nshells && !found; ++shell) {
            for (int32_t k = 0; k < brep->nfaces[shell]; ++k, ++at)
                if (brep->faceid[at] == face_id) {
                    found = true;
                    break;
                }
        }
        if (found) {
            --shell;
            for (int64_t j = at; j + 1 < total; ++j) brep->faceid[j] = brep->faceid[j + 1];
            --brep->nfaces[shell];
        }
        // A surface that another face of the solid lies on stays.
        const int64_t left = fix_loop_face_count(block, solid);
        for (int64_t j = 0; j < left && !surface_shared; ++j) {
            const gco_face* other = fix_loop_face(block, brep->faceid[j]);
            if (other != nullptr && brep->faceid[j] != face_id && other->surfid == surface) surface_shared = true;
        }
    }
    if (!surface_shared && surface > 0 && surface < block->num_ents && block->gco_data[surface].entity != nullptr)
        delete_gco_entity(block->gco_data, surface);
    delete_gco_entity(block->gco_data, face_id);
    if (brep != nullptr && brep->nshells == 1 && brep->nfaces[0] == 0) delete_gco_entity(block->gco_data, solid);
    return 0;
}

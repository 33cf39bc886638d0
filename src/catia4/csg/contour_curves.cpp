// Contour curves of the CSG primitives (see contour_curves.h).
#include "catia4/csg/contour_curves.h"

#include "base/message_log.h"
#include "catia4/brep/face_entities.h"
#include "catia4/csg/csg_slots.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/primitive_blocks.h"
#include "catia4/csg/spline_contour_pcurves.h"
#include "catia4/elements/composite_curves.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "gco/gco_types.h"

namespace {

// Both passes of util_chk_ccv rely on this one test, so a curve counted as composite in the first
// is expanded in the second.
bool is_composite(int32_t type) { return type == 24 || type == 212; }

// The number of listed curves the counts give; -1 when a count is negative
// or the lists hold fewer entries.
int64_t listed_curves(int32_t contour_count, const int32_t* curve_counts, const std::vector<int32_t>& curve_ids,
                      const std::vector<int32_t>& source_ids) {
    // A null count array is accepted only with zero contours, which gives a total of 0.
    if (contour_count < 0 || (contour_count > 0 && !curve_counts)) return -1;
    int64_t total = 0;
    for (int32_t c = 0; c < contour_count; ++c) {
        if (curve_counts[c] < 0) return -1;
        // The sum is kept in 64 bits, so large counts cannot wrap round and slip past the size
        // check below.
        total += curve_counts[c];
    }
    // Lists longer than the total pass. Counts {2, 3} need 5 entries: lists of 6 give 5, but if
    // either list has 4 the result is -1.
    if (total > static_cast<int64_t>(curve_ids.size()) || total > static_cast<int64_t>(source_ids.size())) return -1;
    return total;
}

bool lists_usable(int32_t contour_count, const int32_t* curve_counts, const std::vector<int32_t>& curve_ids,
                  const std::vector<int32_t>& source_ids, int32_t* status) {
    if (listed_curves(contour_count, curve_counts, curve_ids, source_ids) >= 0) return true;
    log_error("Error: contour curve lists do not match their counts\n");
    *status = -1;
    return false;
}

// The entity's type by entity_info; its code, 0 on success.
int32_t curve_type(int32_t model, int32_t entity, int32_t* type, int32_t* subtype = nullptr, int32_t* size = nullptr,
                   int32_t* layer = nullptr) {
    // entity_info is given an address for every output, so these locals take the values the caller
    // left out.
    int32_t st = 0, sz = 0, ly = 0, shown = 0, colour = 0, from_mode = 0;
    int32_t* sub = subtype ? subtype : &st;
    return entity_info(&model, &entity, type, sub, size ? size : &sz, layer ? layer : &ly, &shown, &colour, &from_mode);
}

bool contour_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

void debug_list(const char* head, const std::vector<int32_t>& ids, int64_t from, int32_t n) {
    log_debug("%s", head);
    // There is no bounds check here; the caller must have matched the counts to the list, as
    // read_contour_curves does through lists_usable.
    for (int32_t k = 0; k < n; ++k) log_continue(" %d", ids[static_cast<size_t>(from + k)]);
    log_continue(" \n");
}

// The new entity's GCO id entered for its source id, and the debug line.
void note_contour_curve(ReadIdMap gco_ids, int32_t source, int32_t entity, int32_t type, int32_t id) {
    // When one source yields several entities, each call overwrites the entry, so the map ends
    // with the last id. A source that in_id_map rejects gets no entry, but its entity stays in the
    // block.
    if (in_id_map(gco_ids, source)) gco_ids[source] = id;
    if (contour_debug()) log_debug("<FEAT> : contour curve catia id %d type %d - gco id %d\n", entity, type, id);
}

void report_read_failure(int32_t entity, int32_t type, int32_t* status) {
    log_error("ERROR  : in contour curve read - catia id %d type %d\n", entity, type);
    *status = -1;
}

}  // namespace

// Works in two passes: the first only counts members, so a list without composites returns early,
// and the second builds new lists beside the old ones and swaps them in once everything has
// succeeded.
int util_chk_ccv(int32_t model, int32_t contour_count, int32_t* curve_counts, std::vector<int32_t>* curve_ids,
                 std::vector<int32_t>* source_ids, int32_t* changed, int32_t* status) {
    *changed = 0;
    *status = 0;
    if (!lists_usable(contour_count, curve_counts, *curve_ids, *source_ids, status)) return -1;
    // Cannot be -1 after the check above, so the casts to size_t below are sound.
    const int64_t listed = listed_curves(contour_count, curve_counts, *curve_ids, *source_ids);
    // First pass: the members of every composite.
    std::vector<int32_t> member_counts(static_cast<size_t>(listed), -1);
    int64_t members = 0;
    for (int64_t k = 0; k < listed; ++k) {
        int32_t entity = (*curve_ids)[static_cast<size_t>(k)], type = 0;
        const int32_t r = curve_type(model, entity, &type);
        if (r != 0) {
            log_error("Contour curve processing read error %d\n", r);
            *status = r;
            return -1;
        }
        if (!is_composite(type)) continue;
        int32_t count = 0, st = 0;
        get_sub2_count(model, &entity, &count, &st);
        if (st != 0) {
            log_error("util_chk_ccv: Contour curve processing error %d\n", st);
            *status = st;
            return -1;
        }
        // Kept for the second pass, which requires the same count again. Plain curves keep the -1
        // they were initialised with.
        member_counts[static_cast<size_t>(k)] = count;
        members += count;
    }
    // Composites that all report zero members also end here and stay in the lists, with *changed
    // 0.
    if (members < 1) return 0;
    // Second pass: the new lists, contour by contour.
    std::vector<int32_t> new_ids, new_sources, new_counts(static_cast<size_t>(contour_count), 0);
    // An upper bound: each composite is counted once itself and once through its members, though
    // only the members are stored.
    new_ids.reserve(static_cast<size_t>(members + listed));
    new_sources.reserve(static_cast<size_t>(members + listed));
    int64_t k = 0;
    for (int32_t c = 0; c < contour_count; ++c) {
        const size_t before = new_ids.size();
        // k runs on across contours and is never reset, because the id lists are flat and only the
        // counts mark where a contour ends.
        for (int32_t j = 0; j < curve_counts[c]; ++j, ++k) {
            int32_t entity = (*curve_ids)[static_cast<size_t>(k)], type = 0;
            const int32_t source = (*source_ids)[static_cast<size_t>(k)];
            const int32_t r = curve_type(model, entity, &type);
            if (r != 0) {
                log_error("Contour curve processing read error %d\n", r);
                *status = r;
                return -1;
            }
            if (!is_composite(type)) {
                new_ids.push_back(entity);
                new_sources.push_back(source);
                continue;
            }
            int32_t count = 0, st = 0;
            std::vector<int32_t> list;
            get_composite_members(model, entity, &count, &list, &st);
            // Members that could not be made, or a count that differs from
            // the first pass, would leave a hole in the contour.
            bool whole =
                st == 0 && count == member_counts[static_cast<size_t>(k)] && list.size() == static_cast<size_t>(count);
            // One member id of 0 or less rejects the whole composite, since leaving it out would
            // open the contour.
            for (int32_t m : list) whole = whole && m > 0;
            if (!whole) {
                log_error("Contour curve processing error\n");
                *status = st != 0 ? st : 1998;
                return -1;
            }
            for (int32_t m : list) {
                new_ids.push_back(m);
                // Example: counts {2, 1} with ids {10, 20, 30}, where 20 has members 21, 22 and
                // 23, become counts {4, 1}, ids {10, 21, 22, 23, 30} and sources {10, 20, 20, 20,
                // 30}.
                new_sources.push_back(source);
            }
        }
        new_counts[static_cast<size_t>(c)] = static_cast<int32_t>(new_ids.size() - before);
    }
    // Counts are written only after every contour has expanded, so a failure in either pass leaves
    // them matching the untouched lists.
    for (int32_t c = 0; c < contour_count; ++c) curve_counts[c] = new_counts[static_cast<size_t>(c)];
    *curve_ids = std::move(new_ids);
    *source_ids = std::move(new_sources);
    *changed = 1;
    // Members are not tested for being composites themselves; a nested one is expanded only by
    // another call, which is why callers repeat while *changed is 1.
    return 0;
}

int read_contour_curves(int32_t model, int32_t contour_count, int32_t* curve_counts, std::vector<int32_t>* curve_ids,
                        std::vector<int32_t>* source_ids, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                        int32_t* status) {
    *status = 0;
    if (!lists_usable(contour_count, curve_counts, *curve_ids, *source_ids, status)) return -1;
    std::vector<XmatCell> xmat(500);
    std::vector<gco_pcurve*> pcurves;
    size_t pos = 0;
    for (int32_t c = 0; c < contour_count; ++c) {
        // Taken before the count is overwritten at the end of the contour; it stays the number of
        // input entries even when erased splines shorten the lists.
        const int32_t listed = curve_counts[c];
        if (contour_debug()) {
            debug_list("<FEAT> : Contour curves ", *curve_ids, static_cast<int64_t>(pos), listed);
            debug_list("<FEAT> : Original ids   ", *source_ids, static_cast<int64_t>(pos), listed);
        }
        int32_t made = 0;
        for (int32_t j = 0; j < listed; ++j) {
            // A copy is needed because the list entry is overwritten with a GCO id before the last
            // use of the CATIA number below.
            const int32_t entity = (*curve_ids)[pos];
            const int32_t source = (*source_ids)[pos];
            int32_t type = 0, subtype = 0, size = 0, layer = 0;
            const int32_t r = curve_type(model, entity, &type, &subtype, &size, &layer);
            if (r != 0) {
                log_error("ERROR  : in contour curve processing %d", r);
                log_continue("  curve %d\n", entity);
                *status = r;
                // Stopping here leaves the lists mixed: entries before pos already hold GCO ids,
                // later ones still CATIA numbers, and this contour's count is not updated.
                return -1;
            }
            const int32_t ier = dr_cat_data_buffer(model, entity, size, xmat);
            if (ier != 0) {
                log_error("ERROR  : in contour curve access %d", ier);
                log_continue("  curve %d\n", entity);
                *status = ier;
                return -1;
            }
            int32_t cells = size;
            // A size that is not positive or exceeds the buffer is replaced by the buffer's
            // length, so the readers are never told of more cells than exist.
            if (cells <= 0 || cells > static_cast<int32_t>(xmat.size())) cells = static_cast<int32_t>(xmat.size());
            if (type == 3 || type == 203) {
                int32_t n = 0;
                pcurves.clear();
                if (spline_to_pcurves(xmat.data(), cells, &n, &pcurves) != 0) {
                    report_read_failure(entity, type, status);
                    return -1;
                }
                if (n == 0) {
                    // An empty span: the curve leaves the lists.
                    curve_ids->erase(curve_ids->begin() + static_cast<std::ptrdiff_t>(pos));
                    // Both lists lose the same entry to stay parallel. pos is not advanced,
                    // because the next curve has moved into this place: with {5, 6, 7} and 6
                    // empty, 7 is read at index 1.
                    source_ids->erase(source_ids->begin() + static_cast<std::ptrdiff_t>(pos));
                    continue;
                }
                for (int32_t i = 0; i < n; ++i) {
                    const int32_t id = append_csg_entity(block, num_ents, GCO_PCURVE, layer, 'g', source,
                                                         pcurves[static_cast<size_t>(i)]);
                    if (id < 0) {
                        // Pcurves before i already belong to the block; the one that failed and
                        // those after it are still owned here and must be freed.
                        for (int32_t m = i; m < n; ++m) free_pcurve(&pcurves[static_cast<size_t>(m)]);
                        report_read_failure(entity, type, status);
                        return -1;
                    }
                    note_contour_curve(gco_ids, source, entity, type, id);
                    (*curve_ids)[pos] = id;
                }
                // The count grows by n while the list keeps one entry: three pcurves in slots 40
                // to 42 add 3 and leave id 42.
                made += n;
            } else {
                FaceSlots slots{block, nullptr};
                // Adding 1 in 64 bits avoids overflow, and a negative count is refused before it
                // can serve as an index.
                if (*num_ents < 0 || !face_slot_room(slots, static_cast<int64_t>(*num_ents) + 1)) {
                    report_read_failure(entity, type, status);
                    return -1;
                }
                // The reference must be taken after room is made, since growing the block may move
                // the array.
                gco_data& slot = block->gco_data[*num_ents];
                if (dr_cat_ent(model, entity, xmat.data(), cells, type, subtype, layer, 'g', &slot) != 0) {
                    report_read_failure(entity, type, status);
                    return -1;
                }
                // The count advances only after a successful read, so a failed one leaves its slot
                // outside the counted entities.
                const int32_t id = (*num_ents)++;
                slot.he_id = source;
                slot.tg_id = 0;
                note_contour_curve(gco_ids, source, entity, type, id);
                (*curve_ids)[pos] = id;
                ++made;
            }
            if (entity != source) {
                // A composite's member: its deletion is asked for but not supported.
                int32_t ignored = 0;
                // The outcome goes into a local and is not looked at, so it cannot fail the read.
                emul_fail3(&model, &entity, &ignored);
            }
            ++pos;
        }
        // From here the count means entities made, not list entries; it is 0 when every spline of
        // the contour was empty.
        curve_counts[c] = made;
    }
    return 0;
}

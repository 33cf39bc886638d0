// Face reader (see face_reader.h).
#include "catia4/brep/face_reader.h"

#include <new>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/face_build.h"
#include "catia4/brep/face_surface_degeneracy.h"
#include "catia4/csg/mass_props.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/model/xmat.h"
#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"

namespace {

// Kept in iend rather than returned at once. Once it is set, the remaining read and build steps
// are skipped, but control still reaches the cleanup at the end and the update of *ngco, unlike
// the early error returns.
constexpr int32_t kNotMade = -100;
constexpr int kMaxMemberSteps = 50000;   // bound of the walk over a face's edge members
constexpr int kMaxRingSteps = 10;        // steps along an edge's support ring

// The face's domain words: N and the edge total; false when the words are
// negative or do not fit in the cells of face data.
bool domain_words(const std::vector<XmatCell>& xmat, int32_t cells, int32_t* domains, int64_t* total) {
    // A cell holds four 16-bit words, so the header needs n + 1 of cells * 4. One cell with the
    // words 2, 5, 3 passes, giving 2 domains and 8 edges, while N = 4 in one cell fails because it
    // needs five words. The outputs are written only after every word has passed, so on false the
    // caller's values stay as they were.
    if (cells <= 0 || static_cast<size_t>(cells) > xmat.size()) return false;
    const int64_t halves = static_cast<int64_t>(cells) * 4;
    const int32_t n = xmat_short(xmat.data(), 0);
    if (n < 0 || n + 1 > halves) return false;
    int64_t sum = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t c = xmat_short(xmat.data(), k);
        if (c < 0) return false;
        sum += c;
    }
    *domains = n;
    *total = sum;
    return true;
}

// Working state of one face read, filled by position in RD_face_CATIA, so the order of the fields
// matters. The slots from entry up to but not including next belong to this face, and next - 1 is
// the slot made last. The slot array is reached through slots.block again after calls that make
// slots; do not keep a pointer to it across them.
struct FaceRead {
    int32_t model;
    int32_t jent;
    int32_t layer;
    ReadIdMap gco_ids;
    FaceSlots& slots;
    int32_t entry;       // *ngco at entry
    int32_t next;        // next free slot
    int32_t surface;     // base surface slot
    double tol;          // tolerance of computed curves
    int debug;
    int32_t nextaddr = 0;   // last member a support-ring walk reported
};

// An edge without a geometric curve: the curve of another edge of its
// support ring read during this item, else one computed from its (u,v)
// curve. 0, or the failure to return.
int take_over_or_compute(FaceRead& f, int32_t edge, int32_t edge_slot, int32_t prevread) {
    // The walk starts at 0 and then continues from the member reported last. It ends at a match,
    // at the ring's end or after kMaxRingSteps steps, and without a match the curve is computed.
    int32_t start = 0;
    for (int j = 0; j < kMaxRingSteps; ++j) {
        int32_t is_edge = 0, end = 0, status = 0;
        cisedg(&f.model, &edge, &start, &f.nextaddr, &is_edge, &end, &status);
        // The ring may name a member outside the map, so the index is checked first; -1 can then
        // never pass the item_start test below.
        const int32_t mapped = in_id_map(f.gco_ids, f.nextaddr) ? f.gco_ids[f.nextaddr] : -1;
        if (f.debug >= 5)
            log_debug("Debug: in RD_face_CATIA cisedg - edge %d prevread %d icend %d nextaddr %d gco_ids[nextaddr] %d j %d\n",
                      edge, prevread, end, f.nextaddr, mapped, j);
        if (status != 0) {
            log_error("Error: in locating edge corresponding curve\n");
            log_error("Error: in face processing\n");
            return -1;
        }
        // Two cases match. Either the ring names another edge whose slot was made after
        // item_start, or the ring ends at its first step and this same edge had such a slot
        // before. With item_start 100, a ring edge in slot 130 matches, while one in slot 90 is
        // passed over because it belongs to earlier work.
        const bool match = (end == 0 && is_edge == 1 && f.nextaddr > 0 && f.nextaddr != edge && mapped > item_start) ||
                           (j == 0 && end == 1 && prevread > item_start);
        if (match) {
            gco_data* all = f.slots.block->gco_data;
            if (!all[edge_slot].header || all[edge_slot].header->entity_type != GCO_EDGE) {
                log_error("Error: Matching edges - entity is not edge\n");
                log_error("Error: in face processing\n");
                return 0;
            }
            // An earlier slot of this very edge wins over the ring member's own: the map entry is
            // redirected first, so the lookup on the next line yields prevread.
            if (prevread > item_start && in_id_map(f.gco_ids, f.nextaddr)) f.gco_ids[f.nextaddr] = prevread;
            const int32_t n = in_id_map(f.gco_ids, f.nextaddr) ? f.gco_ids[f.nextaddr] : -1;
            int32_t curve = -1;
            // The curve is found in one of two places. An edge slot made by this face may still
            // hold its (u,v) curve, whose second link is the 3D curve; an edge that is already a
            // gco_edge names it in curvid. Anything else leaves curve at -1 and fails below.
            if (n >= 0 && n < f.next && all[n].header && all[n].header->entity_type == GCO_EDGE) {
                if (n > f.entry && object_code(all[n]) == GCO_PCURVE) {
                    int32_t link1 = 0;
                    edge_get_links(static_cast<const gco_pcurve*>(all[n].entity), &link1, &curve);
                } else if (object_code(all[n]) == GCO_EDGE) {
                    curve = static_cast<const gco_edge*>(all[n].entity)->curvid;
                }
            }
            if (curve < 0) {
                log_error("Error: Matched edges - entity is not edge or curve\n");
                log_error("Error: in face processing\n");
                return -1;
            }
            edge_set_links(static_cast<gco_pcurve*>(all[edge_slot].entity), 2, curve);
            log_read("Edge %d has existing created curve %d\n", edge, curve);
            return 0;
        }
        if (end == 1) break;
        start = f.nextaddr;
    }
    // Nothing to share was found, so a curve is made on the base surface. Result 0 means that it
    // sits in slot f.next - 1 and is linked, 1 means that the edge goes on with link 0 and no 3D
    // curve, and other values go back to the caller, which frees the face's slots.
    const int r = util_create_face_crv(f.surface, edge_slot, f.tol, f.slots, &f.next);
    if (f.debug >= 5) log_debug("Debug: in RD_face_CATIA after util_create_face_crv ngco %d\n", f.next);
    gco_data* all = f.slots.block->gco_data;
    auto* uv = static_cast<gco_pcurve*>(all[edge_slot].entity);
    if (r == 0) {
        edge_set_links(uv, 2, f.next - 1);
        log_warn("Warning: edge %d has no geometric curve -", edge);
        log_warn(" curve creation gco id %d\n", f.next - 1);
        return 0;
    }
    if (r == 1) {
        edge_set_links(uv, 2, 0);
        return 0;
    }
    return r;
}

// MPROPS of the face from its mass-property record, added to the accumulator.
void face_mass_props(const FaceRead& f, int32_t face_slot, const std::string& ident, MassAccumulator& acc) {
    double m[11];
    int32_t status = 0;
    int32_t jent = f.jent;
    read_mass_props(f.model, &jent, m, &status);
    // A face without a readable record is still a good face: nothing is attached or accumulated,
    // and the read goes on.
    if (status != 0) {
        log_warn("Warning: No mass props available for face %s\ncatia id %d\n", ident.c_str(), f.jent);
        return;
    }
    // The area fills the first two of the five values, and the centre of gravity the last three.
    // The accumulator gets the same five values as the attribute.
    const double v[5] = {m[0], m[0], m[1], m[2], m[3]};
    attach_double_attribute(f.slots.block->gco_data, face_slot, kMpropsKey, "MPROPS", 5, v);
    accumulate_mass_props(acc, v);
    log_read("Mass props for face %s catia id %d\n", ident.c_str(), f.jent);
    log_read("    Surface Area %g\n", v[1]);
    log_read("    X c.o.g.     %g\n", v[2]);
    log_read("    Y c.o.g.     %g\n", v[3]);
    log_read("    Z c.o.g.     %g\n", v[4]);
}

}  // namespace

// Reads in passes: the base surface, a walk that only collects and checks the edge members, a
// second walk over that list that makes curves and edges, then the face build and the cleanup.
// Collecting first means that a face with a foreign member or a multiple-curve edge is turned down
// before any edge slot is made. Errors met while members are checked or edges are read free
// everything from f.entry on and return at once.
int RD_face_CATIA(int32_t model, int32_t jent, int32_t lmat, int32_t layer, int32_t owner, ReadIdMap gco_ids,
                  FaceSlots& slots, int32_t* ngco, MassAccumulator& accumulator) {
    // A unit scale that is not positive counts as 1. The curve tolerance shrinks as the scale
    // grows: 0.001 at scale 1, 0.0005 at scale 2.
    const double unit = run_options.units > 0.0 ? run_options.units : 1.0;
    // entry and next both start at *ngco. Only next moves, so entry still marks where freeing must
    // begin.
    FaceRead f{model, jent, layer, gco_ids, slots, *ngco, *ngco, 0, 0.001 / unit, get_cat_debug_level()};
    if (f.debug == 4 || f.debug == 20) {
        log_debug("\n");
        log_continue("Debug: in RD_face_CATIA ngco %d\n", *ngco);
    }
    if (!slots.block || *ngco < 0 || !in_id_map(gco_ids, jent)) {
        log_error("Error: face %d data not read\n", jent);
        return -4;
    }
    std::vector<XmatCell> xmat;
    try {
        grow_xmat_cells(xmat, kXmatWorkCells);
    } catch (const std::bad_alloc&) {
        log_error("Error: Failure to allocate memory for face read\n");
        return -5000;
    }
    char text[KW_IDENT_TEXT_SIZE] = {0};
    int32_t ident_length = 0, ident_status = 0;
    get_entity_ident(model, &jent, &ident_length, text, &ident_status);
    const std::string ident = ident_status == 0 ? std::string(text) : std::string();
    log_read("Catia face entity %d  %s  layer %d\n", jent, ident.c_str(), layer);

    int32_t iend = 0;
    int32_t domains = 0;
    int64_t total = 0;
    // The order of the tests matters: domain_words may look at the buffer only after it has been
    // filled. A failure here does not return, so the base surface is still read and kept.
    if (lmat <= 0 || dr_cat_data_buffer(model, jent, lmat, xmat) != 0 || !domain_words(xmat, lmat, &domains, &total)) {
        log_error("Error: face %d data not read\n", jent);
        iend = kNotMade;
    }

    int32_t child = 0, child_type = 0, status = 0;
    get_entity_child(model, &jent, &child, &child_type, &status);
    if (status != 0) {
        log_error("Error: in identifying the base surface\n");
        return -4;
    }
    // Holds the CATIA id of the child only until util_face_srf, which gets its address; from then
    // on it is used as the slot index.
    f.surface = child;
    int r = util_face_srf(model, &f.surface, layer, gco_ids, slots, &f.next);
    if (r < 0) return r;
    if (f.debug >= 5) log_debug("Debug: in RD_face_CATIA after util_face_srf ngco %d\n", f.next);

    // Count pass over the edge members.
    std::vector<int32_t> members;
    if (iend == 0) {
        int32_t previous = 0;
        for (int step = 0; step < kMaxMemberSteps; ++step) {
            int32_t member = 0, end = 0;
            next_volume_member(model, &jent, &previous, &member, &end, &status);
            // A failed step ends the walk just like the true end. A list cut short this way shows
            // up later, when its length is compared with the domain total.
            if (status != 0 || end != 0) break;
            // Tested before the member is added, so the list never grows longer than the total in
            // the face data. Surplus members are ignored with a warning.
            if (static_cast<int64_t>(members.size()) == total) {
                log_warn("Warning: More edges than in xmat for face %d\n", jent);
                break;
            }
            int32_t type = 0, subtype = 0, size = 0, mlayer = 0, shown = 0, colour = 0, derived = 0;
            if (entity_info(&model, &member, &type, &subtype, &size, &mlayer, &shown, &colour, &derived) != 0) {
                log_error("Error:Edge %d processing failed \n", member);
                free_made_slots(slots.block->gco_data, gco_ids, f.entry, f.next);
                return -7;
            }
            if (type != 12) {
                log_error("Error: face %d edge %d is not edge\n", jent, member);
                free_made_slots(slots.block->gco_data, gco_ids, f.entry, f.next);
                return -8;
            }
            if (run_options.draft > 0 && util_face_geom_lays(layer, mlayer) != 0) log_error("Error: recording edge layer\n");
            int32_t jcrv = 0, inum = 0;
            cirmnp(&model, &member, &jcrv, &inum, &status);
            if (status == 0 && inum > 1) {
                log_warn("Warning: edge %d has multiple geometric curves - not supported\n", member);
                // The face is given up but this is no error return: the base surface stays, and
                // the edge passes are skipped.
                iend = kNotMade;
                break;
            }
            members.push_back(member);
            previous = member;
        }
    }

    // Read pass: curve, edge and, without a geometric curve, its 3D curve.
    const int32_t count = static_cast<int32_t>(members.size());
    // edge_slots keeps 0 for an edge not read, and step_slots keeps -1; the cleanup skips both
    // values.
    std::vector<int32_t> edge_slots, step_slots;
    if (iend != kNotMade) {
        try {
            edge_slots.assign(static_cast<size_t>(count), 0);
            step_slots.assign(static_cast<size_t>(count), -1);
        } catch (const std::bad_alloc&) {
            log_error("Error: Failure to allocate memory for face read\n");
            free_made_slots(slots.block->gco_data, gco_ids, f.entry, f.next);
            return -5000;
        }
    }
    for (int32_t i = 0; iend != kNotMade && i < count; ++i) {
        int32_t edge = members[static_cast<size_t>(i)];
        if (f.debug >= 5) {
            log_debug("\n");
            log_continue("Debug: in RD_face_CATIA - LOOP EDGES ngco %d\n", f.next);
            log_debug("Debug: in RD_face_CATIA jent %d jedp %d jedf %d iend %d ier %d\n", jent,
                      i > 0 ? members[static_cast<size_t>(i - 1)] : 0, edge, iend, status);
        }
        // Taken before util_dr_edge makes a new slot for the edge, since take_over_or_compute
        // needs the slot that the edge had earlier. 0 stands for none.
        const int32_t prevread = in_id_map(gco_ids, edge) && gco_ids[edge] >= 1 ? gco_ids[edge] : 0;
        int32_t jcrv = 0, inum = 0;
        cirmnp(&model, &edge, &jcrv, &inum, &status);
        // A failed query is treated as an edge without a geometric curve, which sends it to
        // take_over_or_compute.
        if (status != 0) inum = 0;
        if (f.debug >= 5)
            log_debug("Debug: in RD_face_CATIA cirmnp - edge %d gco_id %d jcrv %d inum %d ier %d\n", edge, prevread,
                      jcrv, inum, status);
        if (inum == 0) {
            // After these three branches jcrv is no longer a CATIA id but the curve's slot, or 0
            // for no curve. A curve is read again when its slot lies below item_start: with
            // item_start 100, slot 90 is not reused but slot 100 is.
            jcrv = 0;
        } else if (!in_id_map(gco_ids, jcrv) || gco_ids[jcrv] < item_start) {
            if (f.debug >= 5 && in_id_map(gco_ids, jcrv))
                log_debug("gco_ids[jcrv] %d < item_start %d\n", gco_ids[jcrv], item_start);
            r = util_face_crv(model, &jcrv, layer, xmat, gco_ids, slots, &f.next);
            if (r < 0) {
                free_made_slots(slots.block->gco_data, gco_ids, f.entry, f.next);
                return r;
            }
            if (f.debug >= 4) {
                print_gco_data(&slots.block->gco_data[f.next - 1]);
                log_debug("Debug: in RD_face_CATIA after util_face_crv ngco %d\n", f.next);
            }
        } else {
            log_read("  geometric curve catid %d gco curve id %d already read\n", jcrv, gco_ids[jcrv]);
            jcrv = gco_ids[jcrv];
        }
        // The slot made last before the edge: its geometric curve when that was just read,
        // otherwise whatever came before, such as the surface or the previous edge. The cleanup
        // therefore checks the entity type before it marks anything.
        step_slots[static_cast<size_t>(i)] = f.next - 1;
        if (f.debug >= 5)
            log_debug("Debug: in RD_face_CATIA before util_dr_edge ngco %d jcrv %d edge %d\n", f.next, jcrv, edge);
        r = util_dr_edge(model, edge, f.surface, jcrv, layer, xmat, gco_ids, slots, &f.next);
        if (f.debug >= 5) log_debug("Debug: in RD_face_CATIA after util_dr_edge ngco %d ier %d\n", f.next, r);
        if (r < 0) {
            free_made_slots(slots.block->gco_data, gco_ids, f.entry, f.next);
            return r;
        }
        const int32_t edge_slot = f.next - 1;
        edge_slots[static_cast<size_t>(i)] = edge_slot;
        // Must come before take_over_or_compute, so that a 3D curve is computed from the (u,v)
        // curve in its final parameters.
        if (run_options.cont != 0) remap_edge_uv_to_knots(slots.block->gco_data, f.surface, edge_slot);
        if (inum == 0) {
            r = take_over_or_compute(f, edge, edge_slot, prevread);
            if (r != 0) {
                free_made_slots(slots.block->gco_data, gco_ids, f.entry, f.next);
                return r;
            }
        }
    }

    // The face data again (the buffer served the surface, edges and curves).
    if (iend != kNotMade) {
        if (dr_cat_data_buffer(model, jent, lmat, xmat) != 0 || !domain_words(xmat, lmat, &domains, &total)) {
            log_error("Error: face %d data not read\n", jent);
            iend = kNotMade;
        } else if (total != count) {
            log_warn("Warning: face %d edge count not consistent\n", jent);
            // The walk found fewer edges than the data claims. With a single domain the shortfall
            // can only be there, so its count, the second 16-bit word, is overwritten: 5 becomes 4
            // when four members were found. With more domains nothing tells which one is short,
            // and the face is not made.
            if (domains < 2 && lmat * 4 > 1) {
                store_be16(xmat[0].bytes + 2, static_cast<uint16_t>(count));
            } else {
                iend = kNotMade;
            }
        }
    }

    int32_t face_slot = -1;
    if (iend != kNotMade) {
        // Room for the face and a vertex per edge (gap edges included).
        face_slot = f.next;
        // For 4 edges and next slot 50 this asks for 60, where the face and one vertex per edge
        // take 5. It comes before the array pointer is fetched for the build.
        if (!face_slot_room(slots, static_cast<int64_t>(f.next) + 2 * static_cast<int64_t>(count) + 2)) {
            iend = kNotMade;
        } else {
            gco_data* all = slots.block->gco_data;
            r = util_face_build(xmat.data(), lmat, &f.next, layer, owner, edge_slots.data(), all, gco_ids);
            if (r != 0) {
                // After a failed build, slots left without an entity must not stay reachable by
                // id. The map is cleared only where it still points to that slot, so an id that
                // has moved to another slot keeps its entry.
                for (int32_t s = f.entry; s <= face_slot; ++s) {
                    const int32_t he = all[s].he_id;
                    if (!all[s].entity && he >= 0 && in_id_map(gco_ids, he) && gco_ids[he] == s) {
                        gco_ids[he] = -1;
                        all[s].he_id = -1;
                    }
                }
                log_error("Error: in reading face data - catia id %d\n", jent);
                iend = kNotMade;
            } else {
                gco_ids[jent] = face_slot;
                all[face_slot].he_id = jent;
                int32_t opaque = 1, tstatus = 0;
                get_entity_transparency(model, jent, &opaque, &tstatus);
                // Both conditions are needed: opaque starts at 1 and counts only when the query
                // succeeded.
                if (tstatus == 0 && opaque == 0) add_material_attribute(all, face_slot, 100, 100, 6);
                if (run_options.cnode != 0 && ident_length > 0 && ident_status == 0 && !ident.empty())
                    set_tag_attribute(all, face_slot, ident.c_str());
                if (run_options.mprops != 0) face_mass_props(f, face_slot, ident, accumulator);
                log_read("  face processing complete  gco id %d\n", face_slot);
            }
        }
    }

    gco_data* all = slots.block->gco_data;
    // Edge slots whose (u,v) curve no face took (the face was not made, or
    // the build dropped the edge as a point) free that curve: only the
    // slot holds it.
    for (int32_t e : edge_slots) {
        // Skips edges that were never read, whose entry is still 0, and slots without a header.
        if (e <= 0 || e >= f.next || !all[e].header) continue;
        const int t = all[e].header->entity_type;
        // Has to run before the slot itself is freed below, while the slot still leads to the
        // curve. In a made face, slots still typed GCO_EDGE are left alone.
        if (t == 0 || (t == GCO_EDGE && iend == kNotMade)) release_uv_curve(all[e]);
        if (t == GCO_EDGE && iend == kNotMade) {
            const int32_t he = all[e].he_id;
            if (in_id_map(gco_ids, he) && gco_ids[he] == e) gco_ids[he] = -1;
            free_gco_entity_slot(all, e);
        }
    }
    // With no face to use them, the base surface and the curves recorded in step_slots are marked
    // 'n' to stand alone. Edges were freed above, so only curve types are looked for here.
    if (iend == kNotMade) {
        if (all[f.surface].header) all[f.surface].header->usage = 'n';
        for (int32_t s : step_slots) {
            if (s <= 0 || s >= f.next || !all[s].header) continue;
            const int t = all[s].header->entity_type;
            if (t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE) all[s].header->usage = 'n';
        }
    } else if (run_options.pdegen != 0) {
        // Comes last because it works on the finished face: it may trim rows or columns off the
        // base surface and then reprocess the face's edge curves.
        check_face_surface_degeneracy(all, face_slot, run_options.pdegen_tol);
    }
    *ngco = f.next;
    return iend;
}

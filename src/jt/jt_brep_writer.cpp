// JT B-rep topology (see the header).
//
// Divisions: process-wide state; (u, v) curves; degenerate edges; faces;
// regions and solids.
#include "jt/jt_brep_writer.h"

#include <string>
#include <unordered_map>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "conditioning/face_report.h"
#include "facet/face_shell_sense.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/topology.h"
#include "geometry/face_topology.h"
#include "geometry/surface_ranges.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "jt/face_closure.h"
#include "jt/he_id_part_map.h"
#include "jt/jt_curves.h"
#include "jt/jt_face_surfaces.h"
#include "jt/materials.h"
#include "jt/pmi_writers.h"
#include "repair/brep_preparation.h"
#include "platform/jtk/jtk_brep.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// ------------------------------------------------------ process-wide state ---

int brep_range_counter = 0;        // put_brep_jt calls under a B-rep range; never reset
// Set by the first id handed out, so the start value is taken once per process, from the capture
// block in force then; a later block does not restart the numbering.
bool cad_id_started = false;       // the CAD id counter has its start value
int cad_id_counter = 0;            // last CAD id handed out
// While this is negative, a face takes its he_id as its JT id instead of a new CAD id.
int capture_source = -1;           // standalone surface of the face being written
gco_block* capture_block = nullptr;  // the export block that holds it

// The JtkEdge of each GCO edge already written into the region being built,
// so that the two coedges of an edge share it. Null outside a region.
std::unordered_map<int, JtkEdge*>* region_edges = nullptr;

// Callers look a face up again after steps that work on its slot, rather than carry the pointer
// across them.
gco_face* face_at(gco_block* block, int id) { return live_block_object<gco_face>(block, id, GCO_FACE); }

const gco_edge* edge_at(gco_block* block, int id) { return live_block_object<const gco_edge>(block, id, GCO_EDGE); }

// The number of entries in the face's edgeptr, direction and curvelist arrays, which run through
// all loops one after the other: loops of 4 and 3 edges give 7. A negative loop count adds
// nothing, and a face without loop counts gives 0.
int face_uses(const gco_face* face) {
    int total = 0;
    for (int d = 0; face->nedges && d < face->ndom; d++) total += face->nedges[d] > 0 ? face->nedges[d] : 0;
    return total;
}

// The edge's vertex where the coedge at use starts (end false) or ends.
int coedge_vertex(const gco_face* face, const gco_edge* edge, int use, bool end) {
    // A negative direction means the coedge runs from vertid[1] to vertid[0]. With vertid {7, 9}
    // and direction -1 the coedge starts at 9 and ends at 7.
    const bool against = face->direction[use] < 0;
    if (end) return against ? edge->vertid[0] : edge->vertid[1];
    return against ? edge->vertid[1] : edge->vertid[0];
}

// The JtkEdge of GCO edge id, shared within the region being built.
JtkEdge* region_edge(gco_block* block, int id, int part_id) {
    // Outside a region nothing is remembered, so each call makes a new JtkEdge. A failed edge is
    // not stored either, and the next coedge that uses it tries again.
    if (region_edges) {
        auto it = region_edges->find(id);
        if (it != region_edges->end()) return it->second;
    }
    JtkEdge* edge = WR_Edge_to_JT(block, id, part_id);
    if (edge && region_edges) region_edges->emplace(id, edge);
    return edge;
}

// The vertex of a run of degenerate entries starting at use position
// first + k of a loop of n entries from first; *last is set to the last
// entry of the run. 0 with no vertex (the messages are written).
int degenerate_vertex(gco_block* block, const gco_face* face, int face_id, int first, int n, int k, int* last) {
    *last = first + k;
    // Looks forward for the first real edge and takes the degenerate entries on the way into the
    // run. With k = 0 and edge ids 0, 0, 12, 13, *last becomes first + 1 and next becomes first +
    // 2.
    if (k < n - 1) {
        int next = -1;
        for (int j = k + 1; j < n; j++) {
            const int use = first + j;
            if (face->edgeptr[use] >= 1) {
                next = use;
                break;
            }
            *last = use;
            log_debug("SKIP next NON degenerate edge index %d \n", use);
        }
        // A run that opens the loop has no entry before it, so its vertex is the one where the
        // next real edge starts. If the whole loop is degenerate, next stays -1 and the face
        // cannot be placed.
        if (k == 0) {
            const gco_edge* edge = next >= 0 ? edge_at(block, face->edgeptr[next]) : nullptr;
            if (!edge) {
                log_error("Failed to find next NON degenerate edge for face %d\n", face_id);
                return 0;
            }
            log_debug("Found next NON degenerate edge %d for face %d\n", face->edgeptr[next], face_id);
            return coedge_vertex(face, edge, next, false);
        }
        // The entry before the run is a real edge, because the caller steps over a whole run at
        // once; the run sits where that edge ends.
        const gco_edge* prev = edge_at(block, face->edgeptr[first + k - 1]);
        return prev ? coedge_vertex(face, prev, first + k - 1, true) : 0;
    }
    // The last entry of the loop has nothing after it within the loop, so only the entry before it
    // can give the vertex. A loop of one entry has neither neighbour and fails.
    log_debug("LAST edge degen looking back from edge index %d \n", first + k);
    if (n == 1) {
        log_error("unable to look back for NON degenerate edge face %d\n", face_id);
        return 0;
    }
    if (face->edgeptr[first + k - 1] < 1) {
        log_error("Last 2+ edges are degenerate !");
        return 0;
    }
    const gco_edge* prev = edge_at(block, face->edgeptr[first + k - 1]);
    return prev ? coedge_vertex(face, prev, first + k - 1, true) : 0;
}

// The position of the face's first (u, v) curve that leaves the parameter
// range of its psurface by more than 1e-6 of the range's width (a curve the
// JT file could not trim the surface with), or -1 when none does.
int uv_curve_leaving_surface(gco_block* block, const gco_face* face) {
    // Only a psurface has its range tested here; a face on another surface type passes with -1.
    if (live_type(block->gco_data, block->num_ents, face->surfid) != GCO_PSURFACE) return -1;
    double range[4];
    psurface_knot_range(static_cast<const gco_psurface*>(block->gco_data[face->surfid].entity), range);
    // The margin scales with each direction separately: a u range from 0 to 10 allows 1e-5 beyond
    // either end.
    const double mu = 1e-6 * (range[2] - range[0]), mv = 1e-6 * (range[3] - range[1]);
    const int total = face_uses(face);
    for (int i = 0; i < total; i++) {
        const gco_pcurve* c = face->curvelist[i];
        if (!c || !c->points) continue;
        for (int k = 0; k < c->npoints; k++) {
            // Points are stored four values apiece, with u and v first, and relative to the
            // curve's origin, so the origin must be added before comparing with the surface range.
            const double u = c->points[4 * k] + c->origin[0], v = c->points[4 * k + 1] + c->origin[1];
            // Written as a negated inside test so that a NaN coordinate, for which every
            // comparison is false, also counts as leaving the surface.
            if (!(u >= range[0] - mu && u <= range[2] + mu && v >= range[1] - mv && v <= range[3] + mv)) return i;
        }
    }
    return -1;
}

// The option value -1 selects no face, 0 selects all of them, and another value only the face with
// that GCO id.
bool face_selected(int face_id) {
    return run_options.print_face != -1 && (run_options.print_face == 0 || run_options.print_face == face_id);
}

}  // namespace

// The block is kept by pointer and not owned, so it must stay alive while faces are written under
// this capture. A negative surface id switches capture numbering off.
void set_capture_source_surface(int surface_id, gco_block* export_block) {
    capture_source = surface_id;
    capture_block = export_block;
}

// Hands out the next CAD id and adds it to the capture text attribute of the surface. With a first
// capture block of 250 entities the first id is 1000251. The id is returned even when the surface
// is not live in the block and nothing can be recorded.
int record_face_cad_id(int surface_id) {
    if (!cad_id_started) {
        cad_id_counter = 1000000 + (capture_block ? capture_block->num_ents : 0);
        cad_id_started = true;
    }
    const int id = ++cad_id_counter;
    gco_block* block = capture_block;
    if (!block || !live_slot(block->gco_data, block->num_ents, surface_id)) return id;
    log_info("record cad id [%d] (face) on original surface [%d]\n", id, surface_id);
    int index = -1;
    bool found = false;
    if (find_attribute_by_key(block->gco_data, surface_id, ATTR_KEY_CAPTURE_RELATED, &index) == 0 && index >= 0) {
        // Goes through the surface's attributes with the capture key and appends the new id to
        // those holding text, so "1000251" becomes "1000251,1000252".
        do {
            int32_t key = 0;
            char value_type = 0;
            int count = 0;
            // The continue jumps to the loop condition, which moves index on to the next attribute
            // with the key; an attribute that holds no text is therefore passed over, not tried
            // again.
            if (get_attribute_row_info(block->gco_data, surface_id, index, &key, &value_type, &count) != 0 ||
                value_type != 't' || count < 1)
                continue;
            // The copy belongs to this function and is freed once joined holds its own; joined
            // must then outlive the call that reads value.
            char* text = copy_text_attribute_by_key(block->gco_data, surface_id, ATTR_KEY_CAPTURE_RELATED);
            std::string joined = (text ? std::string(text) : std::string()) + "," + std::to_string(id);
            std::free(text);
            const char* value = joined.c_str();
            set_text_attribute_values(block->gco_data, surface_id, index, 1, &value);
            found = true;
        } while (find_next_attribute_by_key(block->gco_data, surface_id, ATTR_KEY_CAPTURE_RELATED, &index) == 0 &&
                 index >= 0);
    }
    // The first face recorded on a surface finds no list to extend and creates the attribute with
    // its id alone.
    if (!found)
        attach_text_attribute(block->gco_data, surface_id, ATTR_KEY_CAPTURE_RELATED, "capture_related_geom_ents",
                              std::to_string(id).c_str());
    return id;
}

// Returns 1 when each edge use has a (u, v) curve, whether it was there before or was generated
// now, and 0 when the face must be omitted.
int ensure_face_uv_curves(gco_block* block, int face_id) {
    gco_face* face = face_at(block, face_id);
    if (!face) return 0;
    // One missing curve is enough to run the generation for the face; a face with all its curves
    // is left untouched.
    bool needed = !face->curvelist;
    const int total = face_uses(face);
    for (int i = 0; !needed && i < total; i++)
        if (!face->curvelist[i]) needed = true;
    if (!needed) return 1;
    // A failed generation marks the face slot dead (kFailedFace). Each try
    // starts from the slot as it was, so that only its own failures count,
    // and a face given up keeps its slot: it stays a face of the model, and
    // a later write of it tries again with these warnings.
    const int32_t he_id = block->gco_data[face_id].he_id;
    // The tolerances below are in millimetres and are divided by the scale to reach model units:
    // at a scale of 25.4, 1e-6 mm becomes about 3.9e-8. A scale of zero or less counts as 1, which
    // also avoids dividing by zero.
    const double scale = run_unit_scale() > 0 ? run_unit_scale() : 1.0;
    auto generated = [&](double tolerance_mm, int report) {
        block->gco_data[face_id].he_id = he_id;
        const bool made = generate_face_topology(block->gco_data, face_id, tolerance_mm / scale, report) == 0;
        if (!made) block->gco_data[face_id].he_id = he_id;
        return made;
    };
    // Three tries, each a hundred times looser than the one before, so that a face gets the
    // tightest tolerance that works. Only the last try asks for a report.
    if (generated(1e-6, 0)) return 1;
    log_warn("failed to generate face %d curves tol 1e-6 mm \n", face_id);
    if (generated(1e-4, 0)) {
        log_info("successfully generated face %d curves tol 1e-4 mm\n", face_id);
        return 1;
    }
    log_warn("failed to generate face %d curves tol 1e-4 mm \n", face_id);
    if (generated(1e-2, 1)) {
        log_info("successfully generated face %d curves tol 1e-2 mm\n", face_id);
        return 1;
    }
    log_warn("failed to generate face %d curves tol 1e-2 mm \n", face_id);
    log_warn("Unable to make 2D curves omit face %d\n", face_id);
    return 0;
}

// Null means the face is omitted; the region writers then carry on with the next face. Curves come
// first, then the closure test and surface preparation, and only then are JT entities made.
// Selection sets and the part map are filled at the very end, so an omitted face never enters
// them.
JtkFace* WR_Face_to_JT(gco_block* block, int face_id, int part_id) {
    if (!face_at(block, face_id)) {
        log_error("Face GCO Id %d not written: it is not a face of the model\n", face_id);
        return nullptr;
    }
    const bool selected = face_selected(face_id);
    log_debug("processing Face GCO Id %d\n", face_id);
    if (selected) {
        log_debug("Print ORIGINAL Face GCO Id %d\n", face_id);
        print_face(face_at(block, face_id));
        print_gco_surface(block->gco_data, face_at(block, face_id)->surfid);
    }
    if (!ensure_face_uv_curves(block, face_id)) return nullptr;
    const double closure = run_options.set_face_closure_tol;
    if (closure > 0) {
        if (check_face_closure(block, face_id, closure) < 0) {
            log_warn("Face %d not closed (tolerance %f) - omit face\n", face_id, closure);
            return nullptr;
        }
        log_debug("Face %d is closed (tolerance %f)\n", face_id, closure);
    }
    // A surface that cannot be prepared marks the run as failed, whereas missing curves or an open
    // loop above only drop the face with a warning.
    if (prepare_face_surface(block, face_id) != 0) {
        error_counter = 1;
        return nullptr;
    }
    // A capture source takes precedence over the he_id; with neither, the face is created with -1.
    // The part map and selection sets below still use the he_id, not this id.
    int jt_id = -1;
    const int he_id = block->gco_data[face_id].he_id;
    if (capture_source >= 0) {
        jt_id = record_face_cad_id(capture_source);
        log_debug("WR_Face_to_JT (CAD ID) geom  [%d] \n", jt_id);
    } else if (he_id >= 1) {
        jt_id = he_id;
        log_debug("WR_Face_to_JT (CAD ID) [%d] \n", jt_id);
    }
    JtkFace* jt_face = JtkEntityFactory::createFace(jt_id);
    gco_face* face = face_at(block, face_id);
    JtkNURBSSurface* surface = face ? create_jt_nurbs_surface(block, face->surfid) : nullptr;
    if (!surface) return nullptr;
    if (selected) print_gco_surface(block->gco_data, face->surfid);
    jt_face->setSurface(surface);
    // A face whose sense flag contradicts its loops is written as its loops
    // and its shell's other faces say, as the kernel body takes it.
    const bool against_shell = face_runs_against_shell(block, face_id);
    if (against_shell)
        log_warn("Face GCO Id %d runs against the edges of its shell - written by its loops\n", face_id);
    // The two conditions cancel out: a face with negative dirn that also runs against its shell is
    // not reversed, while either one alone reverses it.
    if ((face->dirn < 0) != against_shell) jt_face->reverse();
    // With knot reduction on, the curves are checked a second time after the surface work and
    // generated again if any is missing. The face is then fetched afresh and its arrays are
    // tested, since the loops below index them directly.
    if (run_options.reduce_face_knots && !ensure_face_uv_curves(block, face_id)) return nullptr;
    face = face_at(block, face_id);
    if (!face || !face->nedges || !face->edgeptr || !face->direction || !face->curvelist) return nullptr;
    if (selected) {
        print_face(face);
        check_gco_face(block, face_id, face, 0, 0.001);
    }
    const int leaving = uv_curve_leaving_surface(block, face);
    if (leaving >= 0) {
        log_error("Face %d (u, v) curve at edge index %d leaves its surface - omit face\n", face_id, leaving);
        return nullptr;
    }
    // p runs on through all loops while k restarts in each: after a first loop of 4 edges the
    // second starts at p = 4. Both must advance together, or edges, directions and curves would be
    // taken from the wrong loop.
    int p = 0;
    for (int d = 0; d < face->ndom; d++) {
        const int n = face->nedges[d];
        log_debug("processing Face Edge Loop %d\n", d + 1);
        JtkLoop* loop = JtkEntityFactory::createLoop(-1);
        const int first = p;
        for (int k = 0; k < n; k++, p++) {
            JtkCoedge* coedge = JtkEntityFactory::createCoedge(-1);
            JtkEdge* edge = nullptr;
            const int edge_id = face->edgeptr[p];
            if (edge_id >= 1) {
                edge = region_edge(block, edge_id, part_id);
                if (!edge) {
                    // Edges already written for this face stay in the region's map, so
                    // neighbouring faces can still share them after this one is dropped.
                    log_error("Failed to process edge [%d] must omit face [%d]\n", edge_id, face_id);
                    return nullptr;
                }
                coedge->setEdge(edge, face->direction[p]);
            } else {
                int last = p;
                const int vertex = degenerate_vertex(block, face, face_id, first, n, k, &last);
                if (vertex == 0) {
                    log_error("unable find vertex for degenerate edge - omit face\n");
                    return nullptr;
                }
                // The whole run becomes one coedge. For a run at p = 4 and 5, last is 5, so k and
                // p each move on by one here and the loop's own increment then reaches the entry
                // after the run.
                k += last - p;
                p = last;
                log_debug("Generate Degenerate edge with vertex %d \n", vertex);
                edge = create_degenerate_jt_edge(block, vertex);
                if (!edge) {
                    log_error("unable find vertex for degenerate edge - omit face\n");
                    return nullptr;
                }
                // A degenerate edge has no direction to take from the face, so the coedge keeps
                // the sense it was created with.
                const int sense = coedge->getSense();
                coedge->setEdge(edge, sense);
            }
            // After a degenerate run p stands on its last entry, so it is that entry's curve that
            // the single coedge gets.
            JtkUVCurve* uv = create_jt_uv_curve(face->curvelist[p]);
            if (!uv) {
                log_error("Failed to process (u, v) curve of edge [%d] must omit face [%d]\n", edge_id, face_id);
                return nullptr;
            }
            coedge->setUVCurve(uv);
            loop->addCoedge(coedge);
        }
        // The first loop is passed as kind 1 and the others as kind 2, so the order of the loops
        // in the face matters.
        jt_face->addLoop(loop, d == 0 ? 1 : 2);
    }
    JtkMaterial* material = nullptr;
    get_jt_material(block, face_id, jt_face, &material, nullptr);
    if (material) jt_face->attachMaterial(material);
    add_to_selection_sets(block->gco_data[face_id].attributes, he_id, JT_SELECTION_KIND_FACE, part_id);
    if (!run_options.disable_part_mapping_table && he_id >= 1) he_id_part_map.addTo(he_id, part_id);
    log_debug("Completed Face GCO Id %d\n", face_id);
    return jt_face;
}

// Same result as the overload above; the pointer and the last number are ignored.
JtkFace* WR_Face_to_JT(gco_block* block, int face_id, const int32_t*, int part_id, int) {
    return WR_Face_to_JT(block, face_id, part_id);
}

// Adds the solid's shells to the given region, or to a new one when it is null. The region comes
// back even when id is no solid or some faces were omitted, so a caller cannot tell from the
// pointer that anything was written.
JtkRegion* put_brep_region(gco_block* block, int id, JtkRegion* region, int part_id) {
    log_debug("Processing Brep GCO Id %d\n", id);
    if (!region) region = JtkEntityFactory::createRegion(-1);
    const gco_brep* solid = live_block_object<const gco_brep>(block, id, GCO_BREP);
    if (!solid) solid = live_block_object<const gco_brep>(block, id, GCO_OPEN_SOLID);
    if (!solid) {
        log_error("Brep GCO Id %d not written: it is not a B-rep solid of the model\n", id);
        return region;
    }
    std::unordered_map<int, JtkEdge*> edges;
    std::unordered_map<int, JtkEdge*>* outer = region_edges;
    // Edge ids are only unique within one block, so each region starts with an empty map; this
    // keeps ids of a split block apart from those of the export block. The map is local, hence the
    // former pointer must be put back before returning.
    region_edges = &edges;
    int position = 0;
    for (int s = 0; s < solid->nshells && solid->nfaces; s++) {
        JtkShell* shell = JtkEntityFactory::createShell(-1);
        region->addShell(shell);
        // position runs through faceid across all shells: with 6 and 4 faces the second shell
        // starts at 6. It advances for omitted faces too, which keeps the later ones aligned.
        for (int f = 0; f < solid->nfaces[s] && solid->faceid; f++, position++) {
            JtkFace* face = WR_Face_to_JT(block, solid->faceid[position], part_id);
            if (face) shell->addFace(face);
        }
    }
    region_edges = outer;
    add_to_selection_sets(block->gco_data[id].attributes, block->gco_data[id].he_id, JT_SELECTION_KIND_SOLID,
                          part_id);
    log_debug("Completed Brep GCO Id %d\n", id);
    return region;
}

JtkRegion* put_brep_jt(gco_block* block, int id, int, JtkRegion* region, int part_id, int* status) {
    // The status is set to 0 here and not changed afterwards, also when the solid is left out by
    // the range.
    if (status) *status = 0;
    const int start = run_options.start_brep_range, end = run_options.end_brep_range;
    // Both ends must be given for the range to apply. With 3 and 5 the third to fifth calls write
    // their solid; the others return null even when the caller passed a region.
    if (start != -1 && end != -1) {
        ++brep_range_counter;
        if (brep_range_counter < start || brep_range_counter > end) {
            log_debug("DEBUG OPTION OMIT BREP RANGE %d - %d [%d]  GCO ID %d\n", start, end, brep_range_counter, id);
            return nullptr;
        }
    }
    if (run_options.split_face) {
        int32_t split = 0;
        gco_block split_block{nullptr, 0, 0, 0xFFFFFFFFu};
        // A failed split does not lose the solid: each failure adds a warning and falls through to
        // writing the solid unsplit.
        if (prepare_brep(block, id, &split, &split_block) != 0) {
            log_warn("Brep split failed for solid [%d]\n", id);
            warning_counter++;
        } else if (split && split_block.gco_data) {
            log_debug("Brep [%d] was successfully split\n", id);
            // The split solid is at slot 0 of its own block, which this function must free, and
            // only after the region has been written from it.
            JtkRegion* out = put_brep_region(&split_block, 0, region, part_id);
            free_gco_block(&split_block);
            return out;
        } else if (split) {
            log_warn("Brep split required, but failed for solid [%d]\n", id);
            warning_counter++;
        }
    }
    return put_brep_region(block, id, region, part_id);
}

// Builds one shell from the listed faces, sharing edges among them as for a solid. The first array
// is not used, and a null face list counts as empty.
JtkRegion* create_region_from_faces(gco_block* block, const int32_t*, const int32_t* faces, int count,
                                    int part_id) {
    JtkRegion* region = JtkEntityFactory::createRegion(-1);
    JtkShell* shell = JtkEntityFactory::createShell(-1);
    region->addShell(shell);
    std::unordered_map<int, JtkEdge*> edges;
    std::unordered_map<int, JtkEdge*>* outer = region_edges;
    region_edges = &edges;
    for (int i = 0; faces && i < count; i++) {
        JtkFace* face = WR_Face_to_JT(block, faces[i], part_id);
        if (face) shell->addFace(face);
    }
    region_edges = outer;
    // Unlike put_brep_region, this gives null when not a single face could be written, so the
    // caller gets no empty region.
    return shell->numFaces() > 0 ? region : nullptr;
}

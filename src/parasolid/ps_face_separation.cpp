// Solid to kernel bodies by face separation (see the header).
//
// Sections: small helpers; the face map; the tries of one separated open
// solid; the preparation of one separated face; the driver.
//
// The progress file is captured in nested temporary files, so that only the
// messages of the attempts that were kept reach it:
//   T1  one separated face S (its preparation)
//   T2  the second separation of S (the open solids made of the prepared S)
//   T3  one open solid O of the second separation (all its tries)
//   T4  one try
//   T5  one face of a try, T6 its retry with nocheck forced
// A try that fails and is followed by another is rolled back in the kernel,
// and the entries it made are dropped from the result and from the made
// counter, so that no dead tag is handed on.
#include "parasolid/ps_face_separation.h"

#include <cstdio>
#include <string>
#include <cstdlib>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/progress_capture.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/attribute_list.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_dispatch.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "facet/degenerate_surfaces.h"
#include "geometry/brep_link_check.h"
#include "geometry/face_topology.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_face_sheet.h"
#include "parasolid/ps_issues.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_routes.h"
#include "parasolid/ps_separated_sewing.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"
#include "repair/brep_preparation.h"
#include "repair/coplanar_face_merge.h"
#include "repair/face_edge_curve_rebuild.h"
#include "repair/face_separation.h"
#include "repair/face_separation_helpers.h"
#include "repair/knot_line_corners.h"
#include "repair/partial_degeneracy.h"
#include "repair/solid_tolerances.h"
#include "repair/solid_validation.h"

namespace {

// ---- Small helpers --------------------------------------------------------

constexpr int kGroupedFacesKey = 21117;

// The solid object at id when the slot holds a B-rep or open solid.
const gco_brep* separated_solid_at(const gco_block* block, int32_t id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return nullptr;
    const int type = slot_entity_type(block->gco_data, id);
    if (type != GCO_BREP && type != GCO_OPEN_SOLID) return nullptr;
    return static_cast<const gco_brep*>(block->gco_data[id].entity);
}

// The face ids of the solid, shells in order; empty when the lists do not
// add up.
std::vector<int32_t> separated_solid_faces(const gco_block* block, int32_t id) {
    std::vector<int32_t> faces;
    const gco_brep* solid = separated_solid_at(block, id);
    if (!solid) return faces;
    const int64_t total = brep_face_total(solid->nshells, solid->nfaces);
    if (total <= 0 || !solid->faceid) return faces;
    faces.assign(solid->faceid, solid->faceid + total);
    return faces;
}

// The face object at id, null when the slot holds none.
gco_face* separated_face_at(const gco_block* block, int32_t id) {
    if (!block || id < 0 || id >= block->num_ents) return nullptr;
    return slot_object<gco_face>(block->gco_data, id, GCO_FACE);
}

// The open solids of a separation array, in order.
std::vector<int32_t> separated_open_solids(const gco_block& array) {
    std::vector<int32_t> found;
    for (int32_t i = 0; i < array.num_ents; ++i)
        if (slot_entity_type(array.gco_data, i) == GCO_OPEN_SOLID) found.push_back(i);
    return found;
}

// A separation array as a block of its filled slots, so that the block
// functions can work on it and free it.
gco_block separation_block(gco_data* array, int32_t count) {
    return gco_block{array, count, count, 0xFFFFFFFFu};
}

// A capture of the progress file: the stream it replaced and its file.
struct ProgressCapture {
    FILE* saved = nullptr;
    char* path = nullptr;
    void start() { redirect_progress_to_temp(&saved, &path); }
    void append() { append_temp_progress(saved, &path); }
    void discard() { discard_temp_progress(saved, &path); }
};

// Rolls the kernel back to mark (a number of ROLSMK or PK_MARK_create).
// 0 on success.
int roll_back_to_separated_mark(int mark) { return PK_MARK_goto(mark); }

// ---- The face map ---------------------------------------------------------

// Source face and surface ids by the position of the open solid in the first
// separation; empty when the open solids do not match the solid's faces one
// by one.
struct FaceMap {
    std::vector<int32_t> faces;
    std::vector<int32_t> surfaces;
    bool present() const { return !faces.empty(); }
};

FaceMap build_separated_face_map(const gco_block* block, int32_t solid, const gco_block& first,
                                 const std::vector<int32_t>& open_solids) {
    FaceMap map;
    const std::vector<int32_t> faces = separated_solid_faces(block, solid);
    if (faces.empty() || faces.size() != open_solids.size()) return map;
    std::vector<int32_t> surfaces;
    for (size_t p = 0; p < faces.size(); ++p) {
        const gco_face* face = separated_face_at(block, faces[p]);
        const int32_t copy = open_solids[p] + 1;
        if (!face || copy >= first.num_ents || block->gco_data[faces[p]].he_id != first.gco_data[copy].he_id)
            return map;
        surfaces.push_back(face->surfid);
    }
    map.faces = faces;
    map.surfaces = std::move(surfaces);
    return map;
}

// ---- The tries of one open solid ------------------------------------------

// What the faces of one separated face S share while they are made.
struct SeparationRun {
    gco_block* block = nullptr;   // the source block
    const FaceMap* map = nullptr;
    size_t position = 0;          // of S in the first separation
    std::vector<int>* tags = nullptr;
    int* made = nullptr;
    int* failed = nullptr;
    gco_block* errors = nullptr;  // failed faces' geometry
    int32_t* error_layer = nullptr;
    int split_points = 1;         // 1, or 2 when the second separation gave several open solids
    bool multi = false;           // several open solids in the second separation
    int patch = 0;                // the patch number of S's faces
    bool nocheck_forced = false;
    int nocheck_saved = 1;
};

const char* separated_label() { return entity_id_label ? entity_id_label : ""; }

// Makes face F of the working copy a sheet body (with the nocheck retry of a
// checked run). 0 with *body, else -1.
int make_separated_face_body(SeparationRun& run, gco_block* work, int32_t face_id, int* body) {
    ProgressCapture t5;
    t5.start();
    int ifail = 0, state = 0;
    *body = -1;
    // A checked run retries a failed face with nocheck; only the face's own
    // work is rolled back for it, so that the faces made before it in the
    // try keep their bodies.
    int face_mark = 0;
    const bool checked = !run_options.nocheck;
    if (checked && PK_MARK_create(&face_mark) != 0) face_mark = 0;
    int status = face_to_ps_sheet_body(work, face_id, body, &ifail, &state);
    if (status != 0 && checked) {
        if (face_mark != 0) roll_back_to_separated_mark(face_mark);
        if (!run.nocheck_forced) {
            run.nocheck_saved = run_options.nocheck;
            run.nocheck_forced = true;
        }
        run_options.nocheck = 1;
        ProgressCapture t6;
        t6.start();
        *body = -1;
        status = face_to_ps_sheet_body(work, face_id, body, &ifail, &state);
        if (status != 0) {
            run_options.nocheck = 0;
            run.nocheck_forced = false;
            t6.discard();
        } else {
            if (t5.path) truncate_temp_progress(&t6.saved, t5.path);
            t6.append();
        }
    }
    t5.append();
    return status == 0 && *body > 0 ? 0 : -1;
}

// One try over the faces of the working copy at tolerance u. Returns true
// when every face was made; entries are appended to run.tags.
bool separated_try_faces(SeparationRun& run, gco_block* work, bool last_try) {
    const std::vector<int32_t> faces = separated_solid_faces(work, 0);
    bool try_failed = false;
    for (int32_t face_id : faces) {
        gco_face* face = separated_face_at(work, face_id);
        if (!face) continue;
        if (face->surfid >= 0 && face->surfid < work->num_ents)
            work->gco_data[face->surfid].tg_id = run.map->present() ? run.map->surfaces[run.position] : 0;
        const int32_t he_id = work->gco_data[face_id].he_id;
        int body = -1;
        if (make_separated_face_body(run, work, face_id, &body) == 0) {
            if (run.nocheck_forced) {
                int ifail = 0;
                SPLTEN(&body, &run.split_points, &ifail);
                if (ifail != 0) {
                    log_error("Error in preparation of open solid for Parasolid\n");
                    error_counter = 1;
                    ++*run.failed;
                    ps_delete_entity(body);
                    try_failed = true;
                    continue;
                }
            }
            ++run.patch;
            if (!run.map->present())
                log_info("gco %s %d PS id %d ent type face body\n", separated_label(), he_id, body);
            else if (run.multi || faces.size() > 1)
                log_info("gco %d patch %d PS id %d ent type face body\n", run.map->faces[run.position], run.patch,
                         body);
            else
                log_info("gco %d PS id %d ent type face body\n", run.map->faces[run.position], body);
            if (run_options.pssimp) {
                const int option = KI_simplify_geometry;
                int count = 0, ifail = 0;
                SIMPEN(&body, &option, &count, &ifail);
                if (ifail != 0) log_info("Error %d trying to Simplify Body Tag %d\n", ifail, body);
                else if (count > 0) log_info("%d Geometry Items Simplified in Body tag %d\n", count, body);
            }
            run.tags->push_back(body);
            ++*run.made;
            continue;
        }
        try_failed = true;
        if (run_options.csgfix && !last_try) break;
        if (run.nocheck_forced) log_error_fail("Error in preparation of open solid for Parasolid\n");
        log_error("Failure to create face for solid face %s %d\n", separated_label(), he_id);
        if (faces.size() > 1) copy_face_geometry_coloured(run.errors, run.error_layer, work, face_id);
        error_counter = 1;
        ++*run.failed;
        if (run_options.create_wire) {
            log_info("Attempting to transfer face geometry as surface and wire body\n");
            int assembly = 0;
            if (face_to_surface_and_wire_bodies(work, face_id, &assembly) != 0 || assembly == 0) {
                log_info("Failure to create wire for face  face %s %d\n", separated_label(), he_id);
            } else {
                log_info("gco %s %d PS id %d ent type wire body\n", separated_label(), he_id, assembly);
                run.tags->push_back(assembly);
            }
        }
    }
    return !try_failed;
}

// The tries of open solid o of the second separation (block second).
void separated_open_solid_tries(SeparationRun& run, gco_block* second, int32_t o) {
    ProgressCapture t3;
    t3.start();
    const double unit = run_unit_scale();
    const int tries = run_options.csgfix ? 5 : 1;
    double u = run_options.csgfix ? 0.0025 / unit : 1e-4 / unit;
    if (run_options.csgfix) {
        for (int32_t face_id : separated_solid_faces(second, o))
            if (rebuild_face_edge_curves(second, face_id, 0.001 / unit) != 0) log_error("Refix edges error\n");
    }
    fix_solid_vertices(second, o);
    for (int w = 0; w < tries; ++w) {
        const bool last = w == tries - 1;
        gco_block work{nullptr, 0, 0, 0};
        if (copy_brep_block(second->gco_data, second->num_ents, o, &work) != 0) {
            if (work.gco_data) free_gco_block(&work);
            continue;   // the next try, same tolerance
        }
        ProgressCapture t4;
        t4.start();
        int mark = 0, mark_ifail = 0;
        ROLSMK(&mark, &mark_ifail);
        if (check_viewer_tols(&work, 0, u, u, u) != 0) log_error("Error in analysis for solid\n");
        else if (run_options.ps_fix_small && fix_solid_analysis(&work, u, 0) != 0)
            log_error("Error in fix analysis for solid\n");
        else if (split_multi_edge_vertices(&work, 0) != 0) log_error("Error in vertex splitting\n");
        else if (fix_solid_vertices(&work, 0) != 0) log_error("Error in vertex fixing \n");

        // What this try adds, so that a rolled-back try can take it back.
        const size_t tags_before = run.tags->size();
        const int made_before = *run.made, failed_before = *run.failed, patch_before = run.patch;
        const int errors_before = error_counter;
        const bool had_faces = !separated_solid_faces(&work, 0).empty();
        const bool ok = separated_try_faces(run, &work, last);
        if (ok) {
            if (w > 0) log_info("Face creation successful for try %d with tolerance %f\n", w, u);
            free_gco_block(&work);
            if (had_faces) t4.append();
            else t4.discard();   // a copy without faces says nothing worth keeping
            break;
        }
        if (last) {
            // The faces made in the last try are kept: a roll-back would
            // take bodies that are counted as made; the failed faces are
            // counted as failed already.
            free_gco_block(&work);
            t4.append();
            break;
        }
        const int rolled = mark_ifail == 0 ? roll_back_to_separated_mark(mark) : -1;
        run.tags->resize(tags_before);
        *run.made = made_before;
        *run.failed = failed_before;
        run.patch = patch_before;
        error_counter = errors_before;
        free_gco_block(&work);
        t4.discard();
        // After the try's own messages are dropped, so that the roll-back
        // stays on record.
        log_info(rolled == 0 ? "Roll back for next try successful\n" : "Roll back for next try not successful\n");
        u *= (w == 0 || w == 2) ? 5 : 2;
    }
    t3.append();
}

// ---- One separated face ---------------------------------------------------

// psurface faces of S made planes where they are flat, and split where they
// collapse along a side.
void simplify_separated_surfaces(gco_block* first, int32_t s) {
    const double unit = run_unit_scale();
    for (int32_t face_id : separated_solid_faces(first, s)) {
        const gco_face* face = separated_face_at(first, face_id);
        if (!face) continue;
        const int32_t surf = face->surfid;
        if (surf < 0 || surf >= first->num_ents) continue;
        auto* ps = slot_object<gco_psurface>(first->gco_data, surf, GCO_PSURFACE);
        if (ps) {
            gco_plane* plane = nullptr;
            if (psurface_to_plane(ps, &plane, 1e-5 / unit) == 0 && plane) {
                if (replace_gco_entity(first->gco_data, surf, GCO_PLANE, plane) != 0) {
                    void* object = plane;
                    free_plain_object(&object);
                }
            }
        }
        if (slot_entity_type(first->gco_data, surf) == GCO_PSURFACE &&
            split_degenerate_face(first, face_id, 1e-5 / unit) != 0)
            log_error("Error in processing of partially degenerate surface\n");
    }
}

void separate_one_face(SeparationRun& run, gco_block* first, int32_t s) {
    const double unit = run_unit_scale();
    ProgressCapture t1;
    t1.start();
    const int saved_errors = error_counter;
    error_counter = 0;
    if (trim_bow_tie_degenerate_surfaces(first, s) != 0) error_counter = 1;
    int32_t count = first->num_ents;
    if (process_degenerate_surface(first->gco_data, s, &count, 0.05 / unit) < 0)
        log_error("Error in processing of degenerate surface vertices\n");
    simplify_separated_surfaces(first, s);
    if (run_options.validate_solid) validate_solid(first, s);
    fix_solid_vertices(first, s);

    run.nocheck_forced = false;
    run.nocheck_saved = run_options.nocheck;
    gco_block prepared{nullptr, 0, 0, 0};
    gco_block* source = first;
    int32_t source_solid = s;
    if (!run_options.no_brep_prep) {
        const std::vector<int32_t> faces = separated_solid_faces(first, s);
        if (faces.size() == 1 && generate_face_topology(first->gco_data, faces[0], 1e-4 / unit, 1) == 0)
            snap_face_corners_to_knot_lines(first, faces[0], 0.0025 / unit);
        int32_t split = 0;
        if (prepare_brep(first, s, &split, &prepared) != 0) {
            run.nocheck_forced = true;
            run_options.nocheck = 1;
            if (prepared.gco_data) free_gco_block(&prepared);
        } else if (split == 1 && prepared.gco_data) {
            source = &prepared;
            source_solid = 0;
        }
    }

    gco_data* array = nullptr;
    int32_t filled = 0;
    if (separate_solid_faces(source, source_solid, &array, &filled) != 0) {
        if (array) {
            gco_block dead = separation_block(array, filled);
            free_gco_block(&dead);
        }
        if (run.nocheck_forced) run_options.nocheck = run.nocheck_saved;
        if (prepared.gco_data) free_gco_block(&prepared);
        t1.append();
        return;   // skipped without counting
    }
    gco_block second = separation_block(array, filled);
    ProgressCapture t2;
    t2.start();
    const std::vector<int32_t> opens = separated_open_solids(second);
    run.multi = opens.size() > 1;
    run.split_points = run.multi ? 2 : 1;
    for (int32_t o : opens) separated_open_solid_tries(run, &second, o);

    if (run.nocheck_forced) run_options.nocheck = run.nocheck_saved;
    run.nocheck_forced = false;
    if (prepared.gco_data) free_gco_block(&prepared);
    free_gco_block(&second);

    if (error_counter != 0) {
        t2.append();
        t1.append();
        copy_face_geometry_coloured(run.errors, run.error_layer, first, s + 1);
    } else {
        if (t1.path) truncate_temp_progress(&t2.saved, t1.path);
        t2.append();
        t1.append();
        error_counter = saved_errors;
    }
}

// ---- Classification and the offset ----------------------------------------

void classify_separated_entries(const std::vector<int>& tags, std::vector<int>* bodies, std::vector<int>* wires) {
    for (int tag : tags) {
        int codes[KI_max_entity_codes > 20 ? KI_max_entity_codes : 20] = {0};
        int count = 0, ifail = 0;
        ENENTY(&tag, codes, &count, &ifail);
        if (ifail != 0 || count < 2) continue;
        if (codes[1] == KI_class_body) bodies->push_back(tag);
        else if (codes[1] == KI_class_assembly) wires->push_back(tag);
    }
    if (tags.empty()) return;
    char line[160] = "INFO : Entities Created";
    size_t used = std::char_traits<char>::length(line);
    if (!bodies->empty())
        used += std::snprintf(line + used, sizeof line - used, bodies->size() == 1 ? " : 1 Body" : " : %zu Bodies",
                              bodies->size());
    if (!wires->empty() && used < sizeof line)
        std::snprintf(line + used, sizeof line - used,
                      wires->size() == 1 ? " : 1 Wire Assembly" : " : %zu Wire Assemblies", wires->size());
    log_info("%s\n", line);
}

void offset_separated_body(const std::vector<int>& tags) {
    const char* value = std::getenv("KW_OFFSET_BODY");
    if (!value || tags.empty()) return;
    double v = std::strtod(value, nullptr);
    if (!(v >= 0.001 && v <= 10000)) v = 5;
    const int one = 1, zero = 0, twenty = 20;
    const double tolerance = 0.1;
    int state = 0, ifail = 0;
    OFFABY(&tags[0], &v, &one, &zero, &zero, &zero, &tolerance, &twenty, &state, &ifail);
    log_info("OFFABY returns ifail = %d, state = %d\n", ifail, state);
}

void dump_separation_errors(gco_block* errors, int32_t solid) {
    if (errors->num_ents > 0 && std::getenv("DEBUG_FIX_SOLID")) {
        const ps_gco_dump_writer writer = ps_gco_dump_writer_in_use();
        char name[64];
        std::snprintf(name, sizeof name, "/tmp/gco_errs%d.qel", solid);
        if (writer == nullptr) {
            log_debug("%s not written: no GCO file writer\n", name);
        } else {
            writer(name, 1, errors->gco_data, errors->num_ents);
            log_error("Error data created in %s\n", name);
        }
    }
    if (errors->gco_data) free_gco_block(errors);
}

}  // namespace

// ---- Driver ---------------------------------------------------------------

int brep_to_ps_by_face_separation(gco_block* block, int32_t solid, std::vector<int>* bodies, int* made,
                                  int* failed) {
    int made_local = 0, failed_local = 0;
    if (!made) made = &made_local;
    if (!failed) failed = &failed_local;
    const gco_brep* object = separated_solid_at(block, solid);
    if (!object || !bodies) {
        log_error("Error in separation of brep solid faces for Parasolid\n");
        return -1;
    }
    const bool grouped = solid_has_grouped_faces(block, solid) == 1;
    const int type = slot_entity_type(block->gco_data, solid);

    if (run_options.debug) {
        log_debug("INFO : Eval brep topology (before adjacent face merge)\n");
        check_brep_solid(block, solid);
    }
    merge_coplanar_faces(block, solid);
    if (run_options.debug) {
        log_debug("INFO : Eval brep topology (after adjacent face merge)\n");
        check_brep_solid(block, solid);
    }

    gco_data* array = nullptr;
    int32_t filled = 0;
    const int separated = separate_solid_faces(block, solid, &array, &filled);
    gco_block first = separation_block(array, filled);
    const std::vector<int32_t> opens = array ? separated_open_solids(first) : std::vector<int32_t>{};
    if (separated != 0) {
        if (opens.empty()) {
            log_error("Error in separation of brep solid faces for Parasolid\n");
            if (array) free_gco_block(&first);
            return -1;
        }
        log_error("Error detected in separation of brep solid faces\n");
        log_error("...continuing with successfully extracted faces\n");
    }
    const FaceMap map = build_separated_face_map(block, solid, first, opens);

    std::vector<int> tags;
    gco_block errors{nullptr, 0, 0, 0xFFFFFFFFu};
    int32_t error_layer = 1;
    const int failed_before = *failed;
    SeparationRun run;
    run.block = block;
    run.map = &map;
    run.tags = &tags;
    run.made = made;
    run.failed = failed;
    run.errors = &errors;
    run.error_layer = &error_layer;
    for (size_t p = 0; p < opens.size(); ++p) {
        run.position = p;
        run.patch = 0;
        separate_one_face(run, &first, opens[p]);
    }
    if (first.gco_data) free_gco_block(&first);

    std::vector<int> made_bodies, wires;
    classify_separated_entries(tags, &made_bodies, &wires);
    if (grouped) {
        log_info("PS write - Auto Skipping Sew - grouped faces\n");
    } else if (run_options.pssew != 0 && made_bodies.size() > 1 && !run_options.split_brep) {
        const int kind = type == GCO_OPEN_SOLID             ? PS_SEPARATED_OPEN_SOLID
                         : *failed == failed_before ? PS_SEPARATED_WHOLE_BREP
                                                            : PS_SEPARATED_PARTIAL_BREP;
        sew_separated_face_bodies(made_bodies, wires, &tags, kind);
    }
    offset_separated_body(tags);
    dump_separation_errors(&errors, solid);

    bodies->insert(bodies->end(), tags.begin(), tags.end());
    return tags.empty() ? -1 : 0;
}

int solid_has_grouped_faces(const gco_block* block, int32_t id) {
    if (!block || !block->gco_data || id < 0 || id >= block->num_ents) return 0;
    const gco_attribute_list* list = block->gco_data[id].attributes;
    if (!list || !list->attributes) return 0;
    for (int i = 0; i < list->num_attributes; ++i)
        if (list->attributes[i].key == kGroupedFacesKey) return 1;
    return 0;
}

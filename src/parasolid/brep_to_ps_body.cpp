// A GCO B-rep solid as one kernel solid body (see brep_to_ps_body.h).
//
// The solid is copied into a block of its own, which the preparation stages
// change freely; its topology is made in one kernel call, then every face,
// edge and vertex gets its geometry. In nocheck mode the kernel's checks of
// attached geometry are relaxed for the attachment (interface parameters 12
// and 10) and put back before the routine returns, whichever way it returns.
// The kernel work runs inside a recovery point (run_kernel_work), so that a
// signal in it fails this solid and the clean-up still runs.
#include "parasolid/brep_to_ps_body.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/program_code.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "facet/degenerate_surfaces.h"
#include "repair/partial_degeneracy.h"
#include "gco/attribute_list.h"
#include "blockops/solid_blocks.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "transform/surface_transforms.h"
#include "geometry/brep_link_check.h"
#include "geometry/face_domain_box.h"
#include "geometry/face_domains.h"
#include "geometry/face_topology.h"
#include "geometry/psurface_trim.h"
#include "geometry/solid_face_deletion.h"
#include "geometry/surface_param_range.h"
#include "geometry/topology_lists.h"
#include "parasolid/body_builder_output.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_body_geometry.h"
#include "parasolid/ps_curves.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_signals.h"
#include "parasolid/ps_surfaces.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk_classic.h"
#include "repair/brep_preparation.h"
#include "repair/solid_tolerances.h"
#include "repair/solid_validation.h"

namespace {

// The XT timing file's line of one solid: the solid id, then the whole
// seconds of each stage since the one before, then the overall seconds.
class TimingLine {
public:
    TimingLine() : file_(ps_output_state().timing_file), start_(now()), last_(start_) {}

    void first(int32_t solid_id) {
        last_ = now();
        if (file_ != nullptr) std::fprintf(file_, "%d,%ld", solid_id, last_ - start_);
    }
    void stage() {
        const long t = now();
        if (file_ != nullptr) std::fprintf(file_, ",%ld", t - last_);
        last_ = t;
    }
    void finish() {
        if (file_ != nullptr) {
            std::fprintf(file_, ",%ld\n", now() - start_);
            std::fflush(file_);
        }
    }

private:
    static long now() {
        using namespace std::chrono;
        return static_cast<long>(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count());
    }
    FILE* file_;
    long start_;
    long last_;
};

// The blocks the build works on: the copy of the solid and the block the
// preparation may make; both are freed at the end.
struct WorkBlocks {
    gco_block copy{nullptr, 0, 0, 0};
    gco_block prepared{nullptr, 0, 0, 0};
    ~WorkBlocks() {
        if (prepared.gco_data != nullptr) free_gco_block(&prepared);
        if (copy.gco_data != nullptr) free_gco_block(&copy);
    }
};

// The three result lists of a body check with faults; release() deletes
// them and the real lists the position list holds.
struct CheckLists {
    int faults = 0;
    int tokens = 0;
    int entities = 0;
    int positions = 0;

    void release() {
        if (release_body_check_lists(faults, tokens, entities, positions) != 0)
            log_error("Error in clean up for solid topology\n");
        *this = CheckLists{};
    }
};

bool in_block(const gco_block* block, int32_t id) { return id >= 0 && id < block->num_ents; }

// The type of a live entity with its object at id, else 0.
int entity_type(const gco_block* block, int32_t id) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    return slot && slot->entity ? slot->header->entity_type : 0;
}

int32_t he_id_of(const gco_block* block, int32_t id) { return in_block(block, id) ? block->gco_data[id].he_id : -1; }

bool tolerant_modelling() { return run_options.pstolmodel >= 1 && run_options.pstolmodel <= 99; }

// The face ids of the solid, shell after shell; false when its shell data
// cannot be read.
bool solid_faces(const gco_block* block, int32_t solid, std::vector<int32_t>* faces) {
    faces->clear();
    const auto* brep = static_cast<const gco_brep*>(block->gco_data[solid].entity);
    if (brep == nullptr || brep->nshells <= 0) return true;
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    if (total < 0 || (total > 0 && brep->faceid == nullptr)) return false;
    faces->assign(brep->faceid, brep->faceid + total);
    return true;
}

bool face_has_edge(const gco_face* face) {
    const int64_t uses = face_entry_count(face);
    for (int64_t k = 0; k < uses; ++k)
        if (face->edgeptr[k] > 0) return true;
    return false;
}

// One solid's build.
class SolidBuild {
public:
    SolidBuild(gco_block* caller, int32_t solid_id, int* body_tag)
        : caller_(caller), caller_solid_(solid_id), body_tag_(body_tag) {}

    int run();

private:
    int prepare();
    int build_body();
    void fix_partial_degeneracies();
    int tolerant_model_first();
    void remove_faces_without_edges();
    int kernel_work();
    int attach_faces();
    int attach_edges();
    int attach_vertices();
    int check_body();
    PsGeometryAttach attach_setup() const {
        PsGeometryAttach how;
        how.block = block_;
        how.solid_label = caller_solid_;
        how.row = row_;
        how.refit_psurfaces = true;
        return how;
    }

    gco_block* caller_;
    int32_t caller_solid_;
    int* body_tag_;
    WorkBlocks work_;
    gco_block* block_ = nullptr;
    int32_t solid_ = 0;
    int row_ = -1;
    double vertex_tolerance_ = 1e-8;
    TimingLine timing_;
    PsNocheckParameters nocheck_;
    ps_topology topology_;
    CheckLists check_;
    int roll_mark_ifail_ = 0;
};

int SolidBuild::run() {
    if (ps_attribute_defs().colour == 0 || ps_attribute_defs().id == 0) define_ps_attributes();
    if (caller_ == nullptr || body_tag_ == nullptr || entity_type(caller_, caller_solid_) != GCO_BREP) {
        log_error("Error - entity %d is not a B-rep solid\n", caller_solid_);
        return -1;
    }
    if (run_options.debug) {
        log_debug("INFO : Eval brep topology (sol %d)\n", caller_solid_);
        check_brep_solid(caller_, caller_solid_);
    }
    if (ps_output_state().xt_output) row_ = find_he_id_table_row(caller_->gco_data[caller_solid_].he_id);

    // The stages below change the solid; they work on a copy. A solid that
    // cannot be copied names entities outside its block or of types no solid
    // holds, which no later stage could read safely: it goes to the caller's
    // fallback.
    const int copied = copy_brep_block(caller_->gco_data, caller_->num_ents, caller_solid_, &work_.copy);
    timing_.first(caller_solid_);
    if (copied != 0) {
        log_info("Failed to copy brep to block\n");
        timing_.finish();
        return -1;
    }
    block_ = &work_.copy;
    solid_ = 0;

    int result = prepare();
    if (result > 0) result = build_body();
    timing_.finish();
    return result;
}

// Steps before the kernel. 1 to go on; otherwise the status to return.
int SolidBuild::prepare() {
    const double unit = run_unit_scale();
    if (run_options.heal) {
        const double tolerance = run_options.heal_tol > 0 ? run_options.heal_tol : 0.001 / unit;
        vertex_tolerance_ = 2.5e-10 * ps_kernel_scale();
        if (fix_solid(block_, solid_, tolerance, vertex_tolerance_) != 0)
            log_error("Unsuccessful result for healing process\n");
    }
    if (trim_bow_tie_degenerate_surfaces(block_, solid_) != 0) error_counter = 1;
    int32_t count = block_->num_ents;
    if (process_degenerate_surface(block_->gco_data, solid_, &count, 0.05 / unit) != 0)
        log_error("Error in processing of degenerate surface vertices\n");

    std::vector<int32_t> faces;
    if (!solid_faces(block_, solid_, &faces)) {
        log_error("Error - the shells of solid %d cannot be read\n", caller_solid_);
        return -1;
    }
    if (faces.empty()) return 0;

    for (size_t k = 0; k < faces.size(); ++k) {
        const auto* face = live_block_object<gco_face>(block_, faces[k], GCO_FACE);
        if (face == nullptr || !ps_attachable_surface_type(entity_type(block_, face->surfid))) continue;
        int32_t closed_u = 0, closed_v = 0;
        double box[4] = {0, 0, 0, 0};
        if (check_surface_closed(block_->gco_data, face->surfid, &closed_u, &closed_v, box) != 0) continue;
        const bool first_curve = face->curvelist != nullptr && face_entry_count(face) > 0 && face->curvelist[0] != nullptr;
        if (closed_u + closed_v < 1 || first_curve) continue;
        if (generate_face_edge_data(block_->gco_data, faces[k]) != 0) {
            log_debug("INFO : failure to make_face_curvelist (sol=%d, face=%d)\n", caller_solid_, static_cast<int>(k));
            generate_simple_face_edges(block_->gco_data, faces[k]);
        }
    }
    if (run_options.validate_solid) validate_solid(block_, solid_);
    if (run_options.fix_pdegen) fix_partial_degeneracies();
    if (fix_solid_vertices(block_, solid_) != 0) log_error("Error in initial vertex fixing \n");

    if (!run_options.no_brep_prep) {
        int32_t new_flag = 0;
        if (prepare_brep(block_, solid_, &new_flag, &work_.prepared) != 0) {
            log_error("Error in preparation of brep solid id %d for Parasolid\n", caller_solid_);
            return -1;
        }
        if (new_flag == 1) {
            if (entity_type(&work_.prepared, 0) != GCO_BREP) {
                log_error("Error in preparation of brep solid id %d for Parasolid\n", caller_solid_);
                return -1;
            }
            block_ = &work_.prepared;
            solid_ = 0;
        }
    }
    timing_.stage();

    if (tolerant_modelling()) {
        const int result = tolerant_model_first();
        if (result <= 0) return result;
    }
    timing_.stage();
    remove_faces_without_edges();
    return 1;
}

// Faces on psurfaces split at partially degenerate edges; faces a split adds
// are not visited.
void SolidBuild::fix_partial_degeneracies() {
    const auto* brep = static_cast<const gco_brep*>(block_->gco_data[solid_].entity);
    if (brep == nullptr || brep->nshells <= 0 || brep->nfaces == nullptr) return;
    const std::vector<int32_t> counts(brep->nfaces, brep->nfaces + brep->nshells);
    const int32_t before = block_->num_ents;
    const double unit = run_unit_scale();
    for (size_t s = 0; s < counts.size(); ++s) {
        for (int32_t f = 0; f < counts[s]; ++f) {
            // The solid may have been rewritten by a split: read it again.
            brep = static_cast<const gco_brep*>(block_->gco_data[solid_].entity);
            if (brep == nullptr || static_cast<size_t>(brep->nshells) != counts.size() || brep->nfaces == nullptr ||
                brep->faceid == nullptr)
                return;
            int64_t position = f;
            for (size_t t = 0; t < s; ++t) position += brep->nfaces[t];
            if (f >= brep->nfaces[s] || brep_face_total(brep->nshells, brep->nfaces) <= position) break;
            const auto* face = live_block_object<gco_face>(block_, brep->faceid[position], GCO_FACE);
            if (face == nullptr || entity_type(block_, face->surfid) != GCO_PSURFACE) continue;
            if (split_degenerate_face(block_, brep->faceid[position], 1e-5 / unit) != 0)
                log_error("Error in processing of partially degenerate surface\n");
        }
    }
    if (block_->num_ents > before)
        log_info("Partial Degen Fix has increased num_ents from %d to %d\n", before, block_->num_ents);
}

// The first stage of tolerant modelling. 1 to go on; otherwise the status to
// return.
int SolidBuild::tolerant_model_first() {
    if (fix_solid_vertices(block_, solid_) != 0) log_error("Error in vertex fixing \n");
    if (run_options.ps_fix_small) {
        const double t = 0.0025 / run_unit_scale();
        if (check_viewer_tols(block_, solid_, t, t, t) != 0) {
            log_error("Error in analysis for solid\n");
        } else {
            if (fix_solid_analysis(block_, t, solid_) != 0) log_error("Error in fix analysis for solid\n");
            delete_solid_tolerance_attributes(block_, solid_);
        }
    }
    if (run_options.isolate_face <= 0) {
        if (set_edge_vertex_tolerances(block_, solid_, &vertex_tolerance_) != 0)
            log_error("Error in edge and vertex tolerance calcs for tolerant modelling\n");
        if (run_options.vertex_check && check_vertex_edge_curve_tolerances(block_, solid_) != 0)
            log_error("Error in checks for vertex edge curve tolerance\n");
        if (delete_short_edges(block_, solid_, run_options.pstolmodel) == -1) {
            // Nothing of the solid is left to build; the caller's fallback
            // decides what becomes of it.
            log_info("Edge Length checks have removed tiny body\n");
            return -1;
        }
    }
    return 1;
}

// Closed-face surfaces prepared; faces none of whose loops holds an edge go.
void SolidBuild::remove_faces_without_edges() {
    for (int32_t shell = 0;; ++shell) {
        const auto* brep = static_cast<const gco_brep*>(block_->gco_data[solid_].entity);
        if (brep == nullptr || shell >= brep->nshells || brep->nfaces == nullptr) return;
        for (int32_t f = 0;;) {
            brep = static_cast<const gco_brep*>(block_->gco_data[solid_].entity);
            if (brep == nullptr || brep->nfaces == nullptr || brep->faceid == nullptr || shell >= brep->nshells)
                return;
            if (f >= brep->nfaces[shell]) break;
            int64_t position = f;
            for (int32_t t = 0; t < shell; ++t) position += brep->nfaces[t];
            if (position >= brep_face_total(brep->nshells, brep->nfaces)) return;
            const int32_t face_id = brep->faceid[position];
            prepare_closed_face_surface(block_, face_id);
            const auto* face = live_block_object<gco_face>(block_, face_id, GCO_FACE);
            if (face != nullptr && !face_has_edge(face) &&
                delete_solid_face(block_->gco_data, block_->num_ents, face_id) == 0)
                continue;   // the next face has moved into this position
            ++f;
        }
    }
}

// The kernel work inside a recovery point, then what must follow it
// whichever way it ended.
int SolidBuild::build_body() {
    const int result = run_kernel_work(caller_solid_, [this] { return kernel_work(); });
    nocheck_.restore();
    check_.release();
    return result;
}

int SolidBuild::kernel_work() {
    if (create_ps_topology(block_, solid_, &topology_) != 0) return -1;
    const ps_topology& t = topology_;
    const size_t entities = 1 + static_cast<size_t>(t.shells + t.faces + t.loops + t.edges + t.vertices);
    if (t.tags.size() != entities || t.edge_ids.size() != static_cast<size_t>(t.edges) ||
        t.vertex_ids.size() != static_cast<size_t>(t.vertices)) {
        log_error("Error in topology of solid %d: %zu tags for %zu entities\n", caller_solid_, t.tags.size(),
                  entities);
        return -1;
    }
    if (run_options.nocheck) nocheck_.apply();
    timing_.stage();

    if (attach_faces() != 0) return -1;
    timing_.stage();
    if (attach_edges() != 0) return -1;
    timing_.stage();
    if (attach_vertices() != 0) return -1;
    nocheck_.restore();
    timing_.stage();

    int* tags = topology_.tags.data();
    if (tolerant_modelling()) {
        int mark = 0;
        roll_mark_ifail_ = 0;
        ROLSMK(&mark, &roll_mark_ifail_);
        for (int k = 0; k < t.edges; ++k)
            set_edge_kernel_tolerance(block_, t.edge_ids[k], &tags[t.first_edge() + k], run_options.pstolmodel);
        for (int k = 0; k < t.vertices; ++k)
            set_vertex_kernel_tolerance(block_, t.vertex_ids[k], &tags[t.first_vertex() + k]);
    }
    if (run_options.gco_tag_map) {
        const int32_t info = run_options.info;
        run_options.info = 1;
        for (int k = 0; k < t.edges; ++k)
            log_info("GCO_TAG_MAP : [Edge  ] GCO Id [%d] HeId [%d] PS Tag [%d]\n", t.edge_ids[k],
                     he_id_of(block_, t.edge_ids[k]), tags[t.first_edge() + k]);
        for (int k = 0; k < t.vertices; ++k)
            log_info("GCO_TAG_MAP : [Vert  ] GCO Id [%d] HeId [%d] PS Tag [%d]\n", t.vertex_ids[k],
                     he_id_of(block_, t.vertex_ids[k]), tags[t.first_vertex() + k]);
        run_options.info = info;
    }
    timing_.stage();

    int body = t.body_tag();
    *body_tag_ = body;
    if (run_options.repair_bodies) {
        repair_kernel_edges(t.edges, &tags[t.first_edge()]);
        repair_kernel_faces(t.faces, &tags[t.first_face()]);
        repair_kernel_shells(body);
    }
    timing_.stage();

    if (!run_options.nocheck && check_body() != 0) return -1;

    if (run_options.pssimp) simplify_ps_body(body);
    timing_.stage();

    log_gco_tag_map(caller_solid_, caller_->gco_data[caller_solid_].he_id, body, ps_ifail(), "solid body");

    if (run_options.mprops) report_ps_mass_properties(body);
    return attach_ps_attributes(block_->gco_data, solid_, body, row_);
}

// Faces in tag order.
int SolidBuild::attach_faces() {
    std::vector<int32_t> faces;
    if (!solid_faces(block_, solid_, &faces) || faces.size() != static_cast<size_t>(topology_.faces)) {
        log_error("Error in creation of surfaces for solid %d: %zu faces for %d kernel faces\n", caller_solid_,
                  faces.size(), topology_.faces);
        return -1;
    }
    const PsGeometryAttach how = attach_setup();
    for (size_t k = 0; k < faces.size(); ++k)
        if (attach_ps_face_geometry(how, faces[k], topology_.tags[topology_.first_face() + k]) != 0) return -1;
    return 0;
}

// Edges in tag order, each on its curve running along it.
int SolidBuild::attach_edges() {
    const int first = topology_.first_edge();
    const PsGeometryAttach how = attach_setup();
    for (int k = 0; k < topology_.edges; ++k)
        if (attach_ps_edge_geometry(how, topology_.edge_ids[k], topology_.tags[first + k]) != 0) return -1;
    return 0;
}

// Vertices in tag order.
int SolidBuild::attach_vertices() {
    const int first = topology_.first_vertex();
    const PsGeometryAttach how = attach_setup();
    for (int k = 0; k < topology_.vertices; ++k)
        if (attach_ps_vertex_geometry(how, topology_.vertex_ids[k], topology_.tags[first + k]) != 0) return -1;
    return 0;
}

// Check mode: the body checked, faults given to further rounds of tolerant
// modelling and then to the analysis, which decides whether the body is
// kept. 0 to go on, -1 to stop.
int SolidBuild::check_body() {
    int body = topology_.body_tag();
    const ps_topology& t = topology_;
    auto check = [&]() {
        check_.release();
        const int no_options = 0;
        int ifail = 0;
        CHCKEN(&body, &no_options, nullptr, &check_.faults, &check_.tokens, &check_.entities, &check_.positions,
               &ifail);
        if (ifail != 0) {
            check_ = CheckLists{};
            log_error("Error %d in checking body tag %d of solid %d\n", ifail, body, caller_solid_);
        }
        return ifail;
    };
    if (check() != 0) return -1;
    if (check_.faults == 0) return 0;
    if (tolerant_modelling()) {
        if (roll_mark_ifail_ != 0) {
            log_error("Error %d in roll mark setting for tolerant modelling\n", roll_mark_ifail_);
        } else {
            for (int k = 0; k < 3; ++k) {
                const int factor = (k + 2) * run_options.pstolmodel;
                if (retry_tolerant_model(check_.tokens, check_.entities, check_.faults, factor, block_, t.edges,
                                         t.vertices, t.first_edge(), t.first_vertex(), t.edge_ids.data(),
                                         t.vertex_ids.data(), topology_.tags.data()) != 0)
                    break;
                if (check() != 0) return -1;
                if (check_.faults == 0) break;
            }
        }
    }
    if (check_.faults == 0) return 0;
    const int analysis =
        analyse_body_check_faults(body, check_.tokens, check_.entities, check_.positions, check_.faults, block_, solid_,
                                  topology_.tags.data(), t.first_face(), t.faces, t.first_edge(), t.edges,
                                  t.edge_ids.data());
    if (analysis != 10) {
        log_error("CHCKEN gives %d errors - MENDEN returns %d\n", check_.faults, analysis);
        log_error("Solid mend unsuccessful\n");
        return -1;
    }
    return 0;
}

}  // namespace

int brep_to_ps_body(gco_block* block, int32_t solid_id, int* body_tag) {
    SolidBuild build(block, solid_id, body_tag);
    return build.run();
}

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
#include "gco/blockops/solid_blocks.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/geometry_dumps.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "gco/transform/surface_transforms.h"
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

// Kernel interface parameters 12 and 10 as nocheck mode switches them: read,
// set to 1 and 0, and put back by restore(), once.
class NocheckParameters {
public:
    void apply() {
        int i12 = 0, i10 = 0;
        double second = 0;
        OUINTP(&kRelax, &relax_, &second, &i12);
        OUINTP(&kCheck, &check_, &second, &i10);
        if (i12 != 0 || i10 != 0) return;
        const int one = 1, zero = 0;
        const double none = 0;
        SEINTP(&kRelax, &one, &none, &i12);
        SEINTP(&kCheck, &zero, &none, &i10);
        switched_ = true;
        if (i12 + i10 != 0) log_error("Errors in applying nocheck requirements for ATTGEO %d %d\n", i12, i10);
    }
    void restore() {
        if (!switched_) return;
        switched_ = false;
        int i12 = 0, i10 = 0;
        const double none = 0;
        SEINTP(&kRelax, &relax_, &none, &i12);
        SEINTP(&kCheck, &check_, &none, &i10);
        if (i12 + i10 != 0) log_error("Errors in resetting nocheck requirements for ATTGEO %d %d\n", i12, i10);
    }

private:
    static constexpr int kRelax = 12;
    static constexpr int kCheck = 10;
    int relax_ = 0;
    int check_ = 1;
    bool switched_ = false;
};

bool in_block(const gco_block* block, int32_t id) { return id >= 0 && id < block->num_ents; }

// The type of a live entity with its object at id, else 0.
int entity_type(const gco_block* block, int32_t id) {
    const gco_data* slot = live_slot(block->gco_data, block->num_ents, id);
    return slot && slot->entity ? slot->header->entity_type : 0;
}

int32_t he_id_of(const gco_block* block, int32_t id) { return in_block(block, id) ? block->gco_data[id].he_id : -1; }

bool is_surface_type(int type) {
    return type == GCO_PSURFACE || type == GCO_TCYLINDER || type == GCO_SREVOLUTION || type == GCO_RSURFACE ||
           type == GCO_PLANE || (type >= GCO_CYLINDER && type <= GCO_TORUS);
}

bool is_quadric(int type) { return type >= GCO_CYLINDER && type <= GCO_TORUS; }

bool tolerant_modelling() { return run_options.pstolmodel >= 1 && run_options.pstolmodel <= 99; }

bool diagnostics() { return run_options.tolm_diags || run_options.report_issues || run_options.validate_XT; }

const char* source_label() { return std::strlen(entity_id_label) >= 20 ? "" : entity_id_label; }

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

// Attaches geometry to a face or edge; when the kernel refuses it, fixes the
// geometry (the tag may change) and attaches it again. The last ifail.
int attach_with_fix(int entity, int* geometry, int sense, int (*fix)(int*)) {
    int& ifail = ps_ifail();
    ifail = 0;
    ATTGEO(&entity, geometry, &sense, &ifail);
    if (ifail != 0 && fix(geometry) == 0) {
        ifail = 0;
        ATTGEO(&entity, geometry, &sense, &ifail);
    }
    return ifail;
}

constexpr int kPdegenKey = 200108;   // "PDEGEN": partial-degeneracy code of a surface

// Whether the surface carries the mark of a band collapsed over its whole
// length (PDEGEN 5).
bool collapsed_band_marked(gco_data* slots, int32_t surf) {
    return find_int_attribute_row(slots, surf, kPdegenKey, 5) >= 0;
}

// A psurface collapsed across a whole band holds there a span whose points
// all lie on one line, where the surface is not G1: no kernel takes it. When
// the face's (u, v) box keeps clear of the surface's ends, a copy trimmed to
// the box (the parameters of the edges' (u, v) curves stay as they are) is
// made in its place; null when the surface is not such a one or no trim
// applies.
gco_psurface* trimmed_to_face(gco_data* slots, const gco_face* face) {
    const int32_t surf = face->surfid;
    if (slot_entity_type(slots, surf) != GCO_PSURFACE || !collapsed_band_marked(slots, surf)) return nullptr;
    int32_t closed_u = 0, closed_v = 0;
    double range[4] = {0, 0, 0, 0}, box[4] = {0, 0, 0, 0};
    if (check_surface_closed(slots, surf, &closed_u, &closed_v, range) != 0 || face_domain_uv_box(face, 0, box) != 0)
        return nullptr;
    const bool in_u = box[0] > range[0] && box[2] <= range[2] ? true : box[0] >= range[0] && box[2] < range[2];
    const bool in_v = box[1] > range[1] && box[3] <= range[3] ? true : box[1] >= range[1] && box[3] < range[3];
    if (!in_u && !in_v) return nullptr;
    auto* source = static_cast<gco_psurface*>(slots[surf].entity);
    gco_psurface* copy = copy_psurface(&source);
    if (copy == nullptr) return nullptr;
    bool trimmed = false;
    if (in_u && trim_psurface_in_u(copy, box[0], box[2]) == 0) trimmed = true;
    if (in_v && trim_psurface_in_v(copy, box[1], box[3]) == 0) trimmed = true;
    if (!trimmed) free_psurface(&copy);
    return copy;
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
    int attach_face(int32_t face_id, int face_tag);
    int refit_psurface(const gco_face* face, int face_tag, int ifail);
    int make_and_attach(const gco_face* face, int face_tag);
    int attach_problem(int ifail, const char* what, const char* what_title, int32_t id,
                       void (*dump)(const gco_data*, int));
    int attach_edges();
    int attach_vertices();
    int check_body();

    gco_block* caller_;
    int32_t caller_solid_;
    int* body_tag_;
    WorkBlocks work_;
    gco_block* block_ = nullptr;
    int32_t solid_ = 0;
    int row_ = -1;
    double vertex_tolerance_ = 1e-8;
    TimingLine timing_;
    NocheckParameters nocheck_;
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
        if (face == nullptr || !is_surface_type(entity_type(block_, face->surfid))) continue;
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

    if (run_options.pssimp) {
        const int option = KI_simplify_geometry;
        int count = 0;
        ps_ifail() = 0;
        SIMPEN(&body, &option, &count, &ps_ifail());
        if (ps_ifail() != 0)
            log_error("Error %d trying to Simplify Body Tag %d\n", ps_ifail(), body);
        else if (count > 0)
            log_info("%d Geometry Items Simplified in Body tag %d\n", count, body);
    }
    timing_.stage();

    log_gco_tag_map(caller_solid_, caller_->gco_data[caller_solid_].he_id, body, ps_ifail(), "solid body");

    if (run_options.mprops) {
        const int one = 1, token = KI_mass_centre;
        const double accuracy = 0.95;
        int lists[5] = {0, 0, 0, 0, 0};
        int ifail = 0;
        MASSPR(&body, &one, &token, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &ifail);
        if (ifail == 0) {
            double area = 0, volume = 0;
            const int start = 1, count = 1;
            int read = 0;
            GTRLLI(&lists[0], &start, &count, &area, &read);
            if (read == 0) GTRLLI(&lists[1], &start, &count, &volume, &read);
            if (read == 0 && area < 1e-4 && volume < 1e-6)
                log_info("Body mass properties surface area %.10f mm**2 volume %.10f mm**3\n", area * 1e6,
                         volume * 1e9);
            else if (read == 0)
                log_info("Body mass properties surface area %.10f m**2 volume %.10f m**3\n", area, volume);
            for (int& list : lists)
                if (list != 0) DELENT(&list, &read);
        }
    }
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
    for (size_t k = 0; k < faces.size(); ++k)
        if (attach_face(faces[k], topology_.tags[topology_.first_face() + k]) != 0) return -1;
    return 0;
}

int SolidBuild::attach_face(int32_t face_id, int face_tag) {
    const auto* face = live_block_object<gco_face>(block_, face_id, GCO_FACE);
    const int32_t surf = face != nullptr ? face->surfid : -1;
    if (face == nullptr || !is_surface_type(entity_type(block_, surf))) {
        log_error("Error in creation of surface id %d for solid %d\n", surf, caller_solid_);
        return -1;
    }
    int ifail = make_and_attach(face, face_tag);
    if (ifail == KI_invalid_geometry && entity_type(block_, surf) == GCO_PSURFACE)
        ifail = refit_psurface(face, face_tag, ifail);
    if (ifail < 0) return -1;
    if (ifail != 0) return attach_problem(ifail, "surface", "Surface", surf, print_gco_surface);
    attach_ps_attributes(block_->gco_data, face_id, face_tag, row_);
    return 0;
}

// The kernel surface of the face's surface attached to the face, with a
// roll mark before the attachment. The attachment's ifail (after the fix of
// the kernel surface when the first attempt failed), or -1 when the surface
// could not be made (logged).
int SolidBuild::make_and_attach(const gco_face* face, int face_tag) {
    const int32_t surf = face->surfid;
    gco_data* slot = &block_->gco_data[surf];
    const int type = slot_entity_type(block_->gco_data, surf);
    // A quadric's own normal points into its axis, and a surface of
    // revolution's runs along generator x angle, where the kernel's runs
    // along angle x generator: on both the face runs along the kernel
    // surface when its dirn is not positive. A surface of revolution is
    // never turned either: reversing it runs its generator and its axis the
    // other way over the same angles, which sweeps the opposite part of the
    // revolution. Any other surface is turned to the face's side while its
    // kernel surface is made; one that cannot be turned is attached against
    // the face instead.
    gco_psurface* trimmed = trimmed_to_face(block_->gco_data, face);
    void* kept = slot->entity;
    if (trimmed != nullptr) slot->entity = trimmed;
    int sense = 1;
    bool reversed = false;
    if (is_quadric(type) || type == GCO_SREVOLUTION)
        sense = face->dirn <= 0 ? 1 : 0;
    else if (face->dirn < 0) {
        reversed = reverse_surface(slot) == 0;
        if (!reversed) sense = 0;
    }
    const char* name = " ";
    int surface_tag = 0;
    const int made = create_ps_surface(slot, &name, &surface_tag);
    if (reversed) reverse_surface(slot);
    if (trimmed != nullptr) {
        slot->entity = kept;
        free_psurface(&trimmed);
    }
    if (made != 0) {
        log_error("Error in creation of surface id %d for solid %d\n", surf, caller_solid_);
        return -1;
    }
    if (diagnostics()) log_gco_tag_map(surf, slot->he_id, surface_tag, 0, name);

    int mark = 0, mark_ifail = 0;
    ROLSMK(&mark, &mark_ifail);
    return attach_with_fix(face_tag, &surface_tag, sense, fix_kernel_surface);
}

// A psurface the kernel refused (999): attached as its fitted plane when its
// control points lie on one, else, on a closed surface, trimmed to the face's
// outer loop and attached again. The new ifail, or -1 when a surface could
// not be made (logged).
int SolidBuild::refit_psurface(const gco_face* face, int face_tag, int ifail) {
    const int32_t surf = face->surfid;
    gco_data* slot = &block_->gco_data[surf];
    auto* psurface = static_cast<gco_psurface*>(slot->entity);
    const double unit = run_unit_scale();
    int roll = 0;

    gco_plane* plane = nullptr;
    if (fit_plane_to_psurface(psurface, &plane, 0.0025 / unit) == 0 && plane != nullptr) {
        ROLBLM(&roll);
        // The slot holds the plane while its kernel surface is made; the
        // solid keeps its psurface.
        slot->entity = plane;
        slot->header->entity_type = GCO_PLANE;
        const int result = make_and_attach(face, face_tag);
        slot->entity = psurface;
        slot->header->entity_type = GCO_PSURFACE;
        void* object = plane;
        free_plain_object(&object);
        return result;
    }
    int32_t closed_u = 0, closed_v = 0;
    double range[4] = {0, 0, 0, 0}, fbox[4] = {0, 0, 0, 0};
    if (check_surface_closed(block_->gco_data, surf, &closed_u, &closed_v, range) != 0 || closed_u + closed_v <= 0 ||
        face_domain_uv_box(face, 0, fbox) != 0)
        return ifail;
    ROLBLM(&roll);
    if (closed_u && fbox[0] >= range[0] && fbox[2] <= range[2] && fbox[2] - fbox[0] < range[2] - range[0])
        trim_psurface_in_u(psurface, fbox[0], fbox[2]);
    if (closed_v && fbox[1] >= range[1] && fbox[3] <= range[3] && fbox[3] - fbox[1] < range[3] - range[1])
        trim_psurface_in_v(psurface, fbox[1], fbox[3]);
    const int result = make_and_attach(face, face_tag);
    if (result == 0)
        log_info("INFO : Attachment ok after fix close\n");
    else
        print_face(face);
    return result;
}

// Why a surface or curve could not be attached; geometry that the kernel's
// checks refused is dumped. -1.
int SolidBuild::attach_problem(int ifail, const char* what, const char* what_title, int32_t id,
                               void (*dump)(const gco_data*, int)) {
    log_info("INFO : A problem (%d) occurred attaching %s %d %s %d to solid %d topology\n", ifail, what, id,
             source_label(), he_id_of(block_, id), caller_solid_);
    if (ifail == KI_invalid_geometry) {
        log_info("INFO : ... The %s Geometry does not pass Parasolid's checks\n", what_title);
        log_info("INFO : ... The body will be created by sewing\n");
        dump(block_->gco_data, id);
    }
    return -1;
}

// Edges in tag order, each on its curve running along it.
int SolidBuild::attach_edges() {
    const int first = topology_.first_edge();
    for (int k = 0; k < topology_.edges; ++k) {
        const int32_t edge_id = topology_.edge_ids[k];
        int edge_tag = topology_.tags[first + k];
        const auto* edge = live_block_object<gco_edge>(block_, edge_id, GCO_EDGE);
        const int32_t curve = edge != nullptr ? edge->curvid : -1;
        const char* name = " ";
        int curve_tag = 0;
        const int sense = 1;
        if (edge == nullptr || curve <= 0 || entity_type(block_, curve) == 0 ||
            create_ps_edge_curve(&block_->gco_data[curve], sense, &name, &curve_tag) != 0) {
            log_error("Error in creation of curve id %d for solid %d\n", curve, caller_solid_);
            return -1;
        }
        if (diagnostics()) log_gco_tag_map(curve, block_->gco_data[curve].he_id, curve_tag, 0, name);
        const int ifail = attach_with_fix(edge_tag, &curve_tag, sense, fix_kernel_curve);
        if (diagnostics()) log_info("TOL_MOD : Curve tag %d attached to PS EDGE tag %d \n", curve_tag, edge_tag);
        if (ifail != 0) return attach_problem(ifail, "curve", "Curve", curve, print_gco_curve);
        attach_ps_attributes(block_->gco_data, edge_id, edge_tag, row_);
    }
    return 0;
}

// Vertices in tag order.
int SolidBuild::attach_vertices() {
    const int first = topology_.first_vertex();
    for (int k = 0; k < topology_.vertices; ++k) {
        const int32_t vertex_id = topology_.vertex_ids[k];
        int vertex_tag = topology_.tags[first + k];
        const auto* vertex = live_block_object<gco_vertex>(block_, vertex_id, GCO_VERTEX);
        int point_tag = 0;
        if (vertex == nullptr || create_ps_vertex_point(vertex, &point_tag) != 0) {
            log_error("Error in creation of vertex point id %d for solid %d\n", vertex_id, caller_solid_);
            return -1;
        }
        if (diagnostics()) log_gco_tag_map(vertex_id, block_->gco_data[vertex_id].he_id, point_tag, 0, "vertex point");
        const int sense = 1;
        int& ifail = ps_ifail();
        ifail = 0;
        ATTGEO(&vertex_tag, &point_tag, &sense, &ifail);
        if (diagnostics()) log_info("TOL_MOD : Point tag %d attached to PS VERTEX tag %d \n", point_tag, vertex_tag);
        if (ifail != 0) {
            log_error("Error %d in attachment of vertex to solid topology\n", ifail);
            return -1;
        }
        attach_ps_attributes(block_->gco_data, vertex_id, vertex_tag, row_);
    }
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

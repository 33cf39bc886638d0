// libFuzzer target over the CATIA V4 model reader: every input is taken as a
// model file, classified, opened, walked entity by entity with each entity's
// information and data extraction (xmat), walked by workspaces and sets, and
// counted, its drawing elements converted, and then read whole into a
// gco_block (the reading driver with the element readers, attached texts,
// composite curves, axis systems, sets, project attributes, faces, volumes,
// exact solids, skins and colours), then closed. Annotations met by the walk
// are read through their text and line readers. Facetted solids met by the
// walk are also read by their element reader, and faces by the face reader
// and as loose faces. The input's option bytes (fuzz_options.h) choose the
// read's options: sets, project attributes, the continuity mode, facet
// colours, hidden entities, dittos kept or exploded, the pipe grouping, the
// colour mode, the entity kinds selected, whether the first B-rep solids
// of the whole read are then facetted, face by face, as the tessellated
// output does (the whole translation's own target facets them as the
// program does), and whether the first B-rep solids are built as kernel
// bodies, as the default B-rep output does (healed first by the solid fix
// when a further bit asks, as the heal option does; a solid that does not
// become one body, and the first open solids of at most 32 faces, then
// face by face as sewn sheet bodies) (and, by a further bit, whether
// the tolerance analysis measures the gaps of the first B-rep and open
// solids, as the small-feature fix does before the kernel), with the first faces of the
// first solids as sheet bodies one by one and the first standalone surfaces
// as sheets, and the first primitive solids as bodies by the route of their
// kind, in a fresh kernel session whose
// time budget stops any one kernel operation that runs long. CSG solids are
// read with the CSG mask and, unless the option bytes say otherwise, with
// smart solids on; the option bytes can also ask for their history as a
// detail tree and for their mass properties. The first primitive solids the
// read makes are converted into B-rep entities, as the output does, and so
// are the first facetted solids, as read and after a massage of a copy.
// The option bytes can also ask for the surfaces of the first faces to be
// simplified (psurfaces to surfaces of revolution, tabulated cylinders,
// analytic surfaces and planes) and for the first solids' face loops and
// shell orientation to be checked as the model analysis does.
// The first open solids of the read are then sewn by the program's own
// sewing, each in a block of its own, and the first solids shrink-wrapped.
// Option byte 4 runs the post-read stages on the whole read: the part
// analysis (bit 0), the psurface and pcurve simplification (bit 1, its faces
// mode from bits 2 and 3, the edges switch from bit 4), the solid
// orientation (bit 5) and the feature removal (bit 6, with void stripping
// and the tagging mode from bit 7).
// Whatever the bytes, the reader must end each step with a status: no crash,
// no overrun, no hang, no allocation of a size the file claims.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/annotations/annotation_text_items.h"
#include "catia4/annotations/dim_line_build.h"
#include "catia4/annotations/dim_line_params.h"
#include "catia4/annotations/dim_text_box.h"
#include "catia4/annotations/dim_text_runs.h"
#include "catia4/model/data_records.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/entity_count.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_file.h"
#include "catia4/model/model_state.h"
#include "catia4/model/set_tag_masks.h"
#include "catia4/model/xmat.h"
#include "catia4/model/catia_input.h"
#include "catia4/model/repacked_data.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_reader.h"
#include "catia4/brep/standalone_face_reader.h"
#include "catia4/read/project_attributes.h"
#include "base/message_log.h"
#include "conditioning/face_report.h"
#include "conditioning/psurface_degree_reduction.h"
#include "gcofile/gco_file.h"
#include "conditioning/surface_to_psurface.h"
#include "facet/brep_solid_facetting.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/psurface.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/analytic_conversion.h"
#include "geometry/analytic_srevolution.h"
#include "geometry/srevolution_axis.h"
#include "geometry/surface_simplification.h"
#include "blockops/solid_blocks.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_face_sheet.h"
#include "parasolid/ps_routes.h"
#include "parasolid/fsol_conversion.h"
#include "gco/objects/facetted_solids.h"
#include "repair/edge_tolerance_improvement.h"
#include "repair/face_loop_checks.h"
#include "repair/fsol_checks.h"
#include "repair/fsol_massage.h"
#include "repair/solid_tolerances.h"
#include "postread/feature_removal.h"
#include "postread/part_analysis.h"
#include "postread/psurface_simplification.h"
#include "postread/shrink_wrap.h"
#include "postread/solid_orientation.h"
#include "postread/solid_sewing.h"
#include "primitives/brep_entity_block.h"
#include "blockops/solid_blocks.h"
#include "primitives/primitive_to_brep.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_tokens.h"
#include "support/gco_file_reader.h"
#include "fuzz_default_flags.h"
#include "fuzz_input_file.h"
#include "fuzz_options.h"

namespace {

// The file every input is written to: one per fuzzing process.
const std::string& input_path() {
    static const std::string path = fuzz_input_path("catia_model_fuzz", "cat");
    return path;
}

bool write_input(const uint8_t* data, size_t size) { return write_fuzz_input(input_path(), data, size); }

bool is_drawing_element_type(int32_t type) {
    return type == 80 || type == 81 || type == 89 || type == 182 || type == 186 || type == 187 || type == 188;
}

// An id map for the model and an empty block to read one face into; false
// when the model's size is out of bounds.
struct FaceBlock {
    std::unique_ptr<int32_t[]> gco_ids;
    gco_block block{nullptr, 0, 0, 1};
    FaceSlots slots{&block, nullptr};
    bool ready = false;
    FaceBlock() {
        int32_t limit = 0;
        get_data_length(&limit);
        if (limit <= 0 || limit > (1 << 24)) return;
        // Every entry -1 (all bits set) by one memset: a map as large as the
        // model is made for each face read.
        const size_t entries = static_cast<size_t>(limit) + 1;
        gco_ids.reset(new int32_t[entries]);
        std::memset(gco_ids.get(), 0xff, entries * sizeof(int32_t));
        gco_ids[0] = -limit;
        grow_gco_block(&block, 8);
        ready = true;
    }
    ~FaceBlock() { free_gco_block(&block); }   // num_ents set by the reader's caller
};

// A face by the face reader into a block of its own, with the mass
// properties and the (u,v) knot mapping switched on.
void read_face(int32_t face, int32_t size, int32_t layer) {
    FaceBlock f;
    if (!f.ready) return;
    MassAccumulator accumulator;
    int32_t next = 0;
    item_start = 0;
    run_options.mprops = 1;
    run_options.cont = 1;
    RD_face_CATIA(1, face, size, layer, 0, f.gco_ids.get(), f.slots, &next, accumulator);
    run_options.mprops = 0;
    run_options.cont = 0;
    f.block.num_ents = next;
}

// The same face as a loose face: a one-face open solid, its single-edge
// loops split and its gap edges given geometry.
void read_loose_face(int32_t face, int32_t size, int32_t layer) {
    FaceBlock f;
    if (!f.ready) return;
    int32_t count = 1;
    process_face_gco(1, face, size, layer, f.gco_ids.get(), f.slots, &count);
    f.block.num_ents = count;
}

// The text items, runs, block size and box, and the line components of an
// annotation (type 98), until the annotation pass reads them itself.
void read_annotation_texts_and_lines(int32_t entity) {
    const int32_t d = entity_data_offset(entity);
    if (d < 0) return;
    AnnotTextItems items;
    read_annot_text_items(d, &items);
    int32_t n = 0;
    std::string chars;
    for (int slot = 0; slot <= 10; ++slot) get_dim_text_item_chars(d, slot, 1, &n, &chars);
    std::vector<DimTextLine> lines;
    map_dim_text_lines(d, 8, &lines);
    get_dim_layout_code_count(d, &n);
    double x = 0, y = 0;
    get_annotation_origin(d, &x, &y);
    get_annotation_angle(d, &x);
    DimTextRuns runs;
    compose_dim_text_runs(d, &runs);
    get_dim_text_block_size(d, &x, &y);
    DimTextBox box;
    get_dim_text_box(d, 2, 0, &box);
    for (int n_sec : {0, 2})
        for (int n_lead : {0, 1, 2}) {
            dim_line_params params;
            read_dim_line_params(d, n_sec, n_lead, &params);
        }
    for (int index : {1, 2, 3, 4, 101}) {
        dim_line_component component;
        read_dim_line_component(d, index, &component);
    }
}

// Every entity of the current workspace with its information and data.
void walk_entities(int drawing) {
    int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
    int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
    int n = default_entity_types(drawing, types, flags);
    int32_t model = 1;
    int32_t entity = 0;
    std::vector<XmatCell> xmat(16);
    EntityWalk walk;
    constexpr int kMaxFacesRead = 64;
    int faces_read = 0;
    constexpr int kMaxAnnotationsRead = 64;
    int annotations_read = 0;
    for (int step = 0; step < 5000 && entity >= 0; ++step) {
        int32_t type = 0, size = 0, layer = 0, shown = 0, colour = 0;
        int status = next_entity_type(&model, &entity, types, n, &type, &size, &layer, &shown, &colour, &walk);
        if (status != 0 && status != 14) break;
        if (entity <= 0) break;
        int32_t lmat = 0, ier = 0;
        cirsiz(0, &entity, &lmat, &ier);
        // Extraction with a size from cirsiz (checked capacity) and without
        // one (the buffer grows to the entity's size).
        if (ier == 0 && lmat > 0 && lmat < (1 << 20)) dr_cat_data_buffer(0, entity, lmat, xmat);
        const int32_t extracted = dr_cat_data_buffer(0, entity, 0, xmat);
        // Facetted solids reach their reader through the isolated solids;
        // here the element dispatcher reads them from the walk directly.
        if (extracted == 0 && (type == 117 || type == 217) && lmat > 0) {
            gco_data slot{};
            const int32_t cells = std::min<int32_t>(lmat, static_cast<int32_t>(xmat.size()));
            if (dr_cat_ent(0, entity, xmat.data(), cells, type, 0, 0, 'n', &slot) == 0) {
                free_gco_entity_slot(&slot, 0);
            }
            free_facet_colour_buffer();
        }
        // Drawing elements are converted here: the whole read places them
        // only in the views that drafts make.
        if (is_drawing_element_type(type) && extracted == 0 && ier == 0 && lmat > 0 && static_cast<size_t>(lmat) <= xmat.size()) {
            gco_data slot;
            set_unused_slot(slot);
            if (dr_cat_ent(1, entity, xmat.data(), lmat, type, 0, 0, 'n', &slot) == 0) free_gco_entity_slot(&slot, 0);
        }
        // Each face gets an id map as large as the model claims: a few dozen
        // faces cover the face readers, thousands only slow the fuzzer down.
        if (type == 98 && ++annotations_read <= kMaxAnnotationsRead) read_annotation_texts_and_lines(entity);
        if (type == 6 && ++faces_read <= kMaxFacesRead) {
            read_face(entity, size, layer);
            read_loose_face(entity, size, layer);
        }
        int32_t member = 0, kind = 0;
        cirmnp(&model, &entity, &member, &kind, &ier);
        // The selection tests of the main loop (set search, identifiers).
        gcheck_mask_cat(type, 1, &layer, shown);
        check_set_mask(&model, &entity);
        check_ent_tag_mask(&model, &entity);
    }
}

void walk_workspaces_and_sets() {
    int32_t model = 1;
    int32_t previous = 0, workspace = 0, end = 0, status = 0;
    for (int step = 0; step < 200; ++step) {
        next_workspace(&model, &previous, &workspace, &end, &status);
        if (status != 0 || end) break;
        previous = workspace;
    }
    int32_t set = 0;
    previous = 0;
    for (int step = 0; step < 200; ++step) {
        next_set_record(&model, &previous, &set, &end, &status);
        if (status != 0 || end) break;
        int32_t member_previous = 0, member = 0, member_end = 0;
        for (int m = 0; m < 200; ++m) {
            next_set_member(0, &set, &member_previous, &member, &member_end, &status);
            if (status != 0 || member_end) break;
            member_previous = member;
        }
        previous = set;
    }
    int32_t plane = 0, next = 0;
    for (int step = 0; step < 50; ++step) {
        cisbpl(&model, &plane, &next, &end, &status);
        if (status != 0 || end) break;
        plane = next;
    }
}

// The first few B-rep and open solids of a read block, facetted at the
// chord tolerance chord_tol with the edge points at half of it: solids with
// many faces, and edge points packed at a tenth of the tolerance on a wild
// face, only slow the fuzzer down; the facetter sees each face on its own.
void facet_solids(gco_block* block, double chord_tol) {
    constexpr int kMaxSolids = 4;
    constexpr int32_t kMaxFaces = 32;
    const double soltol = run_options.soltol, edgetol = run_options.edgetol;
    run_options.soltol = chord_tol;
    run_options.edgetol = chord_tol / 2;
    int solids = 0;
    for (int32_t id = 0; id < block->num_ents && solids < kMaxSolids; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity) continue;
        const int type = slot.header->entity_type;
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(slot.entity);
        const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
        if (faces < 0 || faces > kMaxFaces) continue;
        ++solids;
        facet_set out{};
        facet_brep_solid(block, id, &out);
        free_facet_set_arrays(&out);
    }
    run_options.soltol = soltol;
    run_options.edgetol = edgetol;
}

// The first faces of the first open or closed solids of a read block as
// kernel sheet bodies, one face at a time on a copy of the solid (the
// builder changes the block it works on), a face that fails becoming its
// surface and wire bodies as option create_wire has it; then the first
// standalone surfaces as sheet bodies over the whole surface.
void build_face_sheets(gco_block* block) {
    constexpr int kMaxSolids = 2;
    constexpr int kMaxFaces = 6;
    constexpr int kMaxSurfaces = 4;
    int solids = 0;
    for (int32_t id = 0; id < block->num_ents && solids < kMaxSolids; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity) continue;
        const int type = slot.header->entity_type;
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        ++solids;
        gco_block copy{nullptr, 0, 0, 0};
        if (copy_brep_block(block->gco_data, block->num_ents, id, &copy) == 0) {
            int faces = 0;
            for (int32_t f = 0; f < copy.num_ents && faces < kMaxFaces; ++f) {
                if (slot_entity_type(copy.gco_data, f) != GCO_FACE) continue;
                ++faces;
                int body = -1, ifail = 0, state = 0;
                if (face_to_ps_sheet_body(&copy, f, &body, &ifail, &state) != 0) {
                    int assembly = -1;
                    face_to_surface_and_wire_bodies(&copy, f, &assembly);
                }
            }
        }
        if (copy.gco_data != nullptr) free_gco_block(&copy);
    }
    int surfaces = 0;
    for (int32_t id = 0; id < block->num_ents && surfaces < kMaxSurfaces; ++id) {
        const int type = slot_entity_type(block->gco_data, id);
        const bool surface = type == GCO_PSURFACE || type == GCO_TCYLINDER || type == GCO_SREVOLUTION ||
                             type == GCO_RSURFACE || (type >= GCO_CYLINDER && type <= GCO_TORUS);
        if (!surface || block->gco_data[id].header->usage != 'n') continue;
        ++surfaces;
        int body = 0;
        surface_to_ps_sheet_body(block, id, &body);
    }
}

// The first few primitive solids of a read block as kernel bodies, each by
// the route of its kind (the analytic bodies, sweeps, the B-rep converters),
// with its faces in its colour, as the default output makes them.
void build_primitive_bodies(gco_block* block) {
    constexpr int kMaxPrimitives = 8;
    int built = 0;
    for (int32_t id = 0; id < block->num_ents && built < kMaxPrimitives; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.he_id < 0 || slot.header->entity_type != GCO_PSOL) continue;
        ++built;
        int body = 0;
        const char* kind = nullptr;
        primitive_to_ps_body(block, id, &body, &kind);
    }
}

// Solid or open solid id as the open-solid route makes it: one sheet body
// per face, sewn, the small bodies dropped; every tag it hands out must
// name a live body or assembly, once.
void build_open_solid_bodies(gco_block* block, int32_t id) {
    std::vector<int> bodies;
    int made = 0, failed = 0;
    open_solid_to_ps_bodies(block, id, &bodies, &made, &failed);
    std::vector<int> sorted = bodies;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        std::fprintf(stderr, "open solid %d: a body is listed twice\n", id);
        std::abort();
    }
    for (int tag : bodies) {
        PK_CLASS_t entity_class = 0;
        if (PK_ENTITY_ask_class(tag, &entity_class) != 0 ||
            (entity_class != KI_class_body && entity_class != KI_class_assembly)) {
            std::fprintf(stderr, "open solid %d: tag %d is no live body\n", id, tag);
            std::abort();
        }
    }
}

// The first few B-rep solids of a read block as kernel bodies, in a fresh
// kernel session: solids with many faces only slow the fuzzer down, and the
// layer's time budget ends a kernel operation that runs past it (the body
// builder then fails the solid with its messages).
void build_kernel_bodies(gco_block* block) {
    constexpr int kMaxSolids = 2;
    constexpr int32_t kMaxFaces = 32;
    constexpr double kKernelBudgetSeconds = 1.0;
    if (pk_layer_reset() != KI_no_errors) return;
    // The attribute definitions of the session before are gone with it.
    ps_attribute_defs() = PsAttributeDefs{};
    pk_layer_set_time_budget(kKernelBudgetSeconds);
    int solids = 0;
    for (int32_t id = 0; id < block->num_ents && solids < kMaxSolids; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.header->entity_type != GCO_BREP) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(slot.entity);
        const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
        if (faces < 0 || faces > kMaxFaces) continue;
        ++solids;
        int body = 0;
        // A solid that does not become one body goes face by face, as the
        // B-rep writer sends it.
        if (brep_to_ps_body(block, id, &body) != 0) build_open_solid_bodies(block, id);
    }
    // The first open solids of few faces as sewn sheet bodies.
    int open_solids = 0;
    for (int32_t id = 0; id < block->num_ents && open_solids < kMaxSolids; ++id) {
        if (slot_entity_type(block->gco_data, id) != GCO_OPEN_SOLID) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(block->gco_data[id].entity);
        const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
        if (faces < 0 || faces > kMaxFaces) continue;
        ++open_solids;
        build_open_solid_bodies(block, id);
    }
    build_face_sheets(block);
    build_primitive_bodies(block);
    pk_layer_stop();
}

// The first few B-rep and open solids of a read block analysed for their
// edge and vertex gaps with the small-feature fix's tolerances, and the
// attributes removed again.
void analyse_solid_tolerances(gco_block* block) {
    constexpr int kMaxSolids = 4;
    constexpr int64_t kMaxFaces = 64;
    const double t = 0.0025;
    int solids = 0;
    for (int32_t id = 0; id < block->num_ents && solids < kMaxSolids; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.he_id < 0) continue;
        if (slot.header->entity_type != GCO_BREP && slot.header->entity_type != GCO_OPEN_SOLID) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(slot.entity);
        const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
        if (faces < 0 || faces > kMaxFaces) continue;
        ++solids;
        check_viewer_tols(block, id, t, t, t);
        delete_solid_tolerance_attributes(block, id);
    }
}

// The first few primitive solids of a read block converted into B-rep
// entity blocks, as the output does with each psol of a CSG solid.
void convert_primitives(gco_block* block) {
    constexpr int kMaxPrimitives = 8;
    int converted = 0;
    for (int32_t id = 0; id < block->num_ents && converted < kMaxPrimitives; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.header->entity_type != GCO_PSOL) continue;
        ++converted;
        gco_data* brep = nullptr;
        int32_t count = 0;
        if (primitive_to_brep(block->gco_data, id, &brep, &count) == 0) free_brep_entity_block(&brep, count);
    }
}

// The first few facetted solids of a read block converted into B-rep
// entities as they were read, then a copy of each (of the plain position
// form) massaged and converted again, as remove_fsol and the primitive
// route do.
void massage_and_convert_fsols(gco_block* block) {
    constexpr int kMaxSolids = 4;
    int met = 0;
    for (int32_t id = 0; id < block->num_ents && met < kMaxSolids; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.header->entity_type != GCO_FSOL) continue;
        ++met;
        gco_data* brep = nullptr;
        int32_t count = 0;
        if (convert_fsol_to_brep(&slot, &brep, &count) == 0) free_brep_entity_block(&brep, count);
        fsol* source = static_cast<fsol*>(slot.entity);
        if (fsol_position_count(slot) != source->npts) continue;
        fsol* copy = copy_fsol(&source);
        if (!copy) continue;
        massage_fsol(copy);
        gco_data massaged = slot;
        massaged.entity = copy;
        if (convert_fsol_to_brep(&massaged, &brep, &count) == 0) free_brep_entity_block(&brep, count);
        free_fsol(&copy);
    }
}

// The surfaces of the first faces of a read block converted into the NURBS
// psurfaces the JT B-rep output needs: surfaces of revolution, tabulated
// cylinders and planes (over the face's (u, v) box) into psurfaces, whole
// cylinders, cones, spheres and tori through surfaces of revolution, and
// copies of psurfaces of high degree or rational ones reduced to cubic
// patches. Large nets only slow the fuzzer down.
void convert_face_surfaces(gco_block* block) {
    constexpr int kMaxFaces = 16;
    constexpr int kMaxNet = 48;
    int faces = 0;
    for (int32_t id = 0; id < block->num_ents && faces < kMaxFaces; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.header->entity_type != GCO_FACE) continue;
        ++faces;
        const auto* face = static_cast<const gco_face*>(slot.entity);
        const int32_t surf = face->surfid;
        if (surf < 0 || surf >= block->num_ents) continue;
        const gco_data& s = block->gco_data[surf];
        if (!s.header || !s.entity) continue;
        gco_psurface* result = nullptr;
        switch (s.header->entity_type) {
            case GCO_SREVOLUTION:
                srevolution_to_psurface(static_cast<const gco_srevolution*>(s.entity), &result);
                break;
            case GCO_TCYLINDER:
                tcylinder_to_psurface(static_cast<const gco_tcylinder*>(s.entity), &result);
                break;
            case GCO_PLANE: {
                int32_t nu = 0, nv = 0;
                double *urange = nullptr, *new_urange = nullptr, *vrange = nullptr, *new_vrange = nullptr;
                plane_to_face_psurface(static_cast<const gco_plane*>(s.entity), face, &nu, &urange, &new_urange,
                                       &nv, &vrange, &new_vrange, &result);
                for (double* range : {urange, new_urange, vrange, new_vrange}) std::free(range);
                break;
            }
            case GCO_CYLINDER:
            case GCO_CONE:
            case GCO_SPHERE:
            case GCO_TORUS: {
                // Whole analytic surfaces as surfaces of revolution first (the
                // cone, sphere and torus conversions may tidy the object).
                gco_srevolution* srev = nullptr;
                const int type = s.header->entity_type;
                if (type == GCO_CYLINDER) cylinder_to_srevolution(static_cast<const gco_cylinder*>(s.entity), &srev);
                if (type == GCO_CONE) cone_to_srevolution(static_cast<gco_cone*>(s.entity), &srev);
                if (type == GCO_SPHERE) sphere_to_srevolution(static_cast<gco_sphere*>(s.entity), &srev);
                if (type == GCO_TORUS) torus_to_srevolution(static_cast<gco_torus*>(s.entity), &srev);
                if (!srev) break;
                if (type == GCO_CONE) snap_srev_generator_to_axis(srev);
                srevolution_to_psurface(srev, &result);
                free_srevolution(&srev);
                break;
            }
            case GCO_PSURFACE: {
                const auto* surface = static_cast<const gco_psurface*>(s.entity);
                if (surface->ncols > kMaxNet || surface->nrows > kMaxNet) break;
                gco_psurface* source = const_cast<gco_psurface*>(surface);
                result = copy_psurface(&source);
                break;
            }
            default:
                break;
        }
        if (!result) continue;
        if (result->ncols <= kMaxNet && result->nrows <= kMaxNet) reduce_psurface_degree(result, 0.01);
        free_psurface(&result);
    }
}

// The simplification of the first faces' surfaces, as the post-read
// simplification tries them: a psurface to a surface of revolution and on to
// an analytic surface, else to a tabulated cylinder and on to a plane; a
// surface of revolution to an analytic surface. The read surfaces stay as
// they are; what the conversions make is freed.
void simplify_face_surfaces(gco_block* block) {
    constexpr int kMaxFaces = 16;
    constexpr int kMaxNet = 48;
    constexpr double kTolerance = 0.001;
    auto free_analytic = [](void* object, int32_t type) {
        if (type == GCO_CYLINDER) { auto* p = static_cast<gco_cylinder*>(object); free_cylinder(&p); }
        if (type == GCO_CONE) { auto* p = static_cast<gco_cone*>(object); free_cone(&p); }
        if (type == GCO_SPHERE) { auto* p = static_cast<gco_sphere*>(object); free_sphere(&p); }
        if (type == GCO_TORUS) { auto* p = static_cast<gco_torus*>(object); free_torus(&p); }
    };
    auto to_analytic = [&](const gco_srevolution* srev) {
        void* analytic = nullptr;
        int32_t type = 0, orientation = 0;
        if (srevolution_to_analytic(srev, kTolerance, &analytic, &type, &orientation) == 0) free_analytic(analytic, type);
    };
    int faces = 0;
    for (int32_t id = 0; id < block->num_ents && faces < kMaxFaces; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.header->entity_type != GCO_FACE) continue;
        ++faces;
        const int32_t surf = static_cast<const gco_face*>(slot.entity)->surfid;
        if (surf < 0 || surf >= block->num_ents) continue;
        const gco_data& s = block->gco_data[surf];
        if (s.he_id < 0 || !s.header || !s.entity) continue;
        if (s.header->entity_type == GCO_SREVOLUTION) {
            to_analytic(static_cast<const gco_srevolution*>(s.entity));
            continue;
        }
        if (s.header->entity_type != GCO_PSURFACE) continue;
        const auto* surface = static_cast<const gco_psurface*>(s.entity);
        if (surface->ncols > kMaxNet || surface->nrows > kMaxNet) continue;
        gco_srevolution* srev = nullptr;
        if (psurface_to_srevolution(surface, &srev, kTolerance) == 0 && srev) {
            to_analytic(srev);
            free_srevolution(&srev);
            continue;
        }
        gco_tcylinder* tcyl = nullptr;
        if (psurface_to_tcylinder(surface, &tcyl, kTolerance) != 0 || !tcyl) continue;
        gco_plane* plane = nullptr;
        if (tcylinder_to_plane(tcyl, &plane) == 0 && plane) {
            void* holder = plane;
            free_plain_object(&holder);
        }
        free_tcylinder(&tcyl);
    }
}

// The model analysis's topology checks on the first solids of a read block:
// every face's loop connectivity and adjacent double edges (reported and
// marked), each shell's orientation vote, and the edge tolerance improvement
// (which finds no stored tolerances on a fresh read and so changes nothing),
// with the messages written into a progress file that discards them.
void check_solid_loops(gco_block* block) {
    constexpr int kMaxSolids = 4;
    constexpr int32_t kMaxFaces = 32;
    static FILE* discard = std::fopen("/dev/null", "w");
    if (!discard || get_progress_stream()) return;
    set_progress_stream(discard);
    const int info = run_options.info;
    run_options.info = 1;
    int solids = 0;
    for (int32_t id = 0; id < block->num_ents && solids < kMaxSolids; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || !slot.header || !slot.entity) continue;
        const int type = slot.header->entity_type;
        if (type != GCO_BREP && type != GCO_OPEN_SOLID) continue;
        const gco_brep* solid = static_cast<const gco_brep*>(slot.entity);
        const int64_t faces = brep_face_total(solid->nshells, solid->nfaces);
        if (faces < 0 || faces > kMaxFaces || !solid->faceid) continue;
        ++solids;
        for (int64_t f = 0; f < faces; ++f) {
            int32_t count = 0;
            check_face_loop_connectivity(block, solid->faceid[f], 3, &count);
            check_edge_adjacency(block, solid->faceid[f], 3, &count);
            print_face_edge_points(block, solid->faceid[f], 5, 1.0, "#AMSG04     ");
        }
        for (int32_t shell = 0; shell < solid->nshells; ++shell) {
            int32_t direction = 0;
            check_shell_orientation(block, id, shell, &direction);
        }
        improve_edge_tolerances(block, id, 0.001, 1);
    }
    run_options.info = info;
    set_progress_stream(nullptr);
}

// The face structure report, with its psurface, pcurve and edge reports and
// listings (mode 3), on the first faces of a read block, written into a
// progress file that discards it.
void report_faces(gco_block* block) {
    constexpr int kMaxFaces = 8;
    static FILE* discard = std::fopen("/dev/null", "w");
    if (!discard || get_progress_stream()) return;
    set_progress_stream(discard);
    const int info = run_options.info;
    run_options.info = 1;
    int faces = 0;
    for (int32_t id = 0; id < block->num_ents && faces < kMaxFaces; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (!slot.header || !slot.entity || slot.header->entity_type != GCO_FACE) continue;
        ++faces;
        check_gco_face(block, id, nullptr, 3, 0.001);
    }
    run_options.info = info;
    set_progress_stream(nullptr);
}

// The read block written as the GCO interchange file in both forms and read
// back by the test reader, which is written from the file layout alone: a
// file the writer makes that the reader refuses is a fault of one of them.
// The program's own sewing of the first open solids (each copied into a
// block of its own, as the feature removal does) and the shrink wrap of the
// first solids in the read block.
void sew_and_wrap_solids(gco_block* block) {
    constexpr int kMaxSewn = 4, kMaxWrapped = 4;
    int sewn = 0, wrapped = 0;
    const int32_t end = block->num_ents;
    for (int32_t id = 0; id < end && sewn < kMaxSewn; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || !slot.header || !slot.entity || slot.header->entity_type != GCO_OPEN_SOLID) continue;
        ++sewn;
        gco_block local{};
        if (copy_brep_block(block->gco_data, block->num_ents, id, &local) == 0) {
            std::vector<int32_t> bodies{0};
            int32_t count = 1;
            sew_solids(&local, bodies, &count, 0.1);
        }
        free_gco_block(&local);
    }
    for (int32_t id = 0; id < end && wrapped < kMaxWrapped && id < block->num_ents; ++id) {
        const gco_data& slot = block->gco_data[id];
        if (slot.he_id < 0 || !slot.header || !slot.entity ||
            (slot.header->entity_type != GCO_BREP && slot.header->entity_type != GCO_OPEN_SOLID))
            continue;
        ++wrapped;
        int32_t count = 0;
        std::vector<int32_t> list;
        shrink_wrap_solid(block, id, &count, list);
    }
}

// The post-read stages of the listing, chosen by option byte 4.
void run_post_read_stages(gco_block* block, const FuzzOptions& options) {
    if (block->num_ents <= 0) return;
    if (options.bit(4, 0, false)) analyse_part(block, 0.01, -1);
    if (options.bit(4, 1, false)) {
        run_options.simplify_faces = (options.byte(4, 0) >> 2) & 3;
        run_options.simplify_edges = options.bit(4, 4, false) ? 1 : 0;
        run_options.simplify_diags = 1;
        simplify_psurfaces(block, block->num_ents, 0.001, 0.0001);
        run_options.simplify_faces = 0;
        run_options.simplify_edges = 0;
        run_options.simplify_diags = 0;
    }
    if (options.bit(4, 5, false)) orient_solids(block);
    if (options.bit(4, 6, false)) {
        run_options.remove_features = 2;
        run_options.strip_voids = options.bit(4, 7, false) ? 1 : 0;
        run_options.tag_holes = options.bit(4, 7, false) ? 1 : 0;
        remove_block_features(block);
        run_options.remove_features = 0;
        run_options.strip_voids = 0;
        run_options.tag_holes = 0;
    }
}

void write_and_read_back(gco_block* block) {
    if (block->num_ents <= 0) return;
    for (int form : {0, 1}) {
        const std::string path = input_path() + (form == 1 ? ".gco.txt" : ".gco.bin");
        if (write_gco_file(path.c_str(), form, block->gco_data, block->num_ents) == 0) {
            gco_block back{nullptr, 0, 0, 1};
            std::string error;
            if (read_gco_file(path, &back, &error) != 0) {
                std::fprintf(stderr, "the %s GCO file written is refused by the reader: %s\n",
                             form == 1 ? "text" : "binary", error.c_str());
                std::abort();
            }
            free_gco_block(&back);
        }
        std::remove(path.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    add_default_fuzz_flags(argc, argv, {"-entropic=0"});
    reset_run_options(run_options);
    run_options.screenprint = 0;
    select_all_entity_types();
    // Non-empty set and tag lists, so that the selection tests search.
    char set[] = "BRACKET%";
    add_set_mask(set, 0);
    char tag[] = "PAD.1";
    add_ent_tag_mask(tag, 0);
    // The facet grid of a face is held to 64 lines a direction: a face that
    // asks for more only slows the fuzzer down.
    setenv("KW_MAX_FACE_UV", "64", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzOptions options = split_fuzz_options(data, size);
    size = options.size;
    // The host double-byte conversion of Japanese texts on the input's first bytes.
    std::vector<unsigned char> text(data, data + (size < 96 ? size : 96));
    convert_host_dbcs(text.data(), static_cast<int32_t>(text.size()));
    if (!write_input(data, size)) return 0;
    const char* path = input_path().c_str();
    get_cat_file_kind(path, 0);
    char title[81] = "";
    if (open_cat_model(title, path, 0, 0) == 0) {
        walk_entities(1);
        walk_workspaces_and_sets();
        int32_t model = 1;
        int32_t highest = 0;
        // Structure kept without drafts, then exploded with drafts (draw
        // dittos) and entities that are not shown.
        run_options.offditto = 1;
        count_ents_catia(&model, &highest);
        run_options.offditto = 0;
        run_options.draft = 2;
        run_options.noshow = 1;
        count_ents_catia(&model, &highest);
        run_options.offditto = 1;
        run_options.draft = -1;
        run_options.noshow = 0;
        // The whole read with the input's options. Byte 0: sets, project
        // attributes, the continuity mode, facet colours (each on by
        // default), entities that are not shown, dittos kept as details
        // (both off), the pipe grouping mode (bits 6 and 7). Byte 1: the
        // colour mode (bits 0 to 2), facetting (bit 3) at the chord
        // tolerance of bits 4 and 5, kernel bodies (bit 6), smart solids
        // (bit 7, on by default). Byte 2: the element kinds, each bit one
        // group (all by default; bit 5 the solids, CSG solids among them).
        // Byte 3: CSG histories as detail trees (bit 0), mass properties
        // (bit 1), primitive surfaces redefined as bicubic nets (bit 2),
        // sweep profiles from their end faces (bit 3), the surfaces of the
        // first faces converted into NURBS psurfaces and simplified (bit 4)
        // and their face structure reports with the first solids' loop
        // checks (bit 5), the pdegen repair of partially
        // degenerate faces (bit 6), all off by default: bits 4 and 5 take
        // several times a read, and seeds switch them on.
        const uint8_t kinds = options.byte(2, 0xff);
        select_all_entity_types();
        entmask[MASK_CURVE] = (kinds & 1) ? MASK_BIT_PLAIN | MASK_BIT_BSPLINE | MASK_BIT_NURBS : 0;
        entmask[MASK_SURFACE] = (kinds & 2) ? MASK_BIT_PLAIN | MASK_BIT_BSPLINE | MASK_BIT_NURBS : 0;
        entmask[MASK_CST] = (kinds >> 2) & 1;
        entmask[MASK_AXIS] = (kinds >> 2) & 1;
        entmask[MASK_TEXT] = (kinds >> 3) & 1;
        for (int k : {MASK_FACE, MASK_BREP, MASK_SKIN}) entmask[k] = (kinds >> 4) & 1;
        for (int k : {MASK_SOLID, MASK_ISOL, MASK_CSG}) entmask[k] = (kinds >> 5) & 1;
        for (int k : {MASK_PIPE, MASK_GPR}) entmask[k] = (kinds >> 6) & 1;
        for (int k : {MASK_DRAW, MASK_VIEW, MASK_DIMENSION, MASK_DTEXT}) entmask[k] = (kinds >> 7) & 1;
        run_options.set_read = options.bit(0, 0, true);
        run_options.read_attr = options.bit(0, 1, true);
        run_options.cont = options.bit(0, 2, true);
        run_options.cont_tol = -1;
        run_options.facet_colour = options.bit(0, 3, true);
        run_options.noshow = options.bit(0, 4, false);
        run_options.offditto = options.bit(0, 5, false) ? 0 : 1;
        run_options.group_pipes = (options.byte(0, 0) >> 6) % 3;
        run_options.cvm = options.byte(1, 0) & 7;
        if (run_options.cvm > 4) run_options.cvm = 0;
        run_options.cnode = 51095;
        // Drafts on: the read reaches the draft table, the views, the
        // background planes of the drawing entities and the visibility
        // tables of every entity; with the dimension mask on, its annotation
        // pass reads the classic dimensions, V4 annotations, arrows and
        // areas too.
        run_options.draft = 2;
        entmask[MASK_DIMENSION] = 1;
        run_options.smart = options.bit(1, 7, true) ? 1 : 0;
        run_options.csg_entity = options.bit(3, 0, false) ? -1 : 0;
        run_options.mprops = options.bit(3, 1, false) ? 11295 : 0;
        run_options.prim_surf = options.bit(3, 2, false) ? 230597 : 0;
        const bool end_face_sweeps = options.bit(3, 3, false);
        // The pdegen repair after the read: faces marked partially
        // degenerate are split at their collapsed spans (bit 6).
        run_options.pdegen = options.bit(3, 6, false) ? 1 : 0;
        if (end_face_sweeps) setenv("KW_USE_END_FACE_FOR_SWEEP", "1", 1);
        forget_attribute_table();
        gco_block block{nullptr, 0, 0, 1};
        get_cat_gco(&block);
        constexpr double kChordTolerances[4] = {0.5, 0.2, 1.0, 2.0};
        if (options.bit(1, 3, false)) facet_solids(&block, kChordTolerances[(options.byte(1, 0) >> 4) & 3]);
        if (options.bit(3, 7, false)) analyse_solid_tolerances(&block);
        // Byte 5 bit 0: the kernel bodies of byte 1 bit 6 healed first
        // (the heal option: the solid fix on each solid's copy).
        run_options.heal = options.bit(5, 0, false) ? 1 : 0;
        if (options.bit(1, 6, false)) build_kernel_bodies(&block);
        run_options.heal = 0;
        convert_primitives(&block);
        massage_and_convert_fsols(&block);
        if (options.bit(3, 4, false)) convert_face_surfaces(&block);
        if (options.bit(3, 4, false)) simplify_face_surfaces(&block);
        if (options.bit(3, 5, false)) report_faces(&block);
        if (options.bit(3, 5, false)) check_solid_loops(&block);
        sew_and_wrap_solids(&block);
        run_post_read_stages(&block, options);
        write_and_read_back(&block);
        free_gco_block(&block);
        run_options.smart = 0;
        run_options.csg_entity = 0;
        run_options.prim_surf = 0;
        run_options.pdegen = 0;
        if (end_face_sweeps) unsetenv("KW_USE_END_FACE_FOR_SWEEP");
        run_options.mprops = 0;
        run_options.draft = -1;
        select_all_entity_types();
        run_options.offditto = 1;
        run_options.noshow = 0;
        run_options.cvm = 0;
    }
    close_cat_model(0);
    return 0;
}

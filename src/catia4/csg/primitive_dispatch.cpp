// The primitive dispatcher of the CSG solid reader: type, colour and
// transforms of a primitive, the reader of its kind, then its READ line, TAG
// and COLOUR.
#include "catia4/csg/primitive_dispatch.h"

#include <cstdlib>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/brep/brep_conventions.h"
#include "catia4/brep/face_entities.h"
#include "catia4/brep/skin_reader.h"
#include "catia4/csg/analytic_primitives.h"
#include "catia4/csg/chamfer_reader.h"
#include "catia4/csg/contour_primitives.h"
#include "catia4/csg/csg_steps.h"
#include "catia4/csg/draft_reader.h"
#include "catia4/csg/fillet_readers.h"
#include "catia4/csg/isolate_split_plane.h"
#include "catia4/csg/primitive_characteristics.h"
#include "catia4/csg/reference_primitives.h"
#include "catia4/csg/sweep_primitive.h"
#include "catia4/csg/surface_primitives.h"
#include "catia4/csg/thickness_shell_readers.h"
#include "catia4/csg/transform_skin_until_readers.h"
#include "catia4/model/entity_sets.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/read_id_map.h"
#include "catia4/read/entity_loop.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

namespace {

// What the GCO id output holds after the reader of a kind.
enum class IdFrom {
    last_slot,   // the slot counter minus 1
    // Needed where the counter does not give the id. A skin's id is its first slot, and the
    // fillet, draft, chamfer, shell and thickness readers are handed the id output but not the
    // counter.
    reader,      // set by the reader (or the kind's steps)
    // Also keeps TAG and COLOUR from being written: an until works on the slot of another
    // primitive, which must not receive the until record's own attributes.
    none,        // 0: the kind makes no entity of its own
};

// Holds the messages, the smart condition and the id rule of a kind, while the call itself sits in
// read_kind. A new kind needs both: without a row it is refused before read_kind, without a case
// it ends in the default branch with status -1.
struct KindRow {
    int32_t type;
    const char* debug;   // feature-debug line, null for none
    const char* name;    // name used in messages
    // When set and run_options.smart is 0, the kind is refused with status -1 and its reader is
    // not called.
    bool needs_smart;
    IdFrom id;
};

// Looked up by type, so the order of the rows does not matter as long as each type appears once.
constexpr KindRow kKinds[] = {
    {CSG_ISOLATE, "<FEAT> : isolate\n", "isolate", false, IdFrom::last_slot},
    {CSG_SPLIT_PLANE, "<FEAT> : split plane\n", "split plane", false, IdFrom::last_slot},
    {CSG_SKIN, "<FEAT> : skin\n", "skin", true, IdFrom::reader},
    {CSG_CUBOID, "<FEAT> : parallelepiped\n", "parallelepiped", false, IdFrom::last_slot},
    {CSG_SPHERE, "<FEAT> : sphere\n", "sphere", false, IdFrom::last_slot},
    {CSG_CYLINDER, "<FEAT> : cyl\n", "cylinder", false, IdFrom::last_slot},
    {CSG_CONE, "<FEAT> : cone\n", "cone", false, IdFrom::last_slot},
    {CSG_TORUS, "<FEAT> : torus\n", "torus", false, IdFrom::last_slot},
    {CSG_SWEEP, "<FEAT> : sweep\n", "sweep", true, IdFrom::last_slot},
    {CSG_PRISM, "<FEAT> : prism\n", "prism", false, IdFrom::last_slot},
    {CSG_PYRAMID, "<FEAT> : pyramid\n", "pyramid", false, IdFrom::last_slot},
    {CSG_FILLET, "<FEAT> : fillet\n", "fillet", true, IdFrom::reader},
    {CSG_DRAFT, "<FEAT> : draft\n", "draft", true, IdFrom::reader},
    {CSG_CHAMFER, "<FEAT> : chamfer\n", "chamfer", true, IdFrom::reader},
    {CSG_SHELL, "<FEAT> : shell\n", "shell", true, IdFrom::reader},
    {CSG_UNTIL, nullptr, "until", true, IdFrom::none},
    {CSG_PIPE, "<FEAT> : pipe\n", "pipe", false, IdFrom::last_slot},
    {CSG_THICKNESS, "<FEAT> : thickness\n", "thickness", true, IdFrom::reader},
    {CSG_TRANSFORM, "<FEAT> : transform\n", "transform", true, IdFrom::last_slot},
    {CSG_IMPORT, "<FEAT> : import\n", "import", true, IdFrom::reader},
    {CSG_VASE, "<FEAT> : vase\n", "vase", false, IdFrom::last_slot},
    {CSG_LIMIT_TRIM, "<FEAT> : limit trim\n", "limit trim", true, IdFrom::none},
    {CSG_VOLUME, "<FEAT> : volume\n", "volume", false, IdFrom::last_slot},
    {CSG_POLYHEDRAL, "<FEAT> : polyhedral surface\n", "polyhedral surface/face", false, IdFrom::reader},
    {CSG_PLANAR_FACE, "<FEAT> : planar face\n", "planar face", false, IdFrom::reader},
    {CSG_OFFSET, "<FEAT> : offset\n", "offset", false, IdFrom::last_slot},
    {CSG_PROJECT, "<FEAT> : project\n", "project", false, IdFrom::last_slot},
    {CSG_CLOSE, "<FEAT> : close\n", "close", false, IdFrom::last_slot},
    {CSG_MACRO, nullptr, "macro", false, IdFrom::reader},
};

// The negative type marks the fallback. No value of csg_primitive_type is negative, so it cannot
// be mistaken for a real row.
constexpr KindRow kUnknownKind = {-1, "<FEAT> : unknown\n", "unknown", false, IdFrom::none};

// The reference stays valid for the whole run, since both the table and the fallback row are
// constants at namespace scope.
const KindRow& kind_of(int32_t type) {
    for (const KindRow& row : kKinds) {
        if (row.type == type) return row;
    }
    return kUnknownKind;
}

// The level must be equal: a higher debug level does not switch these lines on.
bool feature_debug() { return get_cat_debug_level() == KW_FEATURE_DEBUG_LEVEL; }

// "trasfc" / "traspa": row i shows values i, 3 + i, 6 + i and 9 + i.
void log_matrix(const char* title, const double m[12]) {
    log_debug("<FEAT> : %s \n", title);
    for (int i = 0; i < 3; ++i) {
        log_debug("<FEAT> :");
        // Column k of the matrix starts at 3k and k = 3 is the translation, so a pure shift by 5
        // along x prints 1 0 0 5 on the first line.
        for (int k = 0; k < 4; ++k) log_continue(" %12.6f", m[3 * k + i]);
        log_continue(" \n");
    }
}

// Places the B-rep solid of a skin by the parent, then the primitive
// transform; false when either fails.
bool place_skin_solid(gco_block* block, int32_t num_ents, int32_t id, const double parent[12],
                      const double primitive[12]) {
    // The order matters because the two placements do not commute. With a parent shift of -10
    // along x and a primitive quarter turn about z, the point (10, 0, 0) goes to the origin and
    // stays there; the other way round it would end at (-10, 10, 0).
    for (const double* m : {parent, primitive}) {
        const gco_transform t = transform_from_values(m);
        if (transform_brep_solid(block->gco_data, num_ents, 0, &t, id) == -1) return false;
    }
    return true;
}

// The skin steps: the skin read into an open solid at the slot counter and
// placed; *gco_id its first slot. false when its placement failed (the
// dispatcher then returns at once, status -1).
bool read_skin_primitive(int32_t model, int32_t solid, int32_t primitive, int32_t colour, const double ptr[12],
                         const double par[12], ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                         int32_t* gco_id, int32_t* status) {
    // A true result does not mean success: it only lets the dispatcher go on to test *status and
    // log its usual message.
    int32_t skin = 0, kind = 0, parameter = 0;
    read_skin_parent(model, solid, primitive, &skin, &kind, &parameter, status);
    if (*status != 0) return true;
    // This parent kind is refused before any slot is used; the -1 makes the dispatcher report the
    // skin as unsupported.
    if (kind == 35) {
        *status = -1;
        return true;
    }
    *gco_id = *num_ents;
    // The id is fixed before the reader moves the counter on. With *num_ents 12 before and 20
    // after, the skin's id is 12, whereas the last-slot rule would give 19.
    FaceSlots slots{block, nullptr};
    // Required by the reader's signature; what it gathers is dropped when this function returns.
    MassAccumulator accumulator;
    *status = RD_skin_CATIA(model, skin, 0, colour, parameter, kind, gco_ids, slots, num_ents, accumulator);
    if (*status != 0) return true;
    // Placement needs the advanced counter and the first slot, so it can only follow a successful
    // read.
    if (!place_skin_solid(block, *num_ents, *gco_id, par, ptr)) {
        *status = -1;
        return false;
    }
    return true;
}

// The until steps: its limits applied to the primitive at *gco_id (set by
// the caller); *gco_id 0 afterwards. The until record itself holds nothing
// to read.
void read_until_primitive(int32_t model, int32_t solid, int32_t primitive, ReadIdMap gco_ids, gco_block* block,
                          int32_t* num_ents, int32_t* gco_id, int32_t* status) {
    // Here *gco_id is an input: the slot of the primitive that the until limits.
    const int32_t untilled = *gco_id;
    // The range tests must come before the array access, which relies on them through
    // short-circuit evaluation. The index has to lie below both the slot counter and the capacity
    // of the block. A negative he_id names no entity to read back.
    if (untilled < 0 || untilled >= *num_ents || untilled >= block->max_ents || block->gco_data[untilled].he_id < 0) {
        log_error("Error: reading untilled primitive %d data\n", untilled);
        *status = -1;
        return;
    }
    // The slot's he_id is used as the entity number of the primitive, which leads from the output
    // slot back to its source record.
    int32_t untilled_entity = block->gco_data[untilled].he_id;
    int32_t type = 0, colour = 0;
    unsigned char untilled_ptr[96], untilled_par[96];
    // The limits are read with the transforms of the limited primitive, not those of the until
    // record, so they are fetched again here. They stay in file form because read_until_limit
    // takes the bytes.
    read_prim_characteristics(&model, &solid, &untilled_entity, &type, &colour, untilled_ptr, untilled_par, status);
    if (*status != 0) {
        log_error("Error: reading untilled primitive %d data\n", untilled_entity);
        return;
    }
    read_until_limit(model, solid, primitive, untilled_ptr, untilled_par, gco_ids, block, untilled, status);
    *gco_id = 0;
}

// The fillet: the variable-radius reader when KW_CATIA_VAR_FILL is set, then
// the constant-radius one when that did not succeed.
void read_fillet_primitive(int32_t model, int32_t solid, int32_t primitive, const double ptr[12],
                           const double par[12], ReadIdMap gco_ids, gco_block* block, int32_t* gco_id,
                           int32_t* status) {
    *status = -1;
    // Only the presence of the variable counts: an empty value or 0 enables the variable-radius
    // reader too.
    if (std::getenv("KW_CATIA_VAR_FILL") != nullptr)
        read_variable_fillet(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status);
    // The -1 set at the start makes this call run when the variable reader was not tried. After a
    // failed try its status is overwritten, so the dispatcher sees the result of the
    // constant-radius reader only.
    if (*status != 0) read_fillet_feature(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status);
}

// Calls the reader of the kind. false when the dispatcher must return at
// once without its own messages.
bool read_kind(int32_t type, int32_t model, int32_t solid, int32_t primitive, int32_t detail_context,
               const int32_t* saved_masks, int32_t colour, const double ptr[12], const double par[12],
               ReadIdMap gco_ids, gco_block* block, int32_t* num_ents, int32_t* gco_id, int32_t* status) {
    // Only the skin and volume cases can return false; the others leave the switch and report
    // through *status.
    switch (type) {
        case CSG_ISOLATE: read_prim_isolate(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_SPLIT_PLANE:
            read_prim_split_plane(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status);
            break;
        case CSG_SKIN:
            return read_skin_primitive(model, solid, primitive, colour, ptr, par, gco_ids, block, num_ents, gco_id,
                                       status);
        // The cuboid, sphere, cylinder, cone and torus readers get neither the parent transform
        // nor the read ids, only the primitive's own transform.
        case CSG_CUBOID: read_prim_parallelepiped(model, solid, primitive, ptr, block, num_ents, status); break;
        case CSG_SPHERE: read_prim_sphere(model, solid, primitive, ptr, block, num_ents, status); break;
        case CSG_CYLINDER: read_prim_cylinder(model, solid, primitive, ptr, block, num_ents, status); break;
        case CSG_CONE: read_prim_cone(model, solid, primitive, ptr, block, num_ents, status); break;
        case CSG_TORUS: read_prim_torus(model, solid, primitive, ptr, block, num_ents, status); break;
        case CSG_SWEEP: read_prim_sweep(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_PRISM: read_prim_prism(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_PYRAMID: read_prim_pyramid(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_FILLET: read_fillet_primitive(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status); break;
        case CSG_DRAFT: read_draft_feature(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status); break;
        case CSG_CHAMFER: read_chamfer_feature(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status); break;
        case CSG_SHELL: read_shell_feature(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status); break;
        case CSG_UNTIL:
            read_until_primitive(model, solid, primitive, gco_ids, block, num_ents, gco_id, status);
            break;
        case CSG_PIPE: read_prim_pipe(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_THICKNESS:
            read_thickness_feature(model, solid, primitive, ptr, par, gco_ids, block, gco_id, status);
            break;
        case CSG_TRANSFORM:
            read_transform_feature(model, solid, primitive, ptr, par, gco_ids, block, status);
            break;
        case CSG_IMPORT:
            read_prim_import(model, solid, primitive, ptr, par, 0, gco_ids, block, num_ents, gco_id, status);
            break;
        case CSG_VASE: read_prim_vase(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        // Nothing is read for this kind, yet it counts as processed, so the record does not turn
        // into an error. Its id becomes 0 and no attributes are written.
        case CSG_LIMIT_TRIM: *status = 0; break;
        case CSG_VOLUME: {
            int32_t volume = 0;
            // Two steps: the first finds the volume's entity number, the second reads that entity
            // instead of the primitive. A failure of the first is logged here, and false prevents
            // a second message; a failure of the second gets the dispatcher's message.
            read_volume_prim_data(model, solid, primitive, &volume, status);
            if (*status != 0) {
                log_error("Error: reading volume data - solid %d\n", solid);
                return false;
            }
            read_prim_volume(model, solid, volume, ptr, par, 1, gco_ids, block, num_ents, status);
            break;
        }
        case CSG_POLYHEDRAL:
            read_prim_polyhedral(model, solid, primitive, ptr, par, gco_ids, block, num_ents, gco_id, status);
            break;
        case CSG_PLANAR_FACE:
            read_prim_planar_face(model, solid, primitive, ptr, par, gco_ids, block, num_ents, gco_id, status);
            break;
        case CSG_OFFSET: read_prim_offset(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_PROJECT: read_prim_project(model, solid, primitive, ptr, par, gco_ids, block, num_ents, status); break;
        case CSG_CLOSE: {
            // Passed by address as the reader demands; its value after the call is not used.
            int32_t import_flag = 1;
            read_prim_close(model, solid, primitive, ptr, par, gco_ids, block, num_ents, &import_flag, status);
            break;
        }
        case CSG_MACRO:
            // This reader takes the primitive before the solid, unlike the other calls. Both are
            // int32_t, so the compiler would not notice a swap. It is also the only one to use
            // detail_context and saved_masks.
            read_prim_macro(model, primitive, solid, detail_context, saved_masks, ptr, gco_ids, block, num_ents,
                            gco_id, status);
            break;
        default: *status = -1; break;
    }
    return true;
}

// The primitive's identifier as its TAG (options cnode and ppoint) and its
// colour as COLOUR (100, RGB).
void finish_primitive_entity(int32_t model, int32_t primitive, int32_t colour, gco_data* slots, int32_t id) {
    if (run_options.cnode != 0) {
        // The local status keeps a missing identifier from failing the primitive: the TAG is left
        // out and the COLOUR is still set.
        char text[KW_IDENT_TEXT_SIZE] = {0};
        int32_t length = 0, status = 0;
        get_entity_ident(model, &primitive, &length, text, &status);
        if (status == 0 && length > 0) set_tag_attribute(slots, id, text);
    }
    set_colour_attribute(slots, id, 100, entity_rgb(colour));
}

}  // namespace

// Every path returns 0, so the outcome must be taken from *status. For an until, *gco_id must hold
// the slot of the primitive to limit on entry.
int read_csg_primitive(int32_t model, int32_t solid, int32_t primitive, int32_t detail_context,
                       const int32_t* saved_masks, ReadIdMap gco_ids, gco_block* block, int32_t* num_ents,
                       int32_t* type, int32_t* gco_id, int32_t* status) {
    int32_t colour = 0;
    unsigned char ptr_bytes[96], par_bytes[96];
    read_prim_characteristics(&model, &solid, &primitive, type, &colour, ptr_bytes, par_bytes, status);
    // *type is -1 for a subtype without a row, but 0 for subtype 100 when polyhedral entities are
    // not allowed, so the message can show either.
    if (*status == 3032) {
        log_error("ERROR  : reading primitive - unsupported type %d - solid id %d\n", *type, solid);
        return 0;
    }
    if (*status != 0) {
        // The two placement statuses get an explaining line first; the general line below follows
        // for them as well.
        if (*status == KW_PRIM_SINGULAR_POSITIONING)
            log_error("ERROR  : positioning matrix of primitive %d cannot be inverted - solid id %d\n", primitive,
                      solid);
        if (*status == KW_PRIM_CORRUPT_VALUES)
            log_error("ERROR  : transform of primitive %d is damaged or holds a value that is not a number - solid id %d\n",
                      primitive, solid);
        log_error("ERROR  : %d reading primitive characteristics %d- solid id %d type\n", *status, solid, *type);
        return 0;
    }
    // Decoding has to wait for status 0, because the parent bytes are filled in as the last step
    // of read_prim_characteristics and hold nothing usable on its failures.
    double ptr[12], par[12];
    decode_prim_transform(ptr_bytes, ptr);
    decode_prim_transform(par_bytes, par);
    const bool debug = feature_debug();
    if (debug) {
        log_debug("<FEAT> : prim type %2d col %d\n", *type, colour);
        log_matrix("trasfc", ptr);
        log_matrix("traspa", par);
    }

    const KindRow& kind = kind_of(*type);
    if (debug && kind.debug) log_debug("%s", kind.debug);
    // Both refusals end in the unsupported message below: a draft with smart off is logged as type
    // 27 draft.
    if (kind.type < 0 || (kind.needs_smart && run_options.smart == 0)) {
        *status = -1;
    } else if (!read_kind(*type, model, solid, primitive, detail_context, saved_masks, colour, ptr, par, gco_ids,
                          block, num_ents, gco_id, status)) {
        // *status keeps the error set in read_kind, so the caller still sees the failure.
        return 0;
    }
    if (*status != 0) {
        // A reader that itself gives -1 is reported as unsupported too; other codes are reported
        // as read errors.
        if (*status == -1)
            log_error("ERROR  : Unsupported primitive type %d %s\n", *type, kind.name);
        else
            log_error("ERROR  : Error reading primitive type %d %s\n", *type, kind.name);
        return 0;
    }
    // With 7 slots in use after the reader, the id is 6. With none it is -1, which the range test
    // before the attributes rejects.
    if (kind.id == IdFrom::last_slot) *gco_id = *num_ents - 1;
    if (kind.id == IdFrom::none) *gco_id = 0;
    // The id logged here is the last slot in use, which for a skin or another reader-set kind can
    // differ from *gco_id.
    log_read("INFO : catia csol id %d - gco id %d - %s primitive processed\n", solid, *num_ents - 1, kind.name);
    // Attributes go on the entity that stands for the primitive, when there
    // is one: slot 0 included (a block may begin with a primitive).
    if (kind.id != IdFrom::none && *gco_id >= 0 && *gco_id < *num_ents && *gco_id < block->max_ents &&
        block->gco_data[*gco_id].header != nullptr)
        finish_primitive_entity(model, primitive, colour, block->gco_data, *gco_id);
    // An id out of range or a slot without a header only costs the attributes; *status is still 0
    // here.
    return 0;
}

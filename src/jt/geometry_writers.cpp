// Geometry and appearance writers (see the header): kernel bodies on parts.
#include "jt/geometry_writers.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "base/run_status.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "geometry/brep_link_check.h"
#include "jt/block_passes.h"
#include "jt/he_id_part_map.h"
#include "jt/primitive_output.h"
#include "parasolid/brep_to_ps_body.h"
#include "parasolid/ps_attributes.h"
#include "parasolid/ps_he_id_table.h"
#include "parasolid/ps_routes.h"
#include "parasolid/ps_signals.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/pk/pk.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"
#include "postread/xt_brep_results.h"

// ------------------------------------------------ kernel bodies on parts ---

namespace {

// Positions of the B-rep solids and open solids met in the process, for
// start_brep_range and start_osolid_range; never reset.
int brep_position = 0;
int open_solid_position = 0;

bool kwl_debug_set() { return std::getenv("KWL_DEBUG") != nullptr; }

// The entity at id when it lies in the block and is of one of the two types.
bool holds_type(const gco_block* block, int id, int type, int other_type = -1) {
    const gco_data* slot = block ? live_slot(block->gco_data, block->num_ents, id) : nullptr;
    if (!slot || !slot->entity) return false;
    return slot->header->entity_type == type || slot->header->entity_type == other_type;
}

// A body becomes the part's first body or a further one; the part keeps its
// bodies in order.
void attach_body(JtkPart* part, int body) { part->addXTBody(body); }

// Debug listing of a body: its face and edge counts and each edge's XT id and tag.
void list_body(int body) {
    int face_count = 0, edge_count = 0;
    PK_FACE_t* faces = nullptr;
    PK_EDGE_t* edges = nullptr;
    if (PK_BODY_ask_faces(body, &face_count, &faces) != 0) face_count = 0;
    if (PK_BODY_ask_edges(body, &edge_count, &edges) != 0) edge_count = 0;
    log_info("There are %d faces in the body \n", face_count);
    log_info("There are %d edges in the body \n", edge_count);
    for (int i = 0; edges && i < edge_count; i++)
        log_info("EDGE %d ID %d PS Tag %d\n", i, get_xt_entity_id(edges[i]), edges[i]);
    PK_MEMORY_free(faces);
    PK_MEMORY_free(edges);
}

// A body made for the part: merged (option mergen), attached, and listed
// when the debug listing is on.
void place_body(JtkPart* part, int body, bool listing) {
    if (run_options.mergen) merge_body_entities(body);
    attach_body(part, body);
    if (listing) list_body(body);
}

// The bodies made of each B-rep solid of the output, by tag: the record of
// the solid each belongs to, so that a body the JT write could not finish
// fails its solid.
std::map<int, size_t>& body_records() {
    static std::map<int, size_t> records;
    return records;
}

// The solid's record counts as successful; errors raised while it was made
// are forgiven when the run had none before it.
void mark_solid_written(size_t record, int errors_before) {
    xt_bsolid_results()[record].success = 1;
    if (errors_before == 0 && error_counter != 0) error_counter = 0;
}

// A solid during whose kernel work an interrupt arrived: the operation under
// way was stopped, so whatever was made of the solid may lack part of it.
// Its bodies are deleted, its record stays failed, and the run counts a
// write problem; -1.
int fail_interrupted_solid(int id, std::vector<int>& bodies, int body) {
    if (body != 0) bodies.push_back(body);
    for (int each : bodies) {
        int ifail = 0;
        DELENT(&each, &ifail);
    }
    log_error_progress_only("Solid GCO Id %d not written: interrupted during its kernel work\n", id);
    screen_error("ERROR : Solid GCO Id %d not written: interrupted during its kernel work\n", id);
    error_counter = 1;
    if (write_status >= 0) ++write_status;
    return -1;
}

}  // namespace

int put_brep_xt(gco_block* block, int id, JtkPart* part, int part_id) {
    const bool listing = kwl_debug_set() || run_options.print_face != -1;
    ++brep_position;
    if (run_options.start_brep_range > 0 && run_options.start_brep_range != brep_position) {
        log_info("Omit XT Brep index %d\n", brep_position);
        return 0;
    }
    if (!part || !holds_type(block, id, GCO_BREP)) {
        log_error("Brep GCO Id %d not written: it is not a B-rep solid of the model\n", id);
        return -1;
    }
    const int errors_before = error_counter;
    const int interrupts_before = ps_interrupts_caught();
    auto interrupted = [&] { return ps_interrupts_caught() != interrupts_before; };
    xt_bsolid_results().push_back(bsolid_result{0, block->gco_data[id].he_id, id, 0, 0});
    const size_t record = xt_bsolid_results().size() - 1;

    // The bodies of a fallback route; the vector grows as the route needs,
    // so no route can write past it.
    std::vector<int> bodies;
    int body = 0, made = 0, failed = 0;
    bool fell_back = false;
    if (run_options.split_brep) {
        fell_back = true;
        open_solid_to_ps_bodies(block, id, &bodies, &made, &failed);
    } else if (brep_to_ps_body(block, id, &body) < 0) {
        fell_back = true;
        body = 0;
        // An interrupted solid is not tried again by a fallback: it fails below.
        if (!interrupted()) {
            if (run_options.ps_fix_osol && check_brep_solid(block, id) == 0)
                brep_to_ps_by_face_separation(block, id, &bodies, &made, &failed);
            else
                open_solid_to_ps_bodies(block, id, &bodies, &made, &failed);
        }
    }
    xt_bsolid_results()[record].good_faces += made;
    xt_bsolid_results()[record].failed_faces += failed;
    if (interrupted()) return fail_interrupted_solid(id, bodies, body);
    for (int each : bodies) body_records()[each] = record;
    if (body != 0) body_records()[body] = record;

    int status = 0;
    if (!bodies.empty()) {
        for (int each : bodies) {
            PK_BODY_type_t type = 0;
            if (PK_BODY_ask_type(each, &type) == 0 && type == KI_body_solid) {
                log_info("INFO : Solid Body successfully created by Sewing\n");
                mark_solid_written(record, errors_before);
            } else if (!run_options.split_brep) {
                error_counter = 1;
            }
            place_body(part, each, listing);
        }
        map_solid_faces_edges_to_part(block, id, part_id);
    } else if (body != 0) {
        mark_solid_written(record, errors_before);
        place_body(part, body, listing);
        map_solid_faces_edges_to_part(block, id, part_id);
    } else if (fell_back) {
        // Nothing was made of a solid that has faces: the output lacks it,
        // and the record and the run say so (the routes have said why).
        error_counter = 1;
        status = -1;
    } else {
        mark_solid_written(record, errors_before);   // a solid without faces: nothing to write
    }
    if (run_options.validate_XT) validate_xt_solid_bodies(id, part);
    return status;
}

void forget_solid_bodies() { body_records().clear(); }

int fail_solid_of_body(int body) {
    const auto found = body_records().find(body);
    if (found == body_records().end() || found->second >= xt_bsolid_results().size()) return -1;
    bsolid_result& result = xt_bsolid_results()[found->second];
    result.success = 0;
    return result.gco_id;
}

int put_open_solid_xt(gco_block* block, int id, JtkPart* part) {
    ++open_solid_position;
    if (run_options.start_osolid_range > 0 && run_options.start_osolid_range != open_solid_position) {
        log_info("Omit XT Open Solid index %d\n", open_solid_position);
        return 0;
    }
    const bool listing = kwl_debug_set();
    if (!part || !holds_type(block, id, GCO_OPEN_SOLID, GCO_BREP)) {
        log_error("Open solid GCO Id %d not written: it is not an open solid of the model\n", id);
        return -1;
    }
    open_solid_results& counts = xt_open_solid_results();
    counts.processed++;
    std::vector<int> bodies;
    open_solid_to_ps_bodies(block, id, &bodies, &counts.good_faces, &counts.failed_faces);
    for (int each : bodies) {
        if (run_options.mergen) merge_body_entities(each);
        attach_body(part, each);
    }
    if (listing)
        for (int each : bodies) list_body(each);
    if (run_options.validate_XT) validate_xt_open_solid_bodies(id, part);
    return bodies.empty() ? -1 : 0;
}

int put_surface_xt(gco_block* block, int id, JtkPart* part) {
    log_info("Processing Surface %d\n", id);
    open_solid_results& counts = xt_open_solid_results();
    counts.processed++;
    int body = 0;
    if (part) surface_to_ps_sheet_body(block, id, &body);
    if (body <= 0) {
        counts.failed_faces++;
        return -1;
    }
    counts.good_faces++;
    attach_body(part, body);
    return 0;
}

int put_psol_xt(gco_block* block, int id, JtkPart* part) {
    int body = 0;
    const char* kind = "unknown";
    int status = -1;
    if (part && holds_type(block, id, GCO_PSOL))
        status = primitive_to_ps_body(block, id, &body, &kind);
    if (status != 0 || body == 0) {
        log_error("ERROR: Failed to create primitive solid %d type %s\n", id, kind ? kind : "unknown");
        return status != 0 ? status : -1;
    }
    log_info("INFO : Primitive solid %d type %s created PS tag %d\n", id, kind ? kind : "unknown", body);
    attach_body(part, body);
    return 0;
}

int merge_body_entities(int body) {
    int fail = 0;
    MERGEN(&body, &fail);
    if (fail == 0)
        log_info("INFO : Entities merged via MERGEN on tag %d \n", body);
    else if (fail != KI_nothing_merged)
        log_info("INFO : Return code %d from MERGEN call for BODY tag %d \n", fail, body);
    return fail;
}

namespace {

void map_entries(const std::vector<solid_he_id_entry>& entries, int part_id) {
    for (const solid_he_id_entry& entry : entries) {
        if (entry.he_id > 0) he_id_part_map.addTo(entry.he_id, part_id);
        for (int32_t copy : entry.copies)
            if (copy > 0) he_id_part_map.addTo(copy, part_id);
    }
}

}  // namespace

// Not stopped by disable_part_mapping_table: the PMI of solids written as
// kernel bodies finds its part only through this map.
int map_solid_faces_edges_to_part(gco_block* block, int id, int part_id) {
    if (solid_he_id_table.empty() || !holds_type(block, id, GCO_BREP, GCO_OPEN_SOLID)) return 0;
    const int row = he_id_table_index().row_before_end(solid_he_id_table, block->gco_data[id].he_id);
    if (row < 0) return 0;
    map_entries(solid_he_id_table[static_cast<size_t>(row)].faces, part_id);
    map_entries(solid_he_id_table[static_cast<size_t>(row)].edges, part_id);
    return 0;
}


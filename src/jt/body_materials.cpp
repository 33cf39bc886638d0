// Materials on the faces of the kernel bodies of a JT part, and the kernel
// check report of the bodies (option validate_XT).
#include <cstdint>
#include <vector>

#include "base/message_log.h"
#include "gco/gco_types.h"
#include "gco/live_entities.h"
#include "jt/geometry_writers.h"
#include "jt/materials.h"
#include "parasolid/ps_he_id_table.h"
#include "platform/jtk/jtk_hierarchy.h"
#include "platform/jtk/jtk_xt_body.h"
#include "platform/pk/pk.h"

namespace {

// What the scan for a material entity has found in the block being written.
// Every leaf part asks, so the answer is kept: slots below `scanned` hold no
// material (or `found` is one), and only slots appended since are looked at.
// The scan starts again for another block or slot array, when the block has
// shrunk, and when the material found is gone; reset_body_material_scan
// forgets it at the start of every export.
struct MaterialScan {
    // block and slots are kept only to be compared with the next call's block, never to read
    // through.
    const gco_block* block = nullptr;
    const gco_data* slots = nullptr;
    // Index of the next slot to look at. When a material is found it stays on that slot.
    int32_t scanned = 0;
    int32_t found = -1;
};
// One result for the whole program, so asking in turn about two blocks starts the scan again each
// time.
MaterialScan material_scan;

// Cheap when repeated: after 100 slots without a material, a block that grew to 105 has only slots
// 100 to 104 examined.
bool block_has_material_entity(const gco_block* block) {
    if (!block) return false;
    MaterialScan& scan = material_scan;
    // The array pointer is compared as well as the block, since a block whose slots have moved
    // keeps its own address. A fresh MaterialScan starts at slot 0 with nothing found.
    if (scan.block != block || scan.slots != block->gco_data || scan.scanned > block->num_ents) scan = MaterialScan{};
    scan.block = block;
    scan.slots = block->gco_data;
    if (scan.found >= 0) {
        // The remembered slot is tested on every call, because the material may have been deleted
        // or retyped since it was found.
        if (live_type(block->gco_data, block->num_ents, scan.found) == GCO_MATERIAL) return true;
        scan.found = -1;
        scan.scanned = 0;
    }
    for (; scan.scanned < block->num_ents; scan.scanned++) {
        if (live_type(block->gco_data, block->num_ents, scan.scanned) == GCO_MATERIAL) {
            scan.found = scan.scanned;
            return true;
        }
    }
    return false;
}

// State names of the kernel's body check faults.
struct StateName {
    int state;
    const char* name;
};
const StateName kStateNames[] = {
    {13801, "BODY_state_inside_out"}, {13802, "BODY_state_corrupt"}, {13803, "TOPOL_state_no_geom"},
    {13804, "FACE_state_self_int"}, {13805, "GEOM_state_self_intersection"}, {13806, "GEOM_state_degenerate"},
    {13808, "ENTITY_state_invalid"}, {13810, "TOPOL_state_size_box"}, {13812, "TOPOL_state_check_fail"},
    {13816, "FACE_state_bad_face_face"}, {13817, "EDGE_state_open"}, {13818, "EDGE_state_bad_vertex"},
    {13819, "EDGE_state_reversed"}, {13820, "EDGE_state_bad_spcurve"}, {13821, "EDGE_state_vertices_touch"},
    {13822, "FACE_state_bad_vertex"}, {13823, "FACE_state_bad_edge"}, {13824, "FACE_state_bad_edge_order"},
    {13825, "FACE_state_no_vtx_at_sing"}, {13826, "FACE_state_bad_loops"}, {13827, "TOPOL_state_not_G1"},
    {13828, "REGION_state_bad_shells"}, {13829, "FACE_state_check_fail"}, {13830, "FACE_state_bad_wire_fa_ed"},
    {13831, "EDGE_state_bad_wire_ed_ed"}, {13832, "EDGE_state_bad_face_order"},
    {13833, "SHELL_state_bad_topol_geom"}, {13834, "SHELL_state_bad_sh_sh"}, {13835, "BODY_state_bad_regions"},
    {13836, "BODY_state_invalid_ident"}, {13837, "EDGE_state_open_normnal"},
    {13838, "EDGE_state_bad_vertex_normnal"}, {13839, "EDGE_state_bad_sp_normnal"},
    {13840, "EDGE_state_reversed_normnal"}, {13841, "ATTDEF_state_bad_name"}, {13842, "ATTRIB_state_bad_string"},
    {13843, "ATTRIB_state_invalid_att"}, {13844, "ATTRIB_state_bad_data_len"},
    {13845, "ATTRIB_state_bad_ustring"}, {13846, "ATTRIB_state_byte_oor"}, {13847, "ATTRIB_state_empty_field"},
    {13848, "ATTRIB_state_int_oor"}, {13849, "ATTRIB_state_non_unit_vec"}, {13850, "ATTRIB_state_real_oor"},
    {13851, "ATTRIB_state_short_oor"}, {13852, "ATTRIB_state_p_vector_oor"}, {16401, "BODY_state_ok"},
    {16402, "FACE_state_redundant"}, {16403, "CURVE_state_inconsistent"}, {16405, "LOOP_state_invalid"},
    {16406, "EDGE_state_bad_order"}};

// Returns null for a code that is not in the table; validate_bodies then prints the bare number,
// so an unlisted state still reaches the log.
const char* state_name(int state) {
    for (const StateName& s : kStateNames)
        if (s.state == state) return s.name;
    return nullptr;
}

// Checks the bodies of the part one by one and only reports: faults go to the log and the bodies
// are not changed. what is just the word printed before the id.
void validate_bodies(int id, JtkPart* part, const char* what) {
    if (!part) return;
    for (int i = 0; i < part->numXTBodies(); i++) {
        const int body = part->getXTBody(i);
        // Body 0 stands for no body and is passed over without a log line.
        if (body == 0) continue;
        std::vector<JtBodyFault> faults;
        check_ps_body(body, &faults);
        log_info("****************************************************************\n");
        if (faults.empty()) {
            log_info("Validate GCO %s %d - Checked Okay\n", what, id);
            continue;
        }
        // The number printed is at most 10, the limit check_ps_body sets for one body.
        log_info("Validate GCO %s %d - Checked %d Faults\n", what, id, static_cast<int>(faults.size()));
        for (size_t k = 0; k < faults.size(); k++) {
            const JtBodyFault& f = faults[k];
            const char* name = state_name(f.state);
            if (name)
                log_info("\tFault[%d] [%s] related tokens %d %d - location %f %f %f\n", static_cast<int>(k), name,
                         f.entities[0], f.entities[1], f.location[0], f.location[1], f.location[2]);
            else
                log_info("\tFault[%d] code %d related tokens %d %d - location %f %f %f\n", static_cast<int>(k),
                         f.state, f.entities[0], f.entities[1], f.location[0], f.location[1], f.location[2]);
        }
    }
}

}  // namespace

// Needed because a new block can be allocated at the address of a released one. The pointer
// comparison would then take it for the old block and skip slots that were never looked at.
void reset_body_material_scan() { material_scan = MaterialScan{}; }

// Relies on the table built by make_he_ids_unique, which gives a face he_id repeated in a later
// solid a new number, so that the id leads to one solid. With an empty table the answer is 0, and
// face_id and solid_id are written only on a match; either may be null.
int find_face_by_he_id(gco_block*, int he_id, int* face_id, int* solid_id) {
    for (const solid_he_id_row& row : solid_he_id_table) {
        // The closing row has he_id -1 and no faces, so the search ends here.
        if (row.he_id < 0) break;
        const solid_he_id_entry* found = nullptr;
        // The loop does not stop at a match, so when a row holds the he_id twice the last entry is
        // taken.
        for (const solid_he_id_entry& entry : row.faces)
            if (entry.he_id == he_id) found = &entry;
        if (found) {
            if (face_id) *face_id = found->gco_id;
            if (solid_id) *solid_id = row.gco_id;
            return 1;
        }
    }
    return 0;
}

// Goes through body, region, shell and face, and links each kernel face to the block by its entity
// id, which is looked up as a he_id. The return value is 0 on every path, so problems show only in
// the log.
int addBodyMaterial(gco_block* block, JtkUnitHierarchy* node) {
    // Asked first, so that a block without materials never has its bodies opened for editing.
    if (!block_has_material_entity(block)) {
        log_info("No Materials, so skip addBodyMaterial\n");
        return 0;
    }
    if (!node || node->typeID() != JtkPART) return 0;
    auto* part = static_cast<JtkPart*>(node);
    if (part->numXTBodies() == 0) return 0;
    // Has to succeed before single bodies are fetched with getXTBodyForEditing below.
    if (part->getXTBodiesForEditing() != 1) {
        log_info("Failed to generate XT Bodies For Editing \n");
        return 0;
    }
    for (int j = 0; j < part->numXTBodies(); j++) {
        JtkXTBody* body = nullptr;
        int error = 0;
        // A body that cannot be fetched is logged and left out; the others still get their
        // materials.
        if (part->getXTBodyForEditing(j, body, error) != 1 || error != 0 || !body) {
            log_info("Failed to retrieve added body %d error %d\n", j, error);
            continue;
        }
        // Declared inside the body loop so that the material of one body cannot carry over to the
        // next.
        JtkMaterial* body_material = nullptr;
        int body_row = -1, body_plain = 0, face_plain = 0;
        for (int r = 0; r < body->numRegions(); r++) {
            JtkXTRegion* region = body->getRegion(r);
            // A null region simply ends this loop, as a null shell ends the one below.
            for (int s = 0; region && s < region->numShells(); s++) {
                JtkXTShell* shell = region->getShell(s);
                for (int f = 0; shell && f < shell->numFaces(); f++) {
                    JtkXTFace* face = shell->getFace(f);
                    if (!face) continue;
                    const int he_id = face->getEntityId();
                    int face_id = -1, solid_id = -1, face_row = -1;
                    JtkMaterial* face_material = nullptr;
                    if (he_id >= 0 && find_face_by_he_id(block, he_id, &face_id, &solid_id)) {
                        face_plain = get_jt_material(block, face_id, nullptr, &face_material, &face_row);
                        // The solid's material is looked up only until one is found and is then
                        // kept for the remaining faces of the body.
                        if (!body_material) body_plain = get_jt_material(block, solid_id, nullptr, &body_material, &body_row);
                    }
                    // A face's own material normally wins. It gives way only when its flag is set
                    // while the body's is not: with face_plain 1 and body_plain 0 the face takes
                    // the body material, with both 1 it keeps its own.
                    if (face_plain && !body_plain && body_material) face_material = nullptr;
                    if (face_material) {
                        face->attachMaterial(face_material);
                        log_debug("Adding Face Material id %d to Face %d : he_id %d region %d shell %d dacade %d \n",
                                  face_row, face_id, he_id, r, s, f);
                    } else if (body_material) {
                        face->attachMaterial(body_material);
                        log_debug("Adding Body Material id %d to Face %d : he_id %d region %d shell %d dacade %d\n",
                                  body_row, face_id, he_id, r, s, f);
                    }
                }
            }
        }
    }
    return 0;
}

// Copies the kernel's findings into faults, which is emptied first and may be null when only the
// result code is wanted. The code returned is the one from PK_BODY_check, with 0 for success.
int check_ps_body(int body, std::vector<JtBodyFault>* faults) {
    if (faults) faults->clear();
    PK_BODY_check_o_t options;
    options.o_t_version = 5;
    // The kernel stops at ten faults, which also bounds the log output for a badly damaged body.
    options.max_faults = 10;
    const int checks[14] = {18284, 18291, 25942, 18303, 18311, 18321, 18331,
                            18341, 18351, 18361, 23651, 23661, 24720, 25230};
    // The array length, this loop bound and the room in options.checks have to agree when a check
    // is added or removed.
    for (int i = 0; i < 14; i++) options.checks[i] = checks[i];
    int count = 0;
    PK_check_fault_t* list = nullptr;
    const int result = PK_BODY_check(body, &options, &count, &list);
    // The array is read only after a successful call; otherwise faults stays empty.
    if (result == 0 && faults && list)
        for (int i = 0; i < count; i++) {
            JtBodyFault f;
            f.state = list[i].state;
            f.entities[0] = list[i].entity_1;
            f.entities[1] = list[i].entity_2;
            for (int k = 0; k < 3; k++) f.location[k] = list[i].point[k];
            faults->push_back(f);
        }
    // The kernel's array is the caller's to release.
    PK_MEMORY_free(list);
    return result;
}

// Differs from the open solid variant only in the word logged; the checks are the same.
void validate_xt_solid_bodies(int id, JtkPart* part) { validate_bodies(id, part, "Solid"); }

void validate_xt_open_solid_bodies(int id, JtkPart* part) { validate_bodies(id, part, "Open Solid"); }

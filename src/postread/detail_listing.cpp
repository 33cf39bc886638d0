// Detail listings (see the header).
//
// Sections: framing; B-rep and open solids; facetted solids; primitive
// solids; CSG solids; instances.
#include "postread/detail_listing.h"

#include <cstdlib>
#include <string>

#include "base/containers/string_list.h"
#include "gco/gco_types.h"
#include "gco/id_walks.h"
#include "gco/objects/assembly_objects.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "gco/well_known_attributes.h"
#include "gco/live_entities.h"

namespace {

// ---- Framing ------------------------------------------------------------------

void print_border() { KW_LIST_LINE("      +----------------------------------+\n"); }

// The closing border of a solid listing and the empty line after it.
void close_listing() {
    print_border();
    KW_LIST_LINE("\n");
}

// One counted line of a detail block.
void print_count(const char* name, int64_t value) {
    // KW_LIST_LINE expands its arguments twice, once for the console and once for the log, so
    // nothing with a side effect may be passed to it. Left alignment in 13 columns keeps the
    // values under one another.
    KW_LIST_LINE("                       %-13s %-8d\n", name, static_cast<int>(value));
}

// ---- B-rep and open solids -------------------------------------------------------

struct brep_counts {
    // Face uses over all shells. Each one also falls in exactly one of the three counters below,
    // so faces equals planes + surfaces + other_surfaces.
    int64_t faces = 0;
    int64_t planes = 0;
    int64_t surfaces = 0;
    int64_t other_surfaces = 0;
    edge_statistics edges{};

    // Plain sums for the one-block listing. An edge or vertex shared by two solids is not matched
    // between them, because the seen lists last for one count_brep_solid call only.
    void add(const brep_counts& other) {
        faces += other.faces;
        planes += other.planes;
        surfaces += other.surfaces;
        other_surfaces += other.other_surfaces;
        edges.edges += other.edges.edges;
        edges.other_curves += other.edges.other_curves;
        edges.string_sections += other.edges.string_sections;
        edges.arcs += other.edges.arcs;
        edges.conics += other.edges.conics;
        edges.vertices += other.edges.vertices;
    }
};

// Walks the shells, faces, face domains and edges of one solid. A solid that cannot be found as
// the wanted type, or has no face arrays, gives all zeros, so its block still prints with Faces 0
// and Edges 0.
brep_counts count_brep_solid(gco_data* slots, int32_t num_ents, int32_t id, int type, int32_t model_vertices) {
    brep_counts counts;
    const gco_brep* solid = live_object<gco_brep>(slots, num_ents, id, type);
    if (!solid || !solid->nfaces || !solid->faceid) return counts;
    // Shared by all faces of the solid, so that an edge used by two neighbouring faces can be
    // recognised the second time.
    Generic_Int_List seen_edges;
    Generic_Int_List seen_vertices;
    // faceid is one flat array over all shells, so position runs on from shell to shell: with
    // nfaces {2, 3} the second shell's faces are at positions 2 to 4.
    int64_t position = 0;
    for (int32_t s = 0; s < solid->nshells; ++s) {
        for (int32_t f = 0; f < solid->nfaces[s]; ++f, ++position) {
            ++counts.faces;
            const gco_face* face = live_object<gco_face>(slots, num_ents, solid->faceid[position], GCO_FACE);
            // A face that is not live gives 0 here, and so is still counted, under other surfaces.
            const int surface = face ? live_type(slots, num_ents, face->surfid) : 0;
            if (surface == GCO_PLANE) ++counts.planes;
            else if (surface == GCO_PSURFACE) ++counts.surfaces;
            else ++counts.other_surfaces;
            // Only the edges are skipped; the loop header still advances position, so the next
            // face is read from its own place.
            if (!face || !face->nedges || !face->edgeptr) continue;
            // edgeptr is flat over the face's domains in the same way: with nedges {4, 1} the
            // second domain's single edge is at index 4.
            int64_t use = 0;
            for (int32_t d = 0; d < face->ndom; ++d) {
                for (int32_t k = 0; k < face->nedges[d]; ++k, ++use) {
                    const int32_t edge = face->edgeptr[use];
                    // Ids of zero or less are passed over, but use has to advance past them to
                    // stay in step with nedges.
                    if (edge > 0)
                        count_edge_statistics(slots, num_ents, edge, &counts.edges, &seen_edges, &seen_vertices,
                                              model_vertices > 0 ? 1 : 0);
                }
            }
        }
    }
    return counts;
}

void print_brep_counts(const brep_counts& c) {
    print_count("Faces", c.faces);
    if (c.planes > 0) print_count("Planes", c.planes);
    if (c.surfaces > 0) print_count("Surfaces", c.surfaces);
    if (c.other_surfaces > 0) print_count("Other Surfs", c.other_surfaces);
    print_count("Edges", c.edges.edges);
    if (c.edges.other_curves > 0) print_count("Curves", c.edges.other_curves);
    if (c.edges.string_sections > 0) print_count("Lines", c.edges.string_sections);
    if (c.edges.arcs > 0) print_count("Arcs", c.edges.arcs);
    if (c.edges.conics > 0) print_count("Conics", c.edges.conics);
    if (c.edges.vertices > 0) print_count("Vertices", c.edges.vertices);
}

}  // namespace

// At level 2 and above each solid of the type is printed as it is counted; below that the counts
// gather in total and are printed once after the loop. Solids of other types in the list are
// passed over and do not use up a number.
void list_brep_solid_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int type,
                             int level, int32_t model_vertices) {
    const bool open = type == GCO_OPEN_SOLID;
    print_border();
    brep_counts total;
    int number = 0;
    for (const listed_solid& solid : solids) {
        if (solid.type != type) continue;
        ++number;
        const brep_counts counts = count_brep_solid(slots, num_ents, solid.id, type, model_vertices);
        if (level >= 2) {
            if (open) KW_LIST_LINE("    Open solid (%d)   \n", number);
            else KW_LIST_LINE("        Bsolid (%d)   \n", number);
            print_brep_counts(counts);
        } else {
            total.add(counts);
        }
    }
    if (level < 2) {
        if (number >= 2) {
            if (open) KW_LIST_LINE("    Open solids  \n");
            else KW_LIST_LINE("        Bsolids  \n");
        } else {
            if (open) KW_LIST_LINE("    Open solid   \n");
            else KW_LIST_LINE("        Bsolid   \n");
        }
        print_brep_counts(total);
    }
    close_listing();
}

// ---- Facetted solids ---------------------------------------------------------------

void list_fsol_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int type,
                       int level) {
    // fsol and fsol2 are separate structures, so each form is looked up as its own type; only the
    // point and facet counts are taken from them, and the rest is common.
    const bool second_form = type == GCO_FSOL2;
    print_border();
    int64_t vertices = 0;
    int64_t facets = 0;
    int number = 0;
    for (const listed_solid& solid : solids) {
        if (solid.type != type) continue;
        ++number;
        // Both stay zero when the object is not found; the solid still gets its number and, at
        // level 2, its block.
        int32_t points = 0;
        int32_t groups = 0;
        if (second_form) {
            if (const fsol2* object = live_object<fsol2>(slots, num_ents, solid.id, type)) {
                points = object->npts;
                groups = object->nfac;
            }
        } else if (const fsol* object = live_object<fsol>(slots, num_ents, solid.id, type)) {
            points = object->npts;
            groups = object->nfac;
        }
        if (level >= 2) {
            if (second_form) KW_LIST_LINE("        Fsolid2 (%d)   \n", number);
            else KW_LIST_LINE("        Fsolid (%d)   \n", number);
            print_count("Vertices", points);
            print_count("Facets", groups);
        }
        vertices += points;
        facets += groups;
    }
    if (level < 2) {
        if (second_form) KW_LIST_LINE("        Fsolids2  \n");
        else KW_LIST_LINE("        Fsolids  \n");
        print_count("Vertices", vertices);
        print_count("Facets", facets);
    }
    close_listing();
}

void list_fsol2_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int level) {
    list_fsol_details(slots, num_ents, solids, GCO_FSOL2, level);
}

// ---- Primitive solids ------------------------------------------------------------

void list_primitive_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids) {
    // Sub-types 1 to 16 keep the listing's long-standing names, 16 (a hole,
    // which no reader makes) counting as unknown with any sub-type out of
    // range. The features of smart solids (17 to 31) are counted by their
    // own kind after them, so that a fillet is not listed as unknown.
    constexpr int kKinds = 31;
    // This is an index, not a sub-type: sub-type 16 sits at 16 - 1 = 15. Sub-types such as 0 (also
    // used for a solid without a live object) or 40 land here too.
    constexpr int kUnknown = 15;   // counter of sub-type 16
    // The name of sub-type n is at index n - 1, for example Fillet for 23 at index 22. The order
    // has to follow the sub-type numbers, and the array needs a name for all kKinds entries, since
    // a missing one would be a null pointer given to %s.
    static const char* const kinds[kKinds] = {
        "Sphere", "Ppiped",  "Cylinder", "Cone",   "Torus",  "Vase",         "Pipe",   "Prism",
        "Pyramid", "Plane", "Close",    "Offset", "Project", "Volume",      "Isol",   "<unknown primitive type>",
        "Slot",   "Groove",  "Pocket",   "Boss",   "Pad",     "User feature", "Fillet", "Draft",
        "Chamfer", "Shell", "Guided sweep", "Instance", "Transform", "Variable fillet", "Thickness"};
    int32_t counts[kKinds] = {};
    for (const listed_solid& solid : solids) {
        if (solid.type != GCO_PSOL) continue;
        const psol* object = live_object<psol>(slots, num_ents, solid.id, GCO_PSOL);
        const int32_t subtype = object ? object->subtype : 0;
        ++counts[(subtype >= 1 && subtype <= kKinds) ? subtype - 1 : kUnknown];
    }
    print_border();
    for (int k = 0; k < kKinds; ++k)
        if (counts[k] > 0) KW_LIST_LINE("        %-7d Primitives  -  Type '%s'\n", counts[k], kinds[k]);
    close_listing();
}

// ---- CSG solids ----------------------------------------------------------------------

void list_csg_solid_details(gco_data* slots, int32_t num_ents, const std::vector<listed_solid>& solids, int level) {
    struct operation_group {
        int32_t operations;   // operation count of the group's solids
        int32_t solids;       // solids in the group
    };
    std::vector<operation_group> groups;   // newest group first
    int32_t number = 0;
    int64_t operations = 0;
    for (const listed_solid& solid : solids) {
        if (solid.type != GCO_CSOL) continue;
        const csol* object = live_object<csol>(slots, num_ents, solid.id, GCO_CSOL);
        const int32_t count = object ? object->nops : 0;
        ++number;
        operations += count;
        bool found = false;
        for (operation_group& group : groups) {
            if (group.operations != count) continue;
            ++group.solids;
            found = true;
            break;
        }
        // Inserting at the front puts the group made last first: solids with 3, 5 and 3 operations
        // give the groups 5 (one solid) and 3 (two solids). The vector is changed only after the
        // search loop has ended, as inserting would invalidate its iterators.
        if (!found) groups.insert(groups.begin(), operation_group{count, 1});
    }
    if (level < 2) {
        KW_LIST_LINE("        %-7d CSGsols  -  %-3d operations in total\n", number, static_cast<int>(operations));
    } else {
        print_border();
        for (const operation_group& group : groups)
            KW_LIST_LINE("        %-7d CSGsols  -  %-3d operations each\n", group.solids, group.operations);
    }
    close_listing();
}

// ---- Instances -------------------------------------------------------------------------

namespace {

struct detail_group {
    int32_t detail_id;     // the detail the instances place
    int32_t instances;     // instances of the detail in the list
    int32_t subordinate;   // of them, those with usage 'g'
    std::string name;      // the detail's name text, or "BLANK"
};

// The members of a detail counted by kind, as lines under its heading.
void print_detail_members(gco_data* slots, int32_t num_ents, int32_t detail_id) {
    entity_statistics counts;
    init_entity_statistics(&counts);
    // An id that is not a live detail prints no lines, leaving just the heading above.
    if (live_type(slots, num_ents, detail_id) != GCO_DETAIL) return;
    count_detail_statistics(slots, num_ents, detail_id, &counts);
    const struct {
        const char* name;
        int32_t value;
    } lines[] = {{"Points", counts.points},       {"Lines", counts.lines},         {"Strings", counts.strings},
                 {"Arcs", counts.arcs},           {"Conics", counts.conics},       {"Surfaces", counts.psurfaces},
                 {"Planes", counts.planes},       {"Faces", counts.faces},         {"Bsolids", counts.bsolids},
                 {"Open solids", counts.open_solids}, {"Fsolids", counts.fsols},    {"Primitives", counts.psols},
                 {"CSG Solids", counts.csols},    {"Texts", counts.texts},         {"Dimensions", counts.dimensions},
                 {"Dittos", counts.dittos}};
    for (const auto& line : lines)
        if (line.value > 0) print_count(line.name, line.value);
}

}  // namespace

// Groups the instances by detail in one pass, then prints a line for each group. The layout of the
// lines depends on whether any instance is subordinate, which is known only after the pass.
void list_ditto_details(gco_data* slots, int32_t num_ents, const std::vector<int32_t>& instances, int level) {
    std::vector<detail_group> groups;   // newest group first
    bool any_subordinate = false;
    for (int32_t id : instances) {
        const ditto* instance = live_object<ditto>(slots, num_ents, id, GCO_DITTO);
        if (!instance) continue;
        // Reading the slot directly is possible because the lookup above succeeded, so id is in
        // range and live.
        const bool subordinate = slots[id].header->usage == 'g';
        any_subordinate = any_subordinate || subordinate;
        // Points into groups and is used only within this pass of the loop, because a later
        // insertion moves the elements. At most one candidate matches, as a group is made only for
        // a detail that has none yet.
        detail_group* group = nullptr;
        for (detail_group& candidate : groups)
            if (candidate.detail_id == instance->detail_id) group = &candidate;
        if (!group) {
            detail_group made{instance->detail_id, 0, 0, "BLANK"};
            // get_text_attribute is not told the number of slots, so the range is checked here; a
            // detail id out of range takes the same path as a detail without a name.
            char* name = (instance->detail_id >= 0 && instance->detail_id < num_ents)
                             ? get_text_attribute(slots, instance->detail_id)
                             : nullptr;
            if (name) made.name = name;
            else screen_error("Error getting gco detail name for gco id %d\n", instance->detail_id);
            // The text has been copied into made.name by now, and freeing a null pointer does
            // nothing.
            std::free(name);
            groups.insert(groups.begin(), made);
            group = &groups.front();
        }
        ++group->instances;
        if (subordinate) ++group->subordinate;
    }
    print_border();
    for (const detail_group& group : groups) {
        // Three forms that keep the word Dittos in one column within a listing: once any instance
        // is subordinate, groups that have some show their number in brackets, and the others get
        // 11 blanks in place of the bracket and its surrounding spaces.
        if (!any_subordinate)
            KW_LIST_LINE("        %-7d Dittos  -  Detail '%s'\n", group.instances, group.name.c_str());
        else if (group.subordinate > 0)
            KW_LIST_LINE("        %-7d (%-3d sub) Dittos  -  Detail '%s'\n", group.instances, group.subordinate,
                         group.name.c_str());
        else
            KW_LIST_LINE("        %-7d           Dittos  -  Detail '%s'\n", group.instances, group.name.c_str());
    }
    if (level >= 2) {
        for (const detail_group& group : groups) {
            KW_LIST_LINE("\n          Detail '%s' -\n", group.name.c_str());
            print_detail_members(slots, num_ents, group.detail_id);
        }
    }
    print_border();
}

// Tolerant modelling of kernel edges and vertices (see ps_body_fixes.h): the
// EDGE_TOL and VERTEX_TOL of the GCO solid become the kernel tolerances of
// its edges and vertices (SETLEN), with smaller or larger values tried when
// the kernel refuses one; after a body check with faults a tolerance can
// mend, the body is rolled back to the mark set before the first tolerances
// and they are applied again with a larger factor.
//
// Tolerances are metres: the model value divided by the kernel scale, at
// least the pstolmin option. A value that is not a number or not above
// 5e-9 m is no tolerance: the entity keeps the one it has.
#include <cmath>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "parasolid/ps_body_fixes.h"
#include "parasolid/ps_kernel.h"
#include "parasolid/ps_tolerance_attributes.h"
#include "parasolid/ps_topology.h"
#include "platform/pk/pk_classic.h"
#include "platform/pk/pk_tokens.h"

namespace {

constexpr double kNoTolerance = 5e-9;   // metres: a tolerance at or below this is none

double factor_of(int factor) { return factor < 2 ? 1.5 : static_cast<double>(factor); }

// The entity's identifier for the diagnostic lines.
int identifier(int tag) {
    int id = 0, ifail = 0;
    OUIDEN(&tag, &id, &ifail);
    return ifail == 0 ? id : 0;
}

// SETLEN of the entity; the result list replaces *list (the previous one is
// deleted). The ifail.
int set_tolerance(int tag, double tolerance, int* list) {
    int results = 0, second = 0, ifail = 0;
    SETLEN(&tag, &tolerance, &results, &second, &ifail);
    if (ifail == 0) {
        if (*list != 0) ps_delete_entity(*list);
        *list = results;
    }
    return ifail;
}

// The first entity of the result list becomes the tag; the list is deleted.
void take_result(int* list, int* tag) {
    if (*list == 0) return;
    const int start = 1, count = 1;
    int first = 0, ifail = 0;
    GTTGLI(list, &start, &count, &first, &ifail);
    if (ifail == 0 && first > 0) *tag = first;
    ps_delete_entity(*list);
    *list = 0;
}

// The first model value of the key on the entity in metres, when it is a
// tolerance.
bool kernel_tolerance(gco_block* block, int32_t id, int key, double* metres) {
    if (block == nullptr || id < 0 || id >= block->num_ents) return false;
    double value = 0;
    if (!tolerance_value(block->gco_data, id, key, 0, &value)) return false;
    *metres = value / ps_kernel_scale();
    return *metres > kNoTolerance && std::isfinite(*metres);
}

// The in-place raise of a faulty entity's tolerance when the roll-back was
// refused: the pstolmin value when that exceeds the current one, else the
// current one times the factor.
void raise_in_place(int tag, int factor) {
    double current = 0;
    int ifail = 0;
    OUTLEN(&tag, &current, &ifail);
    if (ifail != 0) current = 0;
    const double t = run_options.pstolmin > current ? run_options.pstolmin : current * factor;
    int list = 0;
    if (set_tolerance(tag, t, &list) == 0 && run_options.tolm_diags)
        log_info("TOL_MOD : Tolerance %g applied to PS tag %d id %d\n", t, tag, identifier(tag));
    if (list != 0) ps_delete_entity(list);
}

// The vertices of an edge fault, their points logged and their tolerances
// raised.
void raise_edge_vertices(int edge, int factor) {
    int vertices[2] = {0, 0};
    if (edge_entity_pair(edge, KI_class_vertex, vertices, "Edge trace error for vertices\n",
                         "Vertex trace error for vertex list\n") != 0)
        return;
    const double scale = ps_kernel_scale();
    for (int vertex : vertices) {
        int point = 0, ifail = 0;
        IDPOFV(&vertex, &point, &ifail);
        if (ifail != 0 || point == 0) {
            log_error("Point trace error for vertex\n");
        } else {
            double xyz[3] = {0, 0, 0};
            OUTPOI(&point, xyz, &ifail);
            if (ifail != 0)
                log_error("Point coords read error for vertex\n");
            else
                print_write_message("Vertex coords %.8f %.8f %.8f\n", xyz[0] * scale, xyz[1] * scale, xyz[2] * scale);
        }
        raise_in_place(vertex, factor);
    }
}

}  // namespace

int set_edge_kernel_tolerance(gco_block* block, int32_t edge, int* edge_tag, int factor) {
    double d = 0;
    if (edge_tag == nullptr || !kernel_tolerance(block, edge, kEdgeTolKey, &d)) return 0;
    const double f = factor_of(factor);
    const double df = d * f;
    double t = df < run_options.pstolmin ? run_options.pstolmin : df;
    int list = 0;
    int ifail = set_tolerance(*edge_tag, t, &list);
    if (run_options.tolm_diags)
        log_info("TOL_MOD : Tolerance %g applied to PS EDGE tag %d id %d\n", t, *edge_tag, identifier(*edge_tag));
    for (int k = 0; ifail != 0 && k < 4 && t > 1.05 * df; ++k) {
        t = 0.25 * df + 0.75 * t;
        ifail = set_tolerance(*edge_tag, t, &list);
        if (run_options.tolm_diags)
            log_info("TOL_MOD : Tolerance %g applied to EDGE PS tag %d id %d\n", t, *edge_tag,
                     identifier(*edge_tag));
    }
    if (ifail != 0) ifail = set_tolerance(*edge_tag, d, &list);
    if (ifail != 0 && df < run_options.pstolmin) ifail = set_tolerance(*edge_tag, df, &list);
    if (ifail != 0) {
        const int n = static_cast<int>((f * 1.2 - 1.0) * 20.0);
        for (int j = 1; ifail != 0 && j < n; ++j) ifail = set_tolerance(*edge_tag, (1.0 + 0.05 * j) * d, &list);
    }
    take_result(&list, edge_tag);
    return ifail != 0 ? -1 : 0;
}

int set_vertex_kernel_tolerance(gco_block* block, int32_t vertex, int* vertex_tag) {
    double v = 0;
    if (vertex_tag == nullptr || !kernel_tolerance(block, vertex, kVertexTolKey, &v)) return 0;
    double t = v > run_options.pstolmin ? v : run_options.pstolmin;
    const double b = v > run_options.pstolmin ? run_options.pstolmin : v;
    double current = 0;
    int ifail = 0;
    OUTLEN(vertex_tag, &current, &ifail);
    if (ifail != 0) current = 0;
    if (!(t > current)) return 0;
    int list = 0;
    ifail = set_tolerance(*vertex_tag, t, &list);
    if (run_options.tolm_diags)
        log_info("TOL_MOD : Tolerance %g applied to PS VERTEX tag %d id %d\n", t, *vertex_tag,
                 identifier(*vertex_tag));
    for (int k = 0; ifail != 0 && k < 4; ++k) {
        if (t <= 1.05 * b || t <= current) break;
        t = 0.25 * b + 0.75 * t;
        if (t > current) {
            ifail = set_tolerance(*vertex_tag, t, &list);
            if (run_options.tolm_diags)
                log_info("TOL_MOD : Tolerance %g applied to PS VERTEX tag %d id %d\n", t, *vertex_tag,
                         identifier(*vertex_tag));
        }
    }
    take_result(&list, vertex_tag);
    return ifail != 0 ? -1 : 0;
}

int retry_tolerant_model(int token_list, int entity_list, int faults, int factor, gco_block* block, int edges,
                         int vertices, int first_edge, int first_vertex, const int32_t* edge_ids,
                         const int32_t* vertex_ids, int* tags) {
    std::vector<int> tokens, entities;
    if (read_body_check_faults(faults, token_list, entity_list, 0, &tokens, &entities, nullptr) != 0) return -1;
    for (int token : tokens)
        if (token != KI_fault_vertex_off_edge && token != KI_fault_vertex_off_face &&
            token != KI_fault_edge_off_face)
            return -1;

    int ifail = 0;
    ROLBLM(&ifail);
    if (ifail == 0) {
        if (tags == nullptr) return 0;
        for (int k = 0; k < edges && edge_ids != nullptr; ++k)
            set_edge_kernel_tolerance(block, edge_ids[k], &tags[first_edge + k], factor);
        for (int k = 0; k < vertices && vertex_ids != nullptr; ++k)
            set_vertex_kernel_tolerance(block, vertex_ids[k], &tags[first_vertex + k]);
        return 0;
    }
    log_error("Error %d in roll back for tolerant model processing\n", ifail);
    for (int k = 0; k < faults; ++k) {
        if (tokens[k] == KI_fault_vertex_off_edge)
            raise_edge_vertices(entities[k], factor);
        else
            raise_in_place(entities[k], factor);
    }
    return 0;
}

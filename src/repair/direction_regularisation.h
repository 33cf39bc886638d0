// Direction and plane-offset regularisation of one solid's surfaces: the
// axis directions, sweep directions and plane normals gathered from every
// face are grouped into clusters of (anti)parallel vectors that share one
// exact direction, nearly perpendicular cluster directions are squared, and
// planes of one cluster lying within the tolerance of each other share one
// offset. The constraint solvers and the kernel then see exactly parallel,
// perpendicular and coplanar geometry where the model meant it.
//
// A record (one per face) holds plane items of seven doubles each (unit
// normal a, b, c, offset d of a x + b y + c z + d = 0, a point x, y, z on the
// plane) and direction items of three doubles (a unit vector). Any record
// type with the fields plane_count, planes, direction_count and directions
// (std::vector<double>) can be regularised.
#ifndef KW_REPAIR_DIRECTION_REGULARISATION_H
#define KW_REPAIR_DIRECTION_REGULARISATION_H

#include <cstddef>
#include <cstdint>
#include <vector>

// One vector of a record: its three components and, for a plane item, the
// seven doubles of the plane (the vector then is plane[0..2]).
struct direction_item_ref {
    double* vector = nullptr;   // the unit vector, changed in place
    double* plane = nullptr;    // the plane item (normal, offset, point); null for a direction item
};

// Regularises the vectors in place (the order of items is the order of
// comparison): parallel clusters (within 10 tol^2 of the cosine 1 or -1),
// components below 1e-10 snapped where a vector is axis-aligned and below z
// in the cluster direction, pairwise squaring of heads within tol of 90
// degrees, each plane's offset recomputed from its point, and coplanar planes
// of a cluster within tol of each other given their mean offset (snapped to
// two decimals when the mean lies within 0.1 tol of it). Always 0; a count
// at or below 0 or null items change nothing.
int regularise_direction_items(direction_item_ref* items, int32_t count, double tol, double z);

// Regularises the plane normals and directions of count records, record
// after record, planes before directions within a record. Counts larger
// than the arrays they describe are cut to the arrays. Always 0.
template <class Record>
int regularise_directions(Record* records, int32_t count, double tol, double z) {
    if (!records || count <= 0) return 0;
    std::vector<direction_item_ref> items;
    for (int32_t r = 0; r < count; ++r) {
        Record& rec = records[r];
        const size_t planes = rec.plane_count > 0 ? static_cast<size_t>(rec.plane_count) : 0;
        const size_t directions = rec.direction_count > 0 ? static_cast<size_t>(rec.direction_count) : 0;
        for (size_t i = 0; i < planes && 7 * i + 7 <= rec.planes.size(); ++i) {
            direction_item_ref ref;
            ref.plane = rec.planes.data() + 7 * i;
            ref.vector = ref.plane;
            items.push_back(ref);
        }
        for (size_t i = 0; i < directions && 3 * i + 3 <= rec.directions.size(); ++i) {
            direction_item_ref ref;
            ref.vector = rec.directions.data() + 3 * i;
            items.push_back(ref);
        }
    }
    return regularise_direction_items(items.data(), static_cast<int32_t>(items.size()), tol, z);
}

#endif

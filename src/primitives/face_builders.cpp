#include "primitives/face_builders.h"

#include "gco/objects/curves.h"
#include "gco/objects/generator.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/surfaces.h"
#include "gco/objects/topology.h"
#include "geometry/uv_boundary_curves.h"

// Frees the n curves of the array.
static void free_curves(gco_pcurve** curves, int64_t n) {
    for (int64_t k = 0; k < n; ++k)
        if (curves[k]) free_pcurve(&curves[k]);
}

gco_face* make_builder_face(int32_t solid, int32_t surfid, int32_t dirn, int32_t ndom, const int32_t* nedges,
                            const int32_t* ids, const int32_t* senses, gco_pcurve** curves) {
    int64_t uses = 0;
    for (int32_t d = 0; d < ndom; ++d) uses += nedges[d];
    bool complete = ndom > 0 && uses > 0;
    for (int64_t k = 0; k < uses; ++k) complete = complete && curves[k];
    gco_face* face = complete ? create_face(2100, solid, surfid, ndom, static_cast<int>(uses), dirn) : nullptr;
    if (!face) {
        free_curves(curves, uses);
        return nullptr;
    }
    for (int32_t d = 0; d < ndom; ++d) face->nedges[d] = nedges[d];
    for (int64_t k = 0; k < uses; ++k) {
        face->edgeptr[k] = ids[k];
        face->direction[k] = senses[k];
        face->curvelist[k] = curves[k];
        curves[k] = nullptr;
    }
    return face;
}

gco_srevolution* make_revolution_surface(const double axis_from[3], const double axis_to[3], int kind,
                                         void* generator, double start, double end) {
    const double axis_points[6] = {axis_from[0], axis_from[1], axis_from[2], axis_to[0], axis_to[1], axis_to[2]};
    gco_string* axis = create_string(303, axis_points, 304);
    gco_generator* held = nullptr;
    if (axis) {
        void* holder = &generator;
        held = create_generator(1200, kind, holder);
    }
    gco_srevolution* surface = nullptr;
    if (axis && held && held->object) surface = create_srevolution(1300, start, end, &axis, &held);
    if (surface && (!surface->axis || !surface->generator)) free_srevolution(&surface);
    if (axis) free_string(&axis);
    if (held) free_generator(&held);
    return surface;
}

int make_uv_rectangle(double u0, double v0, double u1, double v1, gco_pcurve* curves[4]) {
    curves[0] = make_uv_segment(u0, v0, u1, v0, 0);
    curves[1] = make_uv_segment(u1, v0, u1, v1, 0);
    curves[2] = make_uv_segment(u1, v1, u0, v1, 0);
    curves[3] = make_uv_segment(u0, v1, u0, v0, 0);
    if (curves[0] && curves[1] && curves[2] && curves[3]) return 0;
    free_curves(curves, 4);
    return -1;
}

int hand_out_plane_face(gco_plane* made, gco_face* loop, gco_plane** plane, gco_face** face) {
    if (!made || !loop) {
        void* unused = made;
        free_plain_object(&unused);
        if (loop) free_face(&loop);
        return -1;
    }
    *plane = made;
    *face = loop;
    return 0;
}

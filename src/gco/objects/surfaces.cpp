// Tabulated cylinder, surface of revolution, ruled surface, plane and the four
// analytic surfaces: create, copy and free, with the frame rules of the plane
// and the analytic surfaces.
//
// Sections: tcylinder; srevolution; rsurface; plane; analytic surfaces.
#include "gco/objects/surfaces.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "math/vector_math.h"

// A string of one section through the given points (count points of 3 doubles).
static gco_string* string_through(int count, const double* points) {
    // The arguments travel through a variadic call, so count must be an int and points must hold 3
    // * count doubles; nothing here checks either.
    return create_string(301, count, points, 304);
}

// A generator holding a copy of the string through the given points.
static gco_generator* string_generator(int count, const double* points) {
    gco_string* string = string_through(count, points);
    if (!string) return nullptr;
    // The generator is given the address of the string pointer, not the string itself, because
    // create_generator takes its curve through a holder. It keeps its own copy, so the temporary
    // string is freed on the next line whether or not this call succeeded.
    gco_generator* generator = create_generator(1200, GCO_STRING, static_cast<void*>(&string));
    free_string(&string);
    return generator;
}

// A new generator holding a copy of the curve held by the generator in holder;
// null (after gco_error 1 with name) when there is none or the copy fails.
static gco_generator* regenerate(gco_generator** holder, const char* name) {
    gco_generator* copy = nullptr;
    // The pointer check has to come first, since the kind test reads through the holder. A failure
    // of either test skips the copy and falls to the single report at the end.
    if (check_gco_pointer(GCO_STRUCT_GENERATOR, holder) == 0 && is_generator_kind((*holder)->kind)) {
        copy = create_generator(1200, static_cast<int>((*holder)->kind), static_cast<void*>(&(*holder)->object));
        // A generator that comes back without its curve counts as a failed copy. Freeing it here
        // clears copy, so callers need only test the returned pointer.
        if (copy && !copy->object) free_generator(&copy);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, name);
    return copy;
}

// ================================================================ tcylinder

gco_tcylinder* create_tcylinder(int code, ...) {
    // The zeroed allocation matters: the directrix, generator and cache pointers start null, so an
    // object returned early from here can still be passed to free_tcylinder.
    auto cylinder = static_cast<gco_tcylinder*>(gco_calloc(1, sizeof(gco_tcylinder)));
    if (!cylinder) {
        gco_error(GCO_ERR_NO_MEMORY, "create_tcylinder");
        return nullptr;
    }
    cylinder->gco_type = GCO_TCYLINDER;
    // Set before the code is looked at, so the empty object and the one returned for an unknown
    // code also have the bounds 0 to 1.
    cylinder->high_bound = 1.0;
    if (code == 0) return cylinder;
    if (code == -1) {
        // The default directrix is the unit segment from the origin to (0,0,1), and the default
        // generator curve is the default conic. If either cannot be made, the error is reported
        // but the object is still returned with that part null.
        const double points[6] = {0, 0, 0, 0, 0, 1};
        cylinder->directrix = string_generator(2, points);
        gco_conic* circle = create_conic(-1);
        if (circle) {
            cylinder->generator = create_generator(1200, GCO_CONIC, static_cast<void*>(&circle));
            free_conic(&circle);
        }
        if (!cylinder->directrix || !cylinder->generator) gco_error(GCO_ERR_BAD_OBJECT, "create_tcylinder");
        return cylinder;
    }
    if (code != 1100) {
        gco_error(GCO_ERR_BAD_CREATE, "create_tcylinder");
        return cylinder;
    }
    va_list args;
    va_start(args, code);
    // The reads must follow the caller's argument order and types exactly: two doubles, then a
    // kind (int) and a curve holder for the directrix, then the same pair for the generator. An
    // integer literal passed for a bound would be read wrongly.
    cylinder->low_bound = va_arg(args, double);
    cylinder->high_bound = va_arg(args, double);
    int directrix_kind = va_arg(args, int);
    void* directrix_holder = va_arg(args, void*);
    int generator_kind = va_arg(args, int);
    void* generator_holder = va_arg(args, void*);
    va_end(args);
    const int kinds[2] = {directrix_kind, generator_kind};
    void* holders[2] = {directrix_holder, generator_holder};
    gco_generator** targets[2] = {&cylinder->directrix, &cylinder->generator};
    // The directrix is built before the generator. An unknown kind stops the loop at once: if the
    // second kind is bad, the object returned holds a finished directrix and a null generator. A
    // curve that merely fails to copy is reported and the loop goes on, so both parts can be null.
    for (int i = 0; i < 2; ++i) {
        if (!is_generator_kind(kinds[i])) {
            gco_error(GCO_ERR_BAD_CREATE, "create_tcylinder");
            return cylinder;
        }
        gco_generator* generator = create_generator(1200, kinds[i], holders[i]);
        // Without this step a generator with no curve would be stored as if it were complete, and
        // the null tests in copy_tcylinder would miss it.
        if (generator && !generator->object) free_generator(&generator);
        if (!generator) gco_error(GCO_ERR_BAD_OBJECT, "create_tcylinder");
        *targets[i] = generator;
    }
    return cylinder;
}

gco_tcylinder* copy_tcylinder(gco_tcylinder** holder) {
    if (check_gco_pointer(GCO_TCYLINDER, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_tcylinder");
        return nullptr;
    }
    gco_tcylinder* s = *holder;
    gco_tcylinder* copy = nullptr;
    // A result of 0 marks an empty source. It has no curves to pass on, so its copy is a fresh
    // code 0 object rather than one made from its fields.
    if (check_null_structure(GCO_TCYLINDER, holder) == 0) {
        copy = create_tcylinder(0);
    } else {
        // Both generators are dereferenced here, so a source that reaches this branch must hold
        // both. The kinds are cast to int because create_tcylinder reads them back as int. The
        // evaluation cache is not passed on; the copy starts with a null one.
        copy = create_tcylinder(1100, s->low_bound, s->high_bound, static_cast<int>(s->directrix->kind),
                                static_cast<void*>(&s->directrix->object), static_cast<int>(s->generator->kind),
                                static_cast<void*>(&s->generator->object));
        // create_tcylinder returns a partial object when a curve fails. Such a copy is freed here,
        // which also clears the pointer and leads to the report below, so a caller gets both
        // curves or null.
        if (copy && (!copy->directrix || !copy->generator)) free_tcylinder(&copy);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_tcylinder");
    return copy;
}

void free_tcyl_eval_cache(tcyl_eval_cache** cache) {
    // A null cache is normal, since creation leaves it null, so this returns without a report. The
    // two buffers need no test of their own because free accepts null.
    if (!cache || !*cache) return;
    std::free((*cache)->first);
    std::free((*cache)->second);
    std::free(*cache);
    *cache = nullptr;
}

void free_tcylinder(gco_tcylinder** holder) {
    // When the check fails the object is left in place and the holder is not cleared, so a pointer
    // to another type of object is not freed by mistake.
    if (check_gco_pointer(GCO_TCYLINDER, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_tcylinder");
        return;
    }
    gco_tcylinder* cylinder = *holder;
    // Either part can be null after a code 0 or a failed creation, hence the tests. The parts and
    // the cache must go before the struct, which holds the only pointers to them here.
    if (cylinder->directrix) free_generator(&cylinder->directrix);
    if (cylinder->generator) free_generator(&cylinder->generator);
    free_tcyl_eval_cache(&cylinder->cache);
    std::free(cylinder);
    *holder = nullptr;
}

// ============================================================= srevolution

gco_srevolution* create_srevolution(int code, ...) {
    auto surface = static_cast<gco_srevolution*>(gco_calloc(1, sizeof(gco_srevolution)));
    if (!surface) {
        gco_error(GCO_ERR_NO_MEMORY, "create_srevolution");
        return nullptr;
    }
    surface->gco_type = GCO_SREVOLUTION;
    if (code == 0) return surface;
    if (code == -1) {
        // The default axis runs from the origin to (0,1,0) and the profile from the origin to
        // (1,1,1). With the start angle left at 0 and the end angle at 2 pi, the profile sweeps a
        // full cone about the y axis; its far end traces a circle of radius sqrt(2) at y = 1.
        const double axis[6] = {0, 0, 0, 0, 1, 0};
        const double profile[6] = {0, 0, 0, 1, 1, 1};
        surface->axis = string_through(2, axis);
        surface->end_angle = 6.283185307179586;
        surface->generator = string_generator(2, profile);
        if (!surface->axis || !surface->generator) gco_error(GCO_ERR_BAD_OBJECT, "create_srevolution");
        return surface;
    }
    if (code != 1300) {
        gco_error(GCO_ERR_BAD_CREATE, "create_srevolution");
        return surface;
    }
    va_list args;
    va_start(args, code);
    surface->start_angle = va_arg(args, double);
    surface->end_angle = va_arg(args, double);
    gco_string** axis_holder = va_arg(args, gco_string**);
    gco_generator** generator_holder = va_arg(args, gco_generator**);
    va_end(args);
    // The axis and the profile are copied independently: a failed axis is reported and the profile
    // is still attempted. The surface is returned either way, so the caller must test both parts,
    // as copy_srevolution does.
    surface->axis = copy_string(axis_holder);
    if (!surface->axis) gco_error(GCO_ERR_BAD_OBJECT, "create_srevolution");
    surface->generator = regenerate(generator_holder, "create_srevolution");
    return surface;
}

gco_srevolution* copy_srevolution(gco_srevolution** holder) {
    if (check_gco_pointer(GCO_SREVOLUTION, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_srevolution");
        return nullptr;
    }
    gco_srevolution* s = *holder;
    gco_srevolution* copy = nullptr;
    if (check_null_structure(GCO_SREVOLUTION, holder) == 0) {
        copy = create_srevolution(0);
    } else {
        // The addresses of the source's own pointers serve as holders. They are only read for
        // copying, and the source keeps its axis and generator.
        copy = create_srevolution(1300, s->start_angle, s->end_angle, &s->axis, &s->generator);
        if (copy && (!copy->axis || !copy->generator)) free_srevolution(&copy);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_srevolution");
    return copy;
}

void free_srev_eval_cache(srev_eval_cache** cache) {
    if (!cache || !*cache) return;
    srev_eval_cache* c = *cache;
    std::free(c->buffer);
    // The array may be absent, and single slots in it may be null, so both are tested. count must
    // match the length of the array, and the conics are freed before the array that points to
    // them.
    if (c->conics) {
        for (int32_t i = 0; i < c->count; ++i)
            if (c->conics[i]) free_conic(&c->conics[i]);
        std::free(c->conics);
    }
    std::free(c);
    *cache = nullptr;
}

void free_srevolution(gco_srevolution** holder) {
    if (check_gco_pointer(GCO_SREVOLUTION, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_srevolution");
        return;
    }
    gco_srevolution* surface = *holder;
    // The axis and generator are null in a code 0 object and may be null after a failed creation,
    // so each is tested before it is freed.
    if (surface->axis) free_string(&surface->axis);
    if (surface->generator) free_generator(&surface->generator);
    free_srev_eval_cache(&surface->cache);
    std::free(surface);
    *holder = nullptr;
}

// ================================================================ rsurface

static void free_rsurface_parts(gco_rsurface* surface) {
    if (surface->string) free_string(&surface->string);
    // The curve array is null in a code 0 object, so it has to be tested before its two slots are
    // read. The slots are released first, then the array, and the pointer is cleared so that the
    // surface no longer refers to freed memory.
    if (surface->curves) {
        for (int i = 0; i < 2; ++i)
            if (surface->curves[i]) free_generator(&surface->curves[i]);
        std::free(surface->curves);
        surface->curves = nullptr;
    }
}

gco_rsurface* create_rsurface(int code, ...) {
    auto surface = static_cast<gco_rsurface*>(gco_calloc(1, sizeof(gco_rsurface)));
    if (!surface) {
        gco_error(GCO_ERR_NO_MEMORY, "create_rsurface");
        return nullptr;
    }
    surface->gco_type = GCO_RSURFACE;
    // An empty surface is returned before the curve array exists. Code that reads curves[0] or
    // curves[1] must therefore test curves first.
    if (code == 0) return surface;
    if (code != -1 && code != 1400) {
        gco_error(GCO_ERR_BAD_CREATE, "create_rsurface");
        return surface;
    }
    // Codes -1 and 1400 both need the two curve slots, so the array is made before they part. It
    // also means that a surface with a string always leaves this function with a curve array,
    // which copy_rsurface relies on.
    surface->curves = static_cast<gco_generator**>(gco_calloc(2, sizeof(gco_generator*)));
    if (!surface->curves) {
        gco_error(GCO_ERR_NO_MEMORY, "create_rsurface");
        // Nothing but the struct is owned at this point, so a plain free is enough.
        std::free(surface);
        return nullptr;
    }
    if (code == -1) {
        // The net lists the corners of the unit square in z = 0, alternating between the two
        // curves: start of curve 1 (0,0), start of curve 2 (0,1), end of curve 1 (1,0), end of
        // curve 2 (1,1). The curves are the edges y = 0 and y = 1, both running in the direction
        // of x.
        const double net[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
        const double curve1[6] = {0, 0, 0, 1, 0, 0};
        const double curve2[6] = {0, 1, 0, 1, 1, 0};
        surface->string = string_through(4, net);
        surface->curves[0] = string_generator(2, curve1);
        surface->curves[1] = string_generator(2, curve2);
        if (!surface->string || !surface->curves[0] || !surface->curves[1])
            gco_error(GCO_ERR_BAD_OBJECT, "create_rsurface");
        return surface;
    }
    va_list args;
    va_start(args, code);
    surface->jdir = va_arg(args, int);
    surface->pform = va_arg(args, int);
    surface->Vstart = va_arg(args, double);
    surface->Vend = va_arg(args, double);
    gco_string** string_holder = va_arg(args, gco_string**);
    gco_generator** curve1_holder = va_arg(args, gco_generator**);
    gco_generator** curve2_holder = va_arg(args, gco_generator**);
    va_end(args);
    // Each of the three copies is attempted even if an earlier one failed, and each failure is
    // reported. The surface comes back with null in the failed places.
    surface->string = copy_string(string_holder);
    if (!surface->string) gco_error(GCO_ERR_BAD_OBJECT, "create_rsurface");
    surface->curves[0] = regenerate(curve1_holder, "create_rsurface");
    surface->curves[1] = regenerate(curve2_holder, "create_rsurface");
    return surface;
}

gco_rsurface* copy_rsurface(gco_rsurface** holder) {
    if (check_gco_pointer(GCO_RSURFACE, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_rsurface");
        return nullptr;
    }
    gco_rsurface* s = *holder;
    gco_rsurface* copy = nullptr;
    // A source without a string is treated as empty too, whatever else it holds, and its copy is a
    // code 0 surface.
    if (check_null_structure(GCO_RSURFACE, holder) == 0 || !s->string) {
        copy = create_rsurface(0);
    } else {
        copy = create_rsurface(1400, static_cast<int>(s->jdir), static_cast<int>(s->pform), s->Vstart, s->Vend,
                               &s->string, &s->curves[0], &s->curves[1]);
        // The copy is complete only with its string and both curves. The array is tested before
        // its slots, and a partial copy is freed and turned into null.
        if (copy && (!copy->string || !copy->curves || !copy->curves[0] || !copy->curves[1])) {
            free_rsurface(&copy);
        }
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_rsurface");
    return copy;
}

void free_rsurface(gco_rsurface** holder) {
    if (check_gco_pointer(GCO_RSURFACE, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_rsurface");
        return;
    }
    free_rsurface_parts(*holder);
    std::free(*holder);
    *holder = nullptr;
}

// =================================================================== plane

// Repairs the parameter directions of a plane (see create_plane). 0, or -1 when
// they cannot be made from the normal.
static int repair_plane_directions(gco_plane* plane) {
    const double tol = 1e-6;
    // Both directions are normalised before anything is decided, because the branches below depend
    // on which of the two is usable. If both are, they are accepted without looking at the normal,
    // so making them perpendicular is up to the caller.
    const bool u_ok = normalise_vector(plane->uvec) == 0;
    const bool v_ok = normalise_vector(plane->vvec) == 0;
    if (u_ok && v_ok) return 0;
    // The normal is normalised in a local copy. The stored a, b and c stay as given and so keep
    // matching d.
    double n[3] = {plane->a, plane->b, plane->c};
    if (normalise_vector(n) != 0) return -1;
    double result[3];
    if (u_ok) {
        // The missing direction follows from v = n x u, and in the next branch from u = v x n,
        // which keeps u, v, n right-handed. For n = (0,0,1) and u = (1,0,0) this gives v =
        // (0,1,0).
        if (unit_cross_product(n, plane->uvec, result, tol) != 0) return -1;
        std::memcpy(plane->vvec, result, sizeof result);
        return 0;
    }
    if (v_ok) {
        if (unit_cross_product(plane->vvec, n, result, tol) != 0) return -1;
        std::memcpy(plane->uvec, result, sizeof result);
        return 0;
    }
    // With neither direction usable, a trial u near the x axis is crossed with the normal. That
    // fails when the normal itself lies along x, and the trial is then moved to the y axis. For n
    // = (1,0,0) and zero directions, (1,0,0) fails, (0,1,0) gives v = (0,0,1), and v x n gives u =
    // (0,1,0).
    double u[3] = {1.0, plane->uvec[1], plane->uvec[2]};
    if (unit_cross_product(n, u, result, tol) != 0) {
        u[0] = 0.0;
        u[1] = 1.0;
        if (unit_cross_product(n, u, result, tol) != 0) return -1;
    }
    double v[3];
    // The first product is v; it is saved because result is reused. Deriving u again from v x n
    // makes it perpendicular to the normal, which the trial vector need not be. The plane is
    // written only after both products have succeeded.
    std::memcpy(v, result, sizeof v);
    if (unit_cross_product(v, n, result, tol) != 0) return -1;
    std::memcpy(plane->vvec, v, sizeof v);
    std::memcpy(plane->uvec, result, sizeof result);
    return 0;
}

gco_plane* create_plane(int code, ...) {
    auto plane = static_cast<gco_plane*>(gco_calloc(1, sizeof(gco_plane)));
    if (!plane) {
        gco_error(GCO_ERR_NO_MEMORY, "create_plane");
        return nullptr;
    }
    plane->gco_type = GCO_PLANE;
    // The defaults describe the plane z = 0 through the origin with u along x and v along y. Codes
    // 0 and -1 both return it, and so does an unknown code after its report.
    plane->c = 1.0;
    plane->uvec[0] = 1.0;
    plane->vvec[1] = 1.0;
    if (code == 0 || code == -1) return plane;
    if (code != 2500) {
        gco_error(GCO_ERR_BAD_CREATE, "create_plane");
        return plane;
    }
    va_list args;
    va_start(args, code);
    plane->a = va_arg(args, double);
    plane->b = va_arg(args, double);
    plane->c = va_arg(args, double);
    plane->d = va_arg(args, double);
    const double* org = va_arg(args, const double*);
    const double* uvec = va_arg(args, const double*);
    const double* vvec = va_arg(args, const double*);
    va_end(args);
    // The test comes after the reads because the pointers are the last arguments, and before the
    // copies because each copies a whole vector from its pointer.
    if (!org || !uvec || !vvec) {
        gco_error(GCO_ERR_NULL_POINTER, "create_plane");
        std::free(plane);
        return nullptr;
    }
    std::memcpy(plane->org, org, sizeof plane->org);
    std::memcpy(plane->uvec, uvec, sizeof plane->uvec);
    std::memcpy(plane->vvec, vvec, sizeof plane->vvec);
    // Unlike an unknown code, directions that cannot be repaired give null, so a plane returned
    // for code 2500 has two usable directions.
    if (repair_plane_directions(plane) != 0) {
        std::free(plane);
        gco_error(GCO_ERR_BAD_CREATE, "create_plane");
        return nullptr;
    }
    return plane;
}

gco_plane* copy_plane(gco_plane** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_plane");
        return nullptr;
    }
    const gco_plane* s = *holder;
    // Going through create_plane normalises the directions again and applies the same repair, so a
    // source whose directions cannot be repaired gives null here.
    gco_plane* copy = create_plane(2500, s->a, s->b, s->c, s->d, s->org, s->uvec, s->vvec);
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_plane");
    return copy;
}

void free_plain_object(void** holder) {
    // An empty holder is accepted silently. Only the block itself is released, so this suits
    // objects that own no further memory; owned arrays or curves would be lost.
    if (!holder || !*holder) return;
    std::free(*holder);
    *holder = nullptr;
}

// ====================================================== analytic surfaces

namespace {

// The frame of an analytic surface: the vector kept and the one made
// perpendicular to it (tolerance 1e-7). keep_centre: cylinder and cone keep the
// centre vector, sphere and torus the reference axis. 0, or -1 when degenerate.
int orthonormalise_analytic_frame(double reference_axis[3], double centre_vector[3], bool keep_centre) {
    const double tol = 1e-7;
    double v[3], r[3], w[3], made[3];
    // The work is done on local copies and written back only at the end, so a degenerate frame
    // leaves the caller's vectors unchanged.
    std::memcpy(v, centre_vector, sizeof v);
    std::memcpy(r, reference_axis, sizeof r);
    if (keep_centre) {
        if (normalise_vector(v) != 0) return -1;
        // The two cross products remove from r its part along v. For v = (0,0,2) and r = (1,0,1),
        // v becomes (0,0,1), w is (0,1,0) and w x v gives (1,0,0). A zero vector or parallel
        // vectors leave no such direction and give -1.
        if (unit_cross_product(v, r, w, tol) != 0) return -1;
        if (unit_cross_product(w, v, made, tol) != 0) return -1;
        std::memcpy(centre_vector, v, sizeof v);
        std::memcpy(reference_axis, made, sizeof made);
    } else {
        if (normalise_vector(r) != 0) return -1;
        // The roles are swapped here: r keeps its direction and v is made perpendicular to it. For
        // r = (1,0,0) and v = (1,0,1), w is (0,1,0) and r x w gives (0,0,1).
        if (unit_cross_product(v, r, w, tol) != 0) return -1;
        if (unit_cross_product(r, w, made, tol) != 0) return -1;
        std::memcpy(reference_axis, r, sizeof r);
        std::memcpy(centre_vector, made, sizeof made);
    }
    return 0;
}

// Shared creation of the four analytic surfaces. T has centre_point,
// reference_axis and centre_vector; nvalues leading doubles (radius, angle or
// second radius) are read into values.
template <typename T>
T* create_analytic(const char* name, int type_code, int code, int full_code, int nvalues, const double* defaults,
                   bool keep_centre, double* (*value_slot)(T*, int), va_list args) {
    auto object = static_cast<T*>(gco_calloc(1, sizeof(T)));
    if (!object) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        return nullptr;
    }
    object->gco_type = type_code;
    // This return precedes the default frame, so a code 0 object has zero vectors and zero values,
    // and so does the object returned for an unknown code.
    if (code == 0) return object;
    // full_code + 2 is the short form, with the values and the centre but no vectors. For a
    // cylinder, 3000 reads the whole frame while 3002 keeps the default one set below.
    if (code != -1 && code != full_code && code != full_code + 2) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        return object;
    }
    object->centre_vector[2] = 1.0;
    object->reference_axis[0] = 1.0;
    if (code == -1) {
        for (int i = 0; i < nvalues; ++i) *value_slot(object, i) = defaults[i];
        return object;
    }
    // The values come before the pointers in the argument list, and value_slot decides which field
    // receives the i-th one. Its order must therefore match both the callers' arguments and the
    // defaults array.
    for (int i = 0; i < nvalues; ++i) *value_slot(object, i) = va_arg(args, double);
    const double* centre = va_arg(args, const double*);
    const double* reference = nullptr;
    const double* vector = nullptr;
    // The two vectors may be read only for the full code. In the short form they were never
    // passed, and reading them would run past the arguments.
    if (code == full_code) {
        reference = va_arg(args, const double*);
        vector = va_arg(args, const double*);
    }
    if (!centre || (code == full_code && (!reference || !vector))) {
        gco_error(GCO_ERR_NULL_POINTER, name);
        std::free(object);
        return nullptr;
    }
    std::memcpy(object->centre_point, centre, sizeof object->centre_point);
    if (code == full_code) {
        std::memcpy(object->reference_axis, reference, sizeof object->reference_axis);
        std::memcpy(object->centre_vector, vector, sizeof object->centre_vector);
        // A degenerate frame frees the object and gives null without a report from this function;
        // the copy functions report the null under their own names.
        if (orthonormalise_analytic_frame(object->reference_axis, object->centre_vector, keep_centre) != 0) {
            std::free(object);
            return nullptr;
        }
    }
    return object;
}

double* cylinder_value(gco_cylinder* o, int) { return &o->radius; }
// Index 0 is the radius and index 1 the angle, so create_cone(3100, 5.0, 0.5, ...) stores radius
// 5.0 and cone_angle 0.5.
double* cone_value(gco_cone* o, int i) { return i == 0 ? &o->radius : &o->cone_angle; }
double* sphere_value(gco_sphere* o, int) { return &o->radius; }
double* torus_value(gco_torus* o, int i) { return i == 0 ? &o->major_radius : &o->minor_radius; }

template <typename T>
void free_analytic(T** holder, const char* name) {
    // An empty holder is reported here, in contrast to free_plain_object. The type code is not
    // compared; the typed wrappers below fix the type at compile time.
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, name);
        return;
    }
    std::free(*holder);
    *holder = nullptr;
}

}   // namespace

gco_cylinder* create_cylinder(int code, ...) {
    static const double defaults[1] = {1.0};
    va_list args;
    va_start(args, code);
    // The argument list is handed over after va_start and consumed by the helper, so afterwards it
    // may only be ended, not read. The flag true keeps the direction of the centre vector and
    // adjusts the reference axis.
    gco_cylinder* object =
        create_analytic<gco_cylinder>("create_cylinder", GCO_CYLINDER, code, 3000, 1, defaults, true, cylinder_value, args);
    va_end(args);
    return object;
}

gco_cone* create_cone(int code, ...) {
    // The defaults follow the order of cone_value: radius 1, then an angle of pi/4, which is 45
    // degrees in radians.
    static const double defaults[2] = {1.0, 0.7853981633974483};
    va_list args;
    va_start(args, code);
    gco_cone* object = create_analytic<gco_cone>("create_cone", GCO_CONE, code, 3100, 2, defaults, true, cone_value, args);
    va_end(args);
    return object;
}

gco_sphere* create_sphere(int code, ...) {
    static const double defaults[1] = {1.0};
    va_list args;
    va_start(args, code);
    // The flag false keeps the direction of the reference axis and adjusts the centre vector, the
    // reverse of the cylinder and cone.
    gco_sphere* object =
        create_analytic<gco_sphere>("create_sphere", GCO_SPHERE, code, 3200, 1, defaults, false, sphere_value, args);
    va_end(args);
    return object;
}

gco_torus* create_torus(int code, ...) {
    // Major radius first, then minor radius, as torus_value maps them.
    static const double defaults[2] = {1.0, 0.1};
    va_list args;
    va_start(args, code);
    gco_torus* object =
        create_analytic<gco_torus>("create_torus", GCO_TORUS, code, 3300, 2, defaults, false, torus_value, args);
    va_end(args);
    return object;
}

gco_cylinder* copy_cylinder(gco_cylinder** holder) {
    gco_cylinder* copy = nullptr;
    if (holder && *holder) {
        const gco_cylinder* s = *holder;
        // The full code is used whichever code made the source, so the frame is orthonormalised
        // again. A source with a zero frame, as code 0 leaves it, therefore gives null and the
        // report below. The other three analytic copies work the same way.
        copy = create_cylinder(3000, s->radius, s->centre_point, s->reference_axis, s->centre_vector);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_cylinder");
    return copy;
}

gco_cone* copy_cone(gco_cone** holder) {
    gco_cone* copy = nullptr;
    if (holder && *holder) {
        const gco_cone* s = *holder;
        copy = create_cone(3100, s->radius, s->cone_angle, s->centre_point, s->reference_axis, s->centre_vector);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_cone");
    return copy;
}

gco_sphere* copy_sphere(gco_sphere** holder) {
    gco_sphere* copy = nullptr;
    if (holder && *holder) {
        const gco_sphere* s = *holder;
        copy = create_sphere(3200, s->radius, s->centre_point, s->reference_axis, s->centre_vector);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_sphere");
    return copy;
}

gco_torus* copy_torus(gco_torus** holder) {
    gco_torus* copy = nullptr;
    if (holder && *holder) {
        const gco_torus* s = *holder;
        // Both radii must be passed in the order major, minor; swapped doubles would compile and
        // be stored in the wrong fields.
        copy = create_torus(3300, s->major_radius, s->minor_radius, s->centre_point, s->reference_axis,
                            s->centre_vector);
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_torus");
    return copy;
}

void free_cylinder(gco_cylinder** holder) { free_analytic(holder, "free_cylinder"); }
void free_cone(gco_cone** holder) { free_analytic(holder, "free_cone"); }
void free_sphere(gco_sphere** holder) { free_analytic(holder, "free_sphere"); }
void free_torus(gco_torus** holder) { free_analytic(holder, "free_torus"); }

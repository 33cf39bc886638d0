// Point, conic, string and composite-curve objects, and fillet point creation.
//
// Sections: point; conic and its frame check; string; composite curve;
// fillet point.
#include "gco/objects/curves.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "math/vector_math.h"

// =================================================================== point

gco_point* create_point(int code, ...) {
    // The zeroed allocation is what makes codes 0 and -1 give the point (0, 0, 0). An unknown code
    // also returns that point, after reporting the error, so a non-null result alone does not show
    // that the code was accepted.
    auto point = static_cast<gco_point*>(gco_calloc(1, sizeof(gco_point)));
    if (!point) {
        gco_error(GCO_ERR_NO_MEMORY, "create_point");
        return nullptr;
    }
    point->gco_type = GCO_POINT;
    va_list args;
    va_start(args, code);
    switch (code) {
        case 0:
        case -1:
            break;
        case 100:
            // The coordinates are read as double from the variable arguments, so callers must pass
            // real doubles; an integer literal such as 0 in place of 0.0 would be undefined
            // behaviour.
            point->x = va_arg(args, double);
            point->y = va_arg(args, double);
            point->z = va_arg(args, double);
            break;
        case 101: {
            const double* xyz = va_arg(args, const double*);
            if (!xyz) {
                gco_error(GCO_ERR_NULL_POINTER, "create_point");
                std::free(point);
                point = nullptr;
                // The null pointer case leaves through break, not return, so that va_end still
                // runs; the function then returns the null set here.
                break;
            }
            point->x = xyz[0];
            point->y = xyz[1];
            point->z = xyz[2];
            break;
        }
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_point");
            break;
    }
    va_end(args);
    return point;
}

// The copy is built by create_point with code 100, so it shares no memory with the source. If that
// call runs out of memory, two errors are reported: its own and the one from here.
gco_point* kw_copy_point(gco_point** holder) {
    if (check_gco_pointer(GCO_POINT, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "kw_copy_point");
        return nullptr;
    }
    const gco_point* source = *holder;
    gco_point* copy = create_point(100, source->x, source->y, source->z);
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "kw_copy_point");
    return copy;
}

// A holder refused by check_gco_pointer is reported and left unchanged. On success the holder is
// cleared, so the caller keeps no dangling pointer through it.
void free_point(gco_point** holder) {
    if (check_gco_pointer(GCO_POINT, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_point");
        return;
    }
    std::free(*holder);
    *holder = nullptr;
}

// =================================================================== conic

static void set_identity(double m[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (i == j) ? 1.0 : 0.0;
}

// Copies nine orient values, storing those of magnitude 1e-15 or less as 0.
static void copy_orient(double target[3][3], const double* source) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The nine values are read row by row: source[5] goes to row 1, column 2. Clearing
            // tiny values also turns a negative zero into plain 0.
            double v = source[3 * i + j];
            target[i][j] = (std::fabs(v) <= 1e-15) ? 0.0 : v;
        }
}

// Rebuilds the axes, which are the columns of orient, from columns 0 and 2; the old column 1 is
// ignored. The direction of column 2 is kept and column 0 is turned to be perpendicular to it.
// With x = (1,0,1) and z = (0,0,2), y becomes (0,1,0), the new x (1,0,0) and the new z (0,0,1).
// Returns 0, or -1 when a cross product can't be made into a unit vector, as with parallel axes.
int orthonormalise_conic_frame(gco_conic* conic) {
    if (!conic) return -1;
    const double tol = 1e-9;
    double x[3], y[3], z[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = conic->orient[i][0];
        z[i] = conic->orient[i][2];
    }
    double new_x[3], new_z[3];
    if (unit_cross_product(z, x, y, tol) != 0) return -1;
    if (unit_cross_product(y, z, new_x, tol) != 0) return -1;
    if (unit_cross_product(new_x, y, new_z, tol) != 0) return -1;
    // Nothing is written until all three products have succeeded, so a failure leaves the conic's
    // frame as it was.
    for (int i = 0; i < 3; ++i) {
        conic->orient[i][0] = new_x[i];
        conic->orient[i][1] = y[i];
        conic->orient[i][2] = new_z[i];
    }
    return 0;
}

// Fills a zeroed conic according to code, then passes it through orthonormalise_conic_frame
// whatever the code was. A frame that can't be made orthonormal releases the conic and gives null,
// with no gco_error call from this function.
gco_conic* create_conic(int code, ...) {
    auto conic = static_cast<gco_conic*>(gco_calloc(1, sizeof(gco_conic)));
    if (!conic) {
        gco_error(GCO_ERR_NO_MEMORY, "create_conic");
        return nullptr;
    }
    conic->gco_type = GCO_CONIC;
    va_list args;
    va_start(args, code);
    bool bad_pointer = false;
    switch (code) {
        case 0:
            // The identity is needed even for an empty conic, because the frame step below would
            // find no axes in an all-zero matrix. The type stays 0, which copy_conic has no case
            // for in its switch.
            set_identity(conic->orient);
            break;
        case -1:
            conic->type = 'a';
            conic->hmajor = 1.0;
            // A full turn, 2 pi in radians, with the start angle left at 0.
            conic->end_angle = 6.283185307179586;
            set_identity(conic->orient);
            break;
        case 200:
        case 204:
        case 206:
        case 208: {
            const double* vertex = va_arg(args, const double*);
            // The four codes share one argument order and differ in what they leave out: 200 has
            // neither theta nor hminor, 208 has theta only, 204 and 206 have both. Values not
            // passed stay 0. The reads must follow the caller's order exactly, since variable
            // arguments carry no type or count.
            if (code != 200) conic->theta = va_arg(args, double);
            conic->hmajor = va_arg(args, double);
            if (code == 204 || code == 206) conic->hminor = va_arg(args, double);
            conic->start_angle = va_arg(args, double);
            conic->end_angle = va_arg(args, double);
            const double* orient = va_arg(args, const double*);
            // The pointers are tested only after all arguments have been read, and the release
            // waits until after va_end, which is why a flag is set here.
            if (!vertex || !orient) {
                bad_pointer = true;
                break;
            }
            conic->type = code == 200 ? 'a' : code == 204 ? 'e' : code == 206 ? 'h' : 'p';
            conic->vertex = {vertex[0], vertex[1], vertex[2]};
            copy_orient(conic->orient, orient);
            break;
        }
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_conic");
            break;
    }
    va_end(args);
    if (bad_pointer) {
        gco_error(GCO_ERR_NULL_POINTER, "create_conic");
        std::free(conic);
        return nullptr;
    }
    if (orthonormalise_conic_frame(conic) != 0) {
        std::free(conic);
        return nullptr;
    }
    return conic;
}

// Copies by calling create_conic with the code that matches the type letter, so the new frame is
// cleaned of tiny values and made orthonormal again. Its entries may therefore differ from the
// source in the last digits.
gco_conic* copy_conic(gco_conic** holder) {
    if (check_gco_pointer(GCO_CONIC, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_conic");
        return nullptr;
    }
    const gco_conic* s = *holder;
    // This has to come before the switch: a conic made with code 0 has type 0 and would otherwise
    // end in the default case as a copy error.
    if (check_null_structure(GCO_CONIC, holder) == 0) {
        gco_conic* copy = create_conic(0);
        if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_conic");
        return copy;
    }
    const double vertex[3] = {s->vertex.x, s->vertex.y, s->vertex.z};
    // orient is a 3 by 3 array stored without gaps, so the address of its first element serves as
    // the nine row-by-row values that copy_orient reads.
    const double* orient = &s->orient[0][0];
    gco_conic* copy = nullptr;
    switch (s->type) {
        case 'a':
            copy = create_conic(200, vertex, s->hmajor, s->start_angle, s->end_angle, orient);
            break;
        case 'e':
        case 'h':
            copy = create_conic(s->type == 'e' ? 204 : 206, vertex, s->theta, s->hmajor, s->hminor, s->start_angle,
                                s->end_angle, orient);
            break;
        case 'p':
            copy = create_conic(208, vertex, s->theta, s->hmajor, s->start_angle, s->end_angle, orient);
            break;
        default:
            gco_error(GCO_ERR_BAD_COPY, "copy_conic");
            return nullptr;
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_conic");
    return copy;
}

void free_conic(gco_conic** holder) {
    if (check_gco_pointer(GCO_CONIC, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_conic");
        return;
    }
    std::free(*holder);
    *holder = nullptr;
}

// ================================================================== string

constexpr int max_int16 = 32767;

// Releases the point arrays before the section array that refers to them. Clearing the pointer and
// the count leaves a valid empty string, so the object itself can be filled again or freed by the
// caller.
static void free_string_contents(gco_string* string) {
    if (string->sections) {
        for (int i = 0; i < string->num_sections; ++i) std::free(string->sections[i].points);
        std::free(string->sections);
    }
    string->sections = nullptr;
    string->num_sections = 0;
}

// Appends a section of n points copied from points (3n doubles). 0, or the
// gco_error code of the failure (the string unchanged): 2 bad count or full
// section array, 6 no memory.
static int append_section(gco_string* string, int n, const double* points) {
    // Both limits come from the int16_t fields that receive the values. With 32767 sections
    // already present, one more would give 32768, which no longer fits. A section of 0 points is
    // accepted and gets a null points pointer.
    if (n < 0 || n > max_int16 || string->num_sections >= max_int16 || string->num_sections < 0)
        return GCO_ERR_BAD_CREATE;
    double* copy = nullptr;
    if (n > 0) {
        copy = static_cast<double*>(gco_calloc(static_cast<size_t>(n) * 3, sizeof(double)));
        if (!copy) return GCO_ERR_NO_MEMORY;
        std::memcpy(copy, points, static_cast<size_t>(n) * 3 * sizeof(double));
    }
    // The points are copied before the section array grows, so a failed copy leaves the array
    // untouched. If the growth fails, the old array is still valid and owned by the string, and
    // only the new copy has to be released.
    size_t new_count = static_cast<size_t>(string->num_sections) + 1;
    auto grown =
        static_cast<gco_string_section*>(gco_realloc(string->sections, new_count * sizeof(gco_string_section)));
    if (!grown) {
        std::free(copy);
        return GCO_ERR_NO_MEMORY;
    }
    string->sections = grown;
    string->sections[string->num_sections] = {static_cast<int16_t>(n), copy};
    string->num_sections = static_cast<int16_t>(new_count);
    return 0;
}

// Reads a list of commands from the arguments: code is the first, and each command is followed by
// its own data and then the next command, until 304. For example (301, 2, points, 302, six
// doubles, 304) gives two sections of two points each. The list has to end with 304, because apart
// from that only an error stops the reading.
gco_string* create_string(int code, ...) {
    auto string = static_cast<gco_string*>(gco_calloc(1, sizeof(gco_string)));
    if (!string) {
        gco_error(GCO_ERR_NO_MEMORY, "create_string");
        return nullptr;
    }
    string->gco_type = GCO_STRING;
    if (code == 0) return string;
    if (code == -1) {
        // Code -1 gives one section with the two points (0, 0, 0) and (1, 1, 1).
        const double points[6] = {0, 0, 0, 1, 1, 1};
        int status = append_section(string, 2, points);
        if (status != 0) {
            gco_error(status, "create_string");
            // A failed append leaves the string unchanged, so there are no sections to release
            // here.
            std::free(string);
            return nullptr;
        }
        return string;
    }

    va_list args;
    va_start(args, code);
    int command = code;
    int status = 0;
    while (command != 304 && status == 0) {
        switch (command) {
            case 300: {
                int n = va_arg(args, int);
                // The count is tested before the vector is made, because a negative n converted to
                // size_t would ask for an enormous size. append_section repeats the test for the
                // commands that don't do it themselves.
                if (n < 0 || n > max_int16) {
                    status = GCO_ERR_BAD_CREATE;
                    break;
                }
                std::vector<double> points(static_cast<size_t>(n) * 3);
                for (double& value : points) value = va_arg(args, double);
                status = append_section(string, n, points.data());
                break;
            }
            case 301: {
                int n = va_arg(args, int);
                const double* points = va_arg(args, const double*);
                // A null pointer is accepted with a count of 0, since append_section then reads no
                // points.
                if (!points && n > 0)
                    status = GCO_ERR_NULL_POINTER;
                else
                    status = append_section(string, n, points);
                break;
            }
            case 302: {
                double points[6];
                for (double& value : points) value = va_arg(args, double);
                status = append_section(string, 2, points);
                break;
            }
            case 303: {
                const double* points = va_arg(args, const double*);
                status = points ? append_section(string, 2, points) : GCO_ERR_NULL_POINTER;
                break;
            }
            default:
                // An unknown word is skipped; the next argument is read as a command.
                gco_error(GCO_ERR_BAD_CREATE, "create_string");
                break;
        }
        // After an error the rest of the arguments is not read: the position in the list can no
        // longer be relied on, and the loop condition ends the reading.
        if (status == 0) command = va_arg(args, int);
    }
    va_end(args);
    if (status != 0) {
        gco_error(status, "create_string");
        // One failed command discards the sections of the earlier ones too, so the caller gets the
        // whole string or null.
        free_string_contents(string);
        std::free(string);
        return nullptr;
    }
    return string;
}

// Code 1 appends a section and code 61 replaces the contents with a copy of another string. The
// return value is the holder's string whether or not the change worked, and null only for an empty
// holder, so a caller who must notice a failure has to compare the string before and after, as
// copy_string does.
gco_string* modify_string(gco_string** holder, int code, ...) {
    if (!holder || !*holder) return nullptr;
    gco_string* string = *holder;
    va_list args;
    va_start(args, code);
    switch (code) {
        case 1: {
            int n = va_arg(args, int);
            const double* values = va_arg(args, const double*);
            int status = 0;
            if (!values && n > 0)
                status = GCO_ERR_NULL_POINTER;
            else if (n < 0 || n > max_int16)
                status = GCO_ERR_BAD_MODIFY;
            else
                status = append_section(string, n, values);
            if (status == GCO_ERR_BAD_CREATE) status = GCO_ERR_BAD_MODIFY;   // the section array is full
            if (status != 0) gco_error(status, "modify_string");
            break;
        }
        case 61: {
            gco_string** source_holder = va_arg(args, gco_string**);
            if (check_gco_pointer(GCO_STRING, source_holder) != 0) {
                gco_error(GCO_ERR_BAD_OBJECT, "modify_string");
                break;
            }
            // The copy is made before the old contents are released. A failed copy therefore
            // leaves the string as it was, and a string can even be given as its own source.
            gco_string* copy = copy_string(source_holder);
            if (!copy) {
                gco_error(GCO_ERR_BAD_OBJECT, "modify_string");
                break;
            }
            free_string_contents(string);
            *string = *copy;
            // The assignment above handed the section array over to string, so only the outer
            // object is released; free_string here would destroy the sections now in use. The
            // string keeps its address, and other pointers to it remain valid.
            std::free(copy);
            break;
        }
        default:
            gco_error(GCO_ERR_BAD_MODIFY, "modify_string");
            break;
    }
    va_end(args);
    return *holder;
}

// Builds the copy section by section: the first through create_string, the others through
// modify_string. A source with three sections goes from 1 to 2 to 3. The result is a full copy or
// null, as a partly built one is freed.
gco_string* copy_string(gco_string** holder) {
    if (check_gco_pointer(GCO_STRING, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_string");
        return nullptr;
    }
    const gco_string* source = *holder;
    if (source->num_sections < 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_string");
        return nullptr;
    }
    gco_string* copy = nullptr;
    if (source->num_sections == 0 || !source->sections) {
        copy = create_string(0);
    } else {
        const gco_string_section& first = source->sections[0];
        copy = create_string(301, static_cast<int>(first.num_points), first.points, 304);
        for (int i = 1; copy && i < source->num_sections; ++i) {
            const gco_string_section& section = source->sections[i];
            // modify_string returns the string even on failure, so an unchanged section count is
            // the sign that the append did not happen. free_string then sets copy to null, which
            // ends the loop.
            int before = copy->num_sections;
            modify_string(&copy, 1, static_cast<int>(section.num_points), section.points);
            if (copy->num_sections == before) free_string(&copy);   // the append failed and was reported
        }
    }
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_string");
    return copy;
}

void free_string(gco_string** holder) {
    if (check_gco_pointer(GCO_STRING, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_string");
        return;
    }
    free_string_contents(*holder);
    std::free(*holder);
    *holder = nullptr;
}

// ========================================================= composite curve

static void free_comp_crv_arrays(gco_comp_crv* curve) {
    // Releases the arrays but not the curve. The pointers may be null after a partly failed
    // allocation, which std::free accepts.
    std::free(curve->curve_ids);
    std::free(curve->directions);
    std::free(curve->continuity);
    curve->curve_ids = curve->directions = curve->continuity = nullptr;
}

gco_comp_crv* create_comp_crv(int code, ...) {
    auto curve = static_cast<gco_comp_crv*>(gco_calloc(1, sizeof(gco_comp_crv)));
    if (!curve) {
        gco_error(GCO_ERR_NO_MEMORY, "create_comp_crv");
        return nullptr;
    }
    curve->gco_type = GCO_COMP_CRV;
    if (code == 0 || code == -1) {
        // An empty curve is marked by the tolerance -1 and has no arrays at all.
        curve->tolerance = -1.0;
        return curve;
    }
    if (code != 3700) {
        gco_error(GCO_ERR_BAD_CREATE, "create_comp_crv");
        return curve;
    }
    va_list args;
    va_start(args, code);
    // The arguments are all read, and va_end is called, before anything is checked, so the error
    // paths below can simply return.
    int ncurves = va_arg(args, int);
    const int32_t* ids = va_arg(args, const int32_t*);
    const int32_t* directions = va_arg(args, const int32_t*);
    const int32_t* continuity = va_arg(args, const int32_t*);
    curve->closed = va_arg(args, int);
    curve->tolerance = va_arg(args, double);
    va_end(args);

    if (ncurves > 0 && (!ids || !directions || !continuity)) {
        gco_error(GCO_ERR_NULL_POINTER, "create_comp_crv");
        std::free(curve);
        return nullptr;
    }
    // With no curves one cell is still allocated, because a request for 0 elements may legally
    // return null and would then look like a lack of memory. A count of -3 thus gives one-cell
    // arrays and leaves ncurves at 0.
    size_t cells = ncurves > 0 ? static_cast<size_t>(ncurves) : 1;
    curve->curve_ids = static_cast<int32_t*>(gco_calloc(cells, sizeof(int32_t)));
    curve->directions = static_cast<int32_t*>(gco_calloc(cells, sizeof(int32_t)));
    curve->continuity = static_cast<int32_t*>(gco_calloc(cells, sizeof(int32_t)));
    if (!curve->curve_ids || !curve->directions || !curve->continuity) {
        gco_error(GCO_ERR_NO_MEMORY, "create_comp_crv");
        free_comp_crv_arrays(curve);
        std::free(curve);
        return nullptr;
    }
    if (ncurves > 0) {
        curve->ncurves = ncurves;
        std::memcpy(curve->curve_ids, ids, cells * sizeof(int32_t));
        std::memcpy(curve->directions, directions, cells * sizeof(int32_t));
        std::memcpy(curve->continuity, continuity, cells * sizeof(int32_t));
    }
    return curve;
}

// Only a null holder or curve is refused here; the type code is not tested. An empty curve with
// null arrays can be copied, since create_comp_crv asks for arrays only when the count is
// positive. Its tolerance of -1 is carried over, but the copy has one-cell arrays where the source
// had none.
gco_comp_crv* copy_comp_crv(gco_comp_crv** holder) {
    if (!holder || !*holder) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_comp_crv");
        return nullptr;
    }
    const gco_comp_crv* s = *holder;
    gco_comp_crv* copy = create_comp_crv(3700, static_cast<int>(s->ncurves), s->curve_ids, s->directions,
                                         s->continuity, static_cast<int>(s->closed), s->tolerance);
    if (!copy) gco_error(GCO_ERR_BAD_OBJECT, "copy_comp_crv");
    return copy;
}

// Unlike the free functions above that call check_gco_pointer, this one ignores an empty holder
// without an error, so calling it twice on the same holder does no harm.
void free_comp_crv(gco_comp_crv** holder) {
    if (!holder || !*holder) return;
    free_comp_crv_arrays(*holder);
    std::free(*holder);
    *holder = nullptr;
}

// ============================================================ fillet point

fillet_point* create_fillet_point(int code, ...) {
    auto point = static_cast<fillet_point*>(gco_calloc(1, sizeof(fillet_point)));
    if (!point) {
        gco_error(GCO_ERR_NO_MEMORY, "create_fillet_point");
        return nullptr;
    }
    // Codes 0 and -1 give a record with all numbers 0 and no expression. No type code is set in
    // it, unlike the other objects created here.
    if (code == 0 || code == -1) return point;
    if (code != 2600) {
        gco_error(GCO_ERR_BAD_CREATE, "create_fillet_point");
        return point;
    }
    va_list args;
    va_start(args, code);
    point->radius = va_arg(args, double);
    // The expression stands between radius and lambda in the argument list and must be read in
    // that place, even when it is null.
    const char* expression = va_arg(args, const char*);
    point->lambda = va_arg(args, double);
    point->tangency_type = va_arg(args, int);
    point->tangency_value = va_arg(args, double);
    va_end(args);
    if (expression) {
        // The text is duplicated, so the caller may release its own afterwards. A null expression
        // is valid and leaves radius_expression null. If the copy fails, the point owns nothing
        // else yet and a plain free is enough.
        point->radius_expression = gco_strdup(expression);
        if (!point->radius_expression) {
            gco_error(GCO_ERR_NO_MEMORY, "create_fillet_point");
            std::free(point);
            return nullptr;
        }
    }
    return point;
}

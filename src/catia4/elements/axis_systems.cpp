// Axis systems (see axis_systems.h).
#include "catia4/elements/axis_systems.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/elements/element_dispatch.h"
#include "catia4/elements/space_texts.h"
#include "catia4/model/codecs.h"
#include "catia4/model/entity_sets.h"
#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco/objects/drawings_views.h"
#include "math/vector_math.h"

namespace {

// Compared with squared lengths, so the shortest X or Y axis accepted is 0.01 long.
constexpr double kMinSquaredAxis = 1e-4;
constexpr double kOppositeTolerance = 1e-5;

double squared(const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

void report_invalid_axes(const double* origin, const double* x, const double* y) {
    log_error("Error: Axis data invalid vector definition\n");
    log_error("Error: Axis origin  %f %f %f\n", origin[0], origin[1], origin[2]);
    log_error("Error: Axis vectors %f %f %f\n", x[0], x[1], x[2]);
    log_error("Error: %f %f %f\n", y[0], y[1], y[2]);
}

// Whether an identifier names the default axis system: "*AXS1" alone or
// followed by a blank.
bool is_default_axis_system(const char* ident, int32_t length) {
    // The length test runs before ident[5] is read, so a five-character name never reaches past
    // its end. "*AXS12" has '2' there and is an ordinary axis system.
    return length >= 5 && std::strncmp(ident, "*AXS1", 5) == 0 && (length == 5 || ident[5] == ' ');
}

}  // namespace

void find_first_text_record(int32_t, int32_t jent, int32_t* length, char* text, double position[3],
                            int32_t* status) {
    *length = 0;
    // Emptied before the search so that an early return still leaves a terminated string; position
    // is left untouched on failure.
    text[0] = '\0';
    std::vector<unsigned char> data;
    *status = chain_sub_record_data(jent, 4, &data);
    if (*status != 0) return;
    SpaceText t;
    int64_t bytes = 0;
    parse_text_record(data.data(), static_cast<int64_t>(data.size()), 0, 0, &bytes, &t, status);
    if (*status != 0) {
        *status = KW_XMAT_NOT_FOUND;
        return;
    }
    *length = t.count;
    // The extra byte copies the terminator, so the caller's buffer needs room for count + 1.
    std::memcpy(text, t.chars, static_cast<size_t>(t.count) + 1);
    for (int i = 0; i < 3; ++i) position[i] = t.position[i];
}

int get_axis_text(int32_t model, int32_t jent, char* text, double position[3]) {
    int32_t length = 0, status = 0;
    find_first_text_record(model, jent, &length, text, position, &status);
    // A text record with no characters counts as no text, which lets dr_cat_axis fall back to the
    // identifier.
    if (status != 0 || length <= 0) {
        text[0] = '\0';
        return -1;
    }
    if (get_mvs_flag()) translate_ebcdic_ascii(text, length, 0);
    return 0;
}

int dr_cat_axis(int32_t model, int32_t jent, const XmatCell* xmat, int32_t cells, int32_t layer, int usage,
                gco_data* slot) {
    // 1. The name: the first text, else the identifier.
    char name[KW_IDENT_TEXT_SIZE] = "";
    bool from_text = false;
    size_t text_length = 0;
    if (run_options.use_axs_txt_name) {
        double position[3];
        // A text that starts with a zero byte is also refused, and the identifier is used instead.
        if (get_axis_text(model, jent, name, position) == 0 && name[0] != '\0') {
            from_text = true;
            text_length = std::strlen(name);
        }
    }
    if (!from_text) {
        int32_t length = 0, status = 0;
        get_entity_ident(0, &jent, &length, name, &status);
        // The identifier ends at its first zero byte.
        length = static_cast<int32_t>(strnlen(name, static_cast<size_t>(length > 0 ? length : 0)));
        if (length <= 0 || status != 0) return -1;
        if (is_default_axis_system(name, length)) return KW_AXIS_DEFAULT_SYSTEM;
    }
    // 2. Trailing blanks go; the first character stays.
    for (size_t n = std::strlen(name); n > 1 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
    // 3-4. The axes and the origin.
    if (cells < 12) {
        // The figure logged is a size in bytes, 8 per cell: 11 cells give 88.
        log_error("Error: Insufficient data for axis %d\n", 8 * cells);
        return -1;
    }
    double x[3], y[3], z[3], origin[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = xmat_double(xmat, i);
        y[i] = xmat_double(xmat, 3 + i);
        z[i] = xmat_double(xmat, 6 + i);
        origin[i] = xmat_double(xmat, 9 + i);
    }
    // The negated >= comparisons also reject NaN, which fails every comparison. Infinity would
    // pass them, hence the separate isfinite tests. The stored Z only has to be finite, since it
    // serves just to choose the side of the normal.
    if (!all_finite(origin, 3) || !all_finite(z, 3) || !(squared(x) >= kMinSquaredAxis) ||
        !(squared(y) >= kMinSquaredAxis) || !std::isfinite(squared(x)) || !std::isfinite(squared(y))) {
        report_invalid_axes(origin, x, y);
        return -1;
    }
    // 5-6. Unit axes; the normal X x Y keeps the handedness of the stored Z.
    normalise_vector(x);
    normalise_vector(y);
    normalise_vector(z);
    double n[3];
    if (unit_cross_product(x, y, n, 1e-9) != 0) {
        // The vectors logged here are already unit length, unlike in the report above, which shows
        // them as stored.
        report_invalid_axes(origin, x, y);
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        // One component that cancels is enough to call the vectors opposite. The size tests skip
        // components near zero, which would cancel whichever way Z points. With n = (0, 0, 1) and
        // z = (0, 0, -1), the first two are skipped, the third sums to 0 and n becomes (0, 0, -1).
        if (std::fabs(n[i] + z[i]) < kOppositeTolerance && std::fabs(n[i]) > kOppositeTolerance &&
            std::fabs(z[i]) > kOppositeTolerance) {
            for (double& c : n) c = -c;
            break;
        }
    }
    // 7. The espace and its header.
    const double rows[9] = {x[0], x[1], x[2], y[0], y[1], y[2], n[0], n[1], n[2]};
    // X and Y are passed on normalised but not made perpendicular to each other; only the normal
    // is square to both.
    gco_espace* space = create_espace(1800, name, origin[0], origin[1], origin[2], 1.0, 1.0, 1.0, rows);
    if (!space) return -1;
    entity_header* header = create_entity_header(600, GCO_ESPACE, layer, 'm', 'y', 'y', usage);
    if (!header) {
        free_espace(&space);
        return -1;
    }
    // The slot is written only once both the espace and the header exist, so a failure leaves it
    // as it was.
    slot->entity = space;
    slot->header = header;
    // 8. A name taken from a text is logged.
    if (from_text) {
        log_info("Info: 3d text catia id %d text ", jent);
        // The length was taken before trailing blanks were cut. Up to 54 characters stay on the
        // same line, 55 to 74 go indented on the next, and longer ones start at the margin.
        if (text_length < 55) {
            log_continue("%s\n", name);
        } else if (text_length < 75) {
            log_continue(" \n     %s\n", name);
        } else {
            log_continue(" \n%s\n", name);
        }
    }
    return 0;
}

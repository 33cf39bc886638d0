// Value display settings of a V4 annotation (see annotation_value_settings.h).
//
// Each setting is one drafting-standard parameter; a parameter that cannot
// be read falls back to its default or leaves the field as it was, and never
// stops the annotation.
#include "catia4/annotations/annotation_value_settings.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/model/model_damage.h"
#include "gco/gco_memory.h"
#include "gco/objects/dimension2.h"

namespace {

bool debug10() { return get_cat_debug_level() == 10; }

// Doubles array resized from n to n + extra (zeros appended); false without memory.
bool grow(double** array, int32_t n, int32_t extra) {
    if (extra <= 0) return true;
    const size_t total = static_cast<size_t>(n) + static_cast<size_t>(extra);
    auto grown = static_cast<double*>(gco_calloc(total, sizeof(double)));
    if (!grown) return false;
    if (*array && n > 0) std::memcpy(grown, *array, sizeof(double) * static_cast<size_t>(n));
    std::free(*array);
    *array = grown;
    return true;
}

void dual_defaults(dim2_value_format* v) {
    v->value_show = 1;
    v->linear_precision = 1;
    v->toler_precision = 1;
    v->fraction_denominator = 1;
    v->angular_precision = 'd';
    v->decimal_separator = '.';
    v->suppress_trailing_zeros = 'n';
    v->tolerance_show = 'n';
    v->tolerance_type = 0;
    v->tolerance_site = 1;
    std::memset(v->units, 0, sizeof v->units);
    std::strcpy(v->units, "MM");
}

}  // namespace

void get_value_and_parent_counts(int32_t, int32_t, int32_t counts[5], int32_t* status) {
    for (int i = 0; i < 5; ++i) counts[i] = 0;
    *status = 1;
}

void dr_cat_dim_values_v4(int32_t model, int32_t annotation, dimension2* dim) {
    if (!dim || !dim->appearance) return;
    dim2_appearance* ap = dim->appearance;
    // 1, 2: the value count (none is reported) and room for the values.
    int32_t counts[5] = {}, count_status = 0;
    get_value_and_parent_counts(model, annotation, counts, &count_status);
    const int32_t values = counts[2];
    if (values > 0 && (!grow(&dim->value, dim->nvals, values) || !grow(&dim->upper_tol_value, dim->nvals, values) ||
                       !grow(&dim->lower_tol_value, dim->nvals, values))) {
        log_warn("Warning: allocating dimension value memory\n");
    }
    // 3: units from the unit scale, only for point-associative runs.
    if (run_options.pt_assoc && ap->first_value) {
        const char* units = std::fabs(run_unit_scale() - 1.0) < 0.001 ? "MM" : "IN";
        std::memset(ap->first_value->units, 0, sizeof ap->first_value->units);
        std::strcpy(ap->first_value->units, units);
    }
    // 4: dual mode.
    int32_t dual = 0;
    const bool dual_read = dim_std_int(model, annotation, "UFDUAL  ", 1, 0, "dual mode", &dual);
    if (!dual_read || dual == 1) {
        ap->dual_mode_display = 0;
        ap->dual_mode_position = 0;
        if (dual_read && debug10()) log_debug("Debug: no dual value\n");
    } else if (dual == 2) {
        ap->dual_mode_display = 1;
        if (debug10()) log_debug("Debug: dual value\n");
        // A chain member's pass replaces the record an earlier member made.
        std::free(ap->dual_value);
        ap->dual_value = static_cast<dim2_value_format*>(gco_calloc(1, sizeof(dim2_value_format)));
        if (!ap->dual_value) {
            log_warn("Warning: allocating dual appearance memory\n");
        } else {
            dual_defaults(ap->dual_value);
            if (values > 0) {
                grow(&dim->dual_upper_tol_value, dim->nvals, values);
                grow(&dim->dual_lower_tol_value, dim->nvals, values);
            }
        }
    }
    // 5: the per-value reading has nothing to read (no value is reported).
    // 6: standard.
    {
        int32_t success = 0, status = 0;
        std::vector<unsigned char> b =
            util_dim_yrepn(model, annotation, "UNMSTD  ", 18, 1, "dimension standard", &success, &status);
        if (status != 0 || b.size() < 8) {
            ap->standard = 0;
        } else {
            std::string name(reinterpret_cast<const char*>(b.data()), 8);
            name = name.c_str();   // up to the first zero byte
            if (debug10()) log_debug("Debug: standard: %s\n", name.c_str());
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (name == "ISO") ap->standard = 0;
            else if (name == "JIS") ap->standard = 1;
            else if (name == "ANSI") ap->standard = 2;
            else if (name == "DIN") ap->standard = 4;
            else if (name == "ASME") ap->standard = 5;
        }
    }
    // 7: value show by the annotation kind's entry.
    {
        const int entry = dim->dim_type == 2 ? 1 : dim->dim_type == 5 ? 2 : 0;
        static const char* const names[3] = {"distance", "angular", "slope"};
        int32_t v = 0;
        if (dim_std_int(model, annotation, "UPRCFA  ", 6, entry, "value show", &v)) {
            if (ap->first_value) {
                if (v == 1) ap->first_value->value_show = 1;
                else if (v == 2) ap->first_value->value_show = 4;
            }
            if (debug10()) log_debug("Debug: value show %s %s\n", names[entry], v == 1 ? "decimal" : "fraction");
            if (ap->dual_value) {
                if (v == 1) ap->dual_value->value_show = 1;
                else if (v == 2) ap->dual_value->value_show = 4;
                if (debug10())
                    log_debug("Debug: dual value show %s %s\n", names[entry], v == 1 ? "decimal" : "fraction");
            }
        }
    }
    // 8: dual value position.
    {
        int32_t v = 0;
        if (dim_std_int(model, annotation, "SPRLDU  ", 1, 0, "value position", &v)) {
            if (v == 1) ap->dual_mode_position = 1;
            else if (v == 2) ap->dual_mode_position = 3;
            if (debug10()) log_debug("Debug: dual value position %s\n", v == 1 ? "below" : "after");
        }
    }
    // 9 to 11: foreshortening, its break and its text position.
    {
        int32_t v = 0;
        if (!dim_std_int(model, annotation, "STRPAR  ", 1, 0, "foreshortened", &v)) {
            ap->folded = 1;
        } else {
            if (v == 1) ap->folded = 1;
            else if (v == 2) ap->folded = 2;
            if (debug10()) log_debug("Debug: foreshortened %s\n", v == 1 ? "parallel" : "converging");
        }
        double b = 0.0;
        if (!dim_std_double(model, annotation, "SRAPLN  ", "foreshortened break position", &b)) {
            ap->break_pos = 0.5;
        } else {
            ap->break_pos = b;
            if (debug10()) log_debug("Debug: fold break position %f\n", b);
        }
        if (!dim_std_int(model, annotation, "SECRPC  ", 1, 0, "foreshortened text position", &v)) {
            ap->text_pos = 0;
        } else {
            if (v == 1) ap->text_pos = 0;
            else if (v == 2) ap->text_pos = 1;
            if (debug10()) log_debug("Debug: folded text pos %s\n", v == 1 ? "AB" : "CD");
        }
    }
}

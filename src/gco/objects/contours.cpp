// Contour records: create (empty or deep copy) and free of the three levels.
#include "gco/objects/contours.h"

#include <cstdlib>
#include <cstring>

#include "gco/gco_error.h"
#include "gco/gco_memory.h"

// ================================================================== cont_dom

cont_dom* create_cont_dom(int code, int curve_count, const int32_t* curves, const double* values,
                          const char* const* exprs) {
    static const char* const name = "create_cont_dom";
    // The code counts on gco_calloc returning zeroed memory. The count is then 0 and the array
    // pointers null from the start, so the early returns hand out a usable record and the failure
    // paths can give a half-built one to free_cont_dom.
    auto dom = static_cast<cont_dom*>(gco_calloc(1, sizeof(cont_dom)));
    if (!dom) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        return nullptr;
    }
    // Only the low 16 bits of code take part in the comparison: 68136 (65536 + 2600) acts as 2600,
    // and 65536 acts as 0.
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 0 || short_code == -1) return dom;
    if (short_code != 2600) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        return dom;
    }
    // The count must be in place before the arrays are filled, because free_cont_dom uses it to
    // walk curve_exprs.
    dom->curve_count = curve_count;
    if (curve_count <= 0) return dom;
    if (!curves || !values || !exprs) {
        gco_error(GCO_ERR_NULL_POINTER, name);
        free_cont_dom(&dom);
        return nullptr;
    }
    const size_t n = static_cast<size_t>(curve_count);
    dom->curves = static_cast<int32_t*>(gco_calloc(n, sizeof(int32_t)));
    dom->curve_values = static_cast<double*>(gco_calloc(n, sizeof(double)));
    dom->curve_exprs = static_cast<char**>(gco_calloc(n, sizeof(char*)));
    bool ok = dom->curves && dom->curve_values && dom->curve_exprs;
    if (ok) {
        std::memcpy(dom->curves, curves, n * sizeof(int32_t));
        std::memcpy(dom->curve_values, values, n * sizeof(double));
        for (size_t i = 0; i < n && ok; ++i) {
            if (!exprs[i]) continue;
            // If the text at index 2 of 5 can't be copied, entries 0 and 1 hold copies and 2 to 4
            // are still null. The loop stops through ok, and free_cont_dom passes the null entries
            // to std::free, which ignores them.
            dom->curve_exprs[i] = gco_strdup(exprs[i]);
            ok = dom->curve_exprs[i] != nullptr;
        }
    }
    if (!ok) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        free_cont_dom(&dom);
        return nullptr;
    }
    return dom;
}

// The texts have to go before the array that holds their pointers, and the arrays before the
// record. The check on curve_exprs covers a record whose count is positive but whose arrays were
// not made.
void free_cont_dom(cont_dom** holder) {
    if (!holder || !*holder) return;
    cont_dom* dom = *holder;
    if (dom->curve_exprs) {
        for (int32_t i = 0; i < dom->curve_count; ++i) std::free(dom->curve_exprs[i]);
    }
    std::free(dom->curve_exprs);
    std::free(dom->curve_values);
    std::free(dom->curves);
    std::free(dom);
    *holder = nullptr;
}

// ================================================================== cont_sol

cont_sol* create_cont_sol(int code, int ndoms, const cont_dom* const* doms, int flag) {
    static const char* const name = "create_cont_sol";
    auto sol = static_cast<cont_sol*>(gco_calloc(1, sizeof(cont_sol)));
    if (!sol) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        return nullptr;
    }
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 0 || short_code == -1) return sol;
    if (short_code != 2600) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        return sol;
    }
    // Count and flag are stored before the count is tested, so a solution without domains still
    // carries the caller's flag.
    sol->ndoms = ndoms;
    sol->flag = flag;
    if (ndoms <= 0) return sol;
    if (!doms) {
        gco_error(GCO_ERR_NULL_POINTER, name);
        free_cont_sol(&sol);
        return nullptr;
    }
    sol->doms = static_cast<cont_dom**>(gco_calloc(static_cast<size_t>(ndoms), sizeof(cont_dom*)));
    if (!sol->doms) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        free_cont_sol(&sol);
        return nullptr;
    }
    for (int i = 0; i < ndoms; ++i) {
        const cont_dom* source = doms[i];
        if (!source) {
            gco_error(GCO_ERR_NULL_POINTER, name);
            free_cont_sol(&sol);
            return nullptr;
        }
        // A template with a count of 0 or less gives an empty domain, not a failure. One with a
        // positive count and a missing array makes the whole solution fail.
        sol->doms[i] = create_cont_dom(2600, source->curve_count, source->curves, source->curve_values,
                                       source->curve_exprs);
        // create_cont_dom has already reported the error, so only the release is left to do. The
        // domains after i are still null, and free_cont_dom skips them.
        if (!sol->doms[i]) {
            free_cont_sol(&sol);
            return nullptr;
        }
    }
    return sol;
}

void free_cont_sol(cont_sol** holder) {
    if (!holder || !*holder) return;
    cont_sol* sol = *holder;
    if (sol->doms) {
        for (int32_t i = 0; i < sol->ndoms; ++i) free_cont_dom(&sol->doms[i]);
    }
    std::free(sol->doms);
    std::free(sol);
    *holder = nullptr;
}

// ================================================================== cont_def

cont_def* create_cont_def(int code, int nsols, const cont_sol* const* sols, const double* frame) {
    static const char* const name = "create_cont_def";
    auto def = static_cast<cont_def*>(gco_calloc(1, sizeof(cont_def)));
    if (!def) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        return nullptr;
    }
    const int16_t short_code = static_cast<int16_t>(code);
    if (short_code == 0 || short_code == -1) return def;
    if (short_code != 2600) {
        gco_error(GCO_ERR_BAD_CREATE, name);
        return def;
    }
    // The frame is required even when nsols is 0, while sols may be null in that case. The test
    // comes before nsols is stored, so the release below meets a record with no solutions.
    if (!frame || (nsols > 0 && !sols)) {
        gco_error(GCO_ERR_NULL_POINTER, name);
        free_cont_def(&def);
        return nullptr;
    }
    def->nsols = nsols;
    std::memcpy(def->frame, frame, sizeof def->frame);
    if (nsols <= 0) return def;
    def->sols = static_cast<cont_sol**>(gco_calloc(static_cast<size_t>(nsols), sizeof(cont_sol*)));
    if (!def->sols) {
        gco_error(GCO_ERR_NO_MEMORY, name);
        free_cont_def(&def);
        return nullptr;
    }
    for (int i = 0; i < nsols; ++i) {
        const cont_sol* source = sols[i];
        if (!source) {
            gco_error(GCO_ERR_NULL_POINTER, name);
            free_cont_def(&def);
            return nullptr;
        }
        // A failure at the lowest level travels up as null: the domain, the solution and this
        // definition each release what they had built, and the caller gets nothing partial.
        def->sols[i] = create_cont_sol(2600, source->ndoms, source->doms, source->flag);
        if (!def->sols[i]) {
            free_cont_def(&def);
            return nullptr;
        }
    }
    return def;
}

void free_cont_def(cont_def** holder) {
    if (!holder || !*holder) return;
    cont_def* def = *holder;
    if (def->sols) {
        for (int32_t i = 0; i < def->nsols; ++i) free_cont_sol(&def->sols[i]);
    }
    std::free(def->sols);
    std::free(def);
    *holder = nullptr;
}

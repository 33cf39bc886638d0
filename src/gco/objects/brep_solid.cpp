// B-rep and open solid object: create, free and dump.
#include "gco/objects/brep_solid.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "frontend/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

// Total face count F of a solid (sum of nfaces), or -1 when a count is
// negative, the counts are missing or the total passes 32 bits.
static int64_t brep_face_total(int32_t nshells, const int32_t* nfaces) {
    if (nshells <= 0) return 0;
    if (!nfaces) return -1;
    int64_t total = 0;
    for (int32_t i = 0; i < nshells; ++i) {
        if (nfaces[i] < 0) return -1;
        total += nfaces[i];
    }
    return total > INT32_MAX ? -1 : total;
}

gco_brep* create_bsolid(int code, ...) {
    auto brep = static_cast<gco_brep*>(gco_calloc(1, sizeof(gco_brep)));
    if (!brep) {
        gco_error(GCO_ERR_NO_MEMORY, "create_bsolid");
        return nullptr;
    }
    brep->gco_type = GCO_BREP;
    if (code == 0 || code == -1) return brep;
    if (code != 2400) {
        gco_error(GCO_ERR_BAD_CREATE, "create_bsolid");
        return brep;
    }
    va_list args;
    va_start(args, code);
    int complet = va_arg(args, int);
    int nshells = va_arg(args, int);
    const int32_t* nfaces = va_arg(args, const int32_t*);
    const int32_t* faceid = va_arg(args, const int32_t*);
    va_end(args);

    int status = 0;
    int64_t total = 0;
    if (nshells < 0) {
        status = GCO_ERR_BAD_CREATE;
    } else if (nshells > 0 && !nfaces) {
        status = GCO_ERR_NULL_POINTER;
    } else if ((total = brep_face_total(nshells, nfaces)) < 0) {
        status = GCO_ERR_BAD_CREATE;
    } else if (total > 0 && !faceid) {
        status = GCO_ERR_NULL_POINTER;
    } else {
        if (nshells > 0) brep->nfaces = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(nshells), sizeof(int32_t)));
        if (total > 0) brep->faceid = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(total), sizeof(int32_t)));
        if ((nshells > 0 && !brep->nfaces) || (total > 0 && !brep->faceid)) status = GCO_ERR_NO_MEMORY;
    }
    if (status != 0) {
        gco_error(status, "create_bsolid");
        free_bsolid(&brep);
        return nullptr;
    }
    brep->complet = complet;
    brep->nshells = nshells;
    if (nshells > 0) std::memcpy(brep->nfaces, nfaces, static_cast<size_t>(nshells) * sizeof(int32_t));
    if (total > 0) std::memcpy(brep->faceid, faceid, static_cast<size_t>(total) * sizeof(int32_t));
    return brep;
}

void free_bsolid(gco_brep** holder) {
    if (!holder || !*holder) return;
    std::free((*holder)->nfaces);
    std::free((*holder)->faceid);
    std::free(*holder);
    *holder = nullptr;
}

void print_brep(const gco_brep* brep) {
    if (!brep) return;
    log_info("----------- GCO BREP OBJECT STRUCTURE -----------\n");
    log_info("<int>   brep->complet  = %d\n", static_cast<int>(brep->complet));
    log_info("<int>   brep->nshells  = %d\n", static_cast<int>(brep->nshells));
    for (int32_t i = 0; brep->nfaces && i < brep->nshells; ++i)
        log_info("<int>   brep->nfaces[%d]  = %d\n", static_cast<int>(i), static_cast<int>(brep->nfaces[i]));
    const int64_t total = brep_face_total(brep->nshells, brep->nfaces);
    for (int64_t i = 0; brep->faceid && i < total; ++i)
        log_info("<int>   brep->faceid[%3d]  = %d\n", static_cast<int>(i), static_cast<int>(brep->faceid[i]));
    log_info("-------------------------------------------------\n");
}

// Cross-hatch, CST, sketch, constraint and expression objects: creation by
// code, deep copy, free and the cross-hatch and CST dumps.
#include "gco/objects/sketch_objects.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"

namespace {

// New array of count values copied from source; null when memory runs out.
// count must be positive and source set.
int32_t* copied_ints(const int32_t* source, int32_t count) {
    // The array comes from the C heap through gco_calloc and passes to the caller, who releases it
    // with std::free as the other arrays of these objects are.
    auto array = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(count), sizeof(int32_t)));
    if (array) std::memcpy(array, source, static_cast<size_t>(count) * sizeof(int32_t));
    return array;
}

// Fills nine doubles that read as three triples: (0,0,0), (1,0,0) and (0,1,0).
void set_default_plane(double plane[9]) {
    const double defaults[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(plane, defaults, sizeof defaults);
}

// Indexed by hatch type plus one, because the lowest type is -1. The order of the entries is
// therefore part of the data format: a new name goes at the end, or the names of existing types
// shift.
const char* const hatch_type_names[] = {"Undefined",
                                        "Unknown",
                                        "Iron/General Use",
                                        "Steel",
                                        "Copper/Brass",
                                        "Rubber/Plastic",
                                        "Titanm/Refractory",
                                        "Marble/Slate/Glass",
                                        "Lead",
                                        "Al/Magnesium",
                                        "Electrical Windings",
                                        "Thermal Insulation",
                                        "Aluminium 2",
                                        "Brick",
                                        "Herringbone",
                                        "Hexagon",
                                        "Ply",
                                        "Soil",
                                        "Dashed",
                                        "Solid",
                                        "Dot"};

// Type -1 gives index 0, "Undefined"; type 1 gives index 2, "Iron/General Use"; type 19 gives
// index 20, "Dot", the last entry. Type 20 gives index 21, past the table, and yields the
// lower-case "unknown", which differs from the table's own "Unknown" for type 0.
const char* hatch_type_name(int value) {
    int index = value + 1;
    return (index >= 0 && index < static_cast<int>(sizeof hatch_type_names / sizeof hatch_type_names[0]))
               ? hatch_type_names[index]
               : "unknown";
}

}  // namespace

// ---------------------------------------------------------------- cross-hatch

gco_xhatch* create_xhatch(int code) {
    // Zeroed memory gives null arrays and zero counts, the state in which free_xhatch and
    // print_xhatch find nothing to walk.
    auto xhatch = static_cast<gco_xhatch*>(gco_calloc(1, sizeof(gco_xhatch)));
    if (!xhatch) {
        gco_error(GCO_ERR_NO_MEMORY, "create_xhatch");
        return nullptr;
    }
    xhatch->type = GCO_XHATCH;
    // Code -1 makes a hatch of type 1 and code 0 one of type -1. An unrecognised code is reported,
    // but the caller still gets an object, with hatch type 0, and has to free it.
    if (code == -1)
        xhatch->hatch_type = 1;
    else if (code == 0)
        xhatch->hatch_type = -1;
    else
        gco_error(GCO_ERR_BAD_CREATE, "create_xhatch");
    return xhatch;
}

// Releases what the hatch owns from the inside out: the elements of each pointer array go before
// the array itself. On a wrong type code nothing is freed and the holder keeps its pointer.
void free_xhatch(gco_xhatch** holder) {
    if (!holder || !*holder) return;
    gco_xhatch* x = *holder;
    if (x->type != GCO_XHATCH) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_xhatch");
        return;
    }
    std::free(x->nbnd_graphics);
    if (x->graphics) {
        for (int32_t i = 0; i < x->ngraphics; ++i) free_dim2_graphic(&x->graphics[i]);
    }
    std::free(x->graphics);
    std::free(x->ent_list);
    // The slots may be null, as after a copy that stopped part way; std::free accepts null.
    if (x->lines) {
        for (int32_t i = 0; i < x->nlines; ++i) std::free(x->lines[i]);
    }
    std::free(x->lines);
    std::free(x);
    *holder = nullptr;
}

// Deep copy: the result shares no array with the source. An empty holder gives null without an
// error, while a wrong type or a failed allocation is reported.
gco_xhatch* copy_xhatch(gco_xhatch** holder) {
    if (!holder || !*holder) return nullptr;
    const gco_xhatch* s = *holder;
    if (s->type != GCO_XHATCH) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_xhatch");
        return nullptr;
    }
    // Code 0 is used only to get a blank object of the right type; its hatch type of -1 is
    // overwritten just below.
    gco_xhatch* x = create_xhatch(0);
    if (!x) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_xhatch");
        return nullptr;
    }
    x->hatch_type = s->hatch_type;
    x->angle = s->angle;
    x->offset = s->offset;
    x->tolerance = s->tolerance;
    // From here ok carries the first failure forward: each later block and loop tests it, so after
    // a failure no further copying is done and control reaches the single cleanup at the end.
    bool ok = true;
    // Each count is set once its array exists, so a partial copy frees cleanly.
    if (s->nbnds > 0 && s->nbnd_graphics) {
        ok = (x->nbnd_graphics = copied_ints(s->nbnd_graphics, s->nbnds)) != nullptr;
        if (ok) x->nbnds = s->nbnds;
    }
    if (ok && s->ngraphics > 0 && s->graphics) {
        x->graphics = static_cast<dim2_graphic**>(gco_calloc(static_cast<size_t>(s->ngraphics), sizeof(dim2_graphic*)));
        ok = x->graphics != nullptr;
        // The count is set before the slots are filled. The slots start as null, so free_xhatch
        // can walk the whole array even if the loop stops at the second of ten graphics.
        if (ok) x->ngraphics = s->ngraphics;
        for (int32_t i = 0; ok && i < s->ngraphics; ++i) {
            // A null slot stays null at the same index, so the running numbering of graphics
            // across boundaries is the same in the copy.
            if (!s->graphics[i]) continue;
            x->graphics[i] = copy_dim2_graphic(s->graphics[i]);
            // A graphic that comes back with a different symbol count than its source counts as a
            // failed copy, not only a null one.
            ok = x->graphics[i] != nullptr && x->graphics[i]->nsymbols == s->graphics[i]->nsymbols;
        }
    }
    if (ok && s->nents > 0 && s->ent_list) {
        ok = (x->ent_list = copied_ints(s->ent_list, s->nents)) != nullptr;
        if (ok) x->nents = s->nents;
    }
    if (ok && s->nlines > 0 && s->lines) {
        x->lines = static_cast<xhatch_line**>(gco_calloc(static_cast<size_t>(s->nlines), sizeof(xhatch_line*)));
        ok = x->lines != nullptr;
        if (ok) x->nlines = s->nlines;
        for (int32_t i = 0; ok && i < s->nlines; ++i) {
            if (!s->lines[i]) continue;
            x->lines[i] = static_cast<xhatch_line*>(gco_malloc(sizeof(xhatch_line)));
            ok = x->lines[i] != nullptr;
            // Plain struct assignment copies the line by value into its own block, which
            // free_xhatch later releases one by one.
            if (ok) *x->lines[i] = *s->lines[i];
        }
    }
    if (!ok) {
        // The cleanup goes through the normal free, which relies on type, counts and arrays
        // agreeing at this point; a count without its array, or the reverse, would break that.
        free_xhatch(&x);
        gco_error(GCO_ERR_NO_MEMORY, "copy_xhatch");
        return nullptr;
    }
    return x;
}

void print_xhatch(const gco_xhatch* x) {
    if (!x) return;
    log_info("------------- GCO X_HATCH OBJECT STRUCTURE ------------\n");
    log_info("<int>    rd->hatch_type = %d %s\n", static_cast<int>(x->hatch_type), hatch_type_name(x->hatch_type));
    log_info("<int>    rd->nbnds = %d\n", static_cast<int>(x->nbnds));
    // Without the array of boundary counts no boundary is walked, so the graphics and entity
    // sections below print only their totals.
    const int32_t nbnds = x->nbnd_graphics ? x->nbnds : 0;
    for (int32_t b = 0; b < nbnds; ++b)
        log_info("<int>    rd->nbnd_graphics[%d] = %d\n", static_cast<int>(b), static_cast<int>(x->nbnd_graphics[b]));
    log_info("<int>    rd->ngraphics = %d\n", static_cast<int>(x->ngraphics));
    if (x->ngraphics > 0 && x->graphics) {
        // Graphics are numbered on across boundaries; the boundary counts never
        // lead past the graphics that exist.
        int32_t g = 0;
        for (int32_t b = 0; b < nbnds; ++b) {
            log_info("Boundary %d %d entities\n", static_cast<int>(b), static_cast<int>(x->nbnd_graphics[b]));
            // The index g is not reset per boundary. With boundary counts 2 and 3 and four
            // graphics, boundary 0 prints graphics 0 and 1, boundary 1 prints 2 and 3, and the
            // limit on g stops it before a third.
            for (int32_t k = 0; k < x->nbnd_graphics[b] && g < x->ngraphics; ++k, ++g)
                print_dim2_graphic_for_xhatch(x->graphics[g], g);
        }
    }
    log_info("<int>    rd->nents = %d\n", static_cast<int>(x->nents));
    if (x->nents > 0 && x->ent_list) {
        // The entity ids are split over the boundaries in the same way as the graphics, with one
        // running index and the same boundary counts, but limited by nents.
        int32_t e = 0;
        for (int32_t b = 0; b < nbnds; ++b) {
            log_info("Boundary %d %d entities\n", static_cast<int>(b), static_cast<int>(x->nbnd_graphics[b]));
            for (int32_t k = 0; k < x->nbnd_graphics[b] && e < x->nents; ++k, ++e)
                log_info("<int>    rd->ent_list[%d] = %d\n", static_cast<int>(e), static_cast<int>(x->ent_list[e]));
        }
    }
    log_info("<double> rd->angle = %f\n", x->angle);
    log_info("<double> rd->offset = %f\n", x->offset);
    log_info("<double> rd->tolerance = %f\n", x->tolerance);
    log_info("<int>    rd->nlines = %d\n", static_cast<int>(x->nlines));
    if (x->lines) {
        for (int32_t i = 0; i < x->nlines; ++i) {
            const xhatch_line* l = x->lines[i];
            if (!l) continue;
            int k = static_cast<int>(i);
            log_info("<double> rd->lines[%d]->start.x = %f \n", k, l->start.x);
            log_info("<double> rd->lines[%d]->start.y = %f \n", k, l->start.y);
            log_info("<double> rd->lines[%d]->end.x = %f \n", k, l->end.x);
            log_info("<double> rd->lines[%d]->end.y = %f \n", k, l->end.y);
        }
    }
    log_info("-------------------------------------------------------\n");
}

// ---------------------------------------------------------------- CST

int cst_vector_count(int c) {
    // The code packs its parts in decimal: 100 or more adds one vector, and a remainder of 10 or
    // more adds another. So 5 gives 0 vectors, 12 gives 1, 100 gives 1 and 112 gives 2.
    int n = c < 100 ? c : c - 100;
    return (c >= 100 ? 1 : 0) + (n >= 10 ? 1 : 0);
}

bool cst_has_curve(int c) {
    // Strips the same 100 and 10 that count as vectors; what is left above zero means a curve
    // value. So 112 leaves 2 and has one, while 110 leaves 0 and has none.
    int n = c < 100 ? c : c - 100;
    int m = n >= 10 ? n - 10 : n;
    return m > 0;
}

// Tells how many doubles the values array of create_cst code 2900 holds for these pairs. It has to
// stay in step with the reading loop there, since create_cst is given no length to check against.
int64_t cst_double_count(int num_points, const int32_t* pairs) {
    if (num_points <= 0 || !pairs) return 0;
    int64_t total = 0;
    for (int i = 0; i < num_points; ++i) {
        // The pairs alternate lock value and constraint code, so the code of point i is at 2 * i +
        // 1.
        int c = pairs[2 * i + 1];
        // Three coordinates, three components per vector and one curve value at most: code 112
        // takes 3 + 6 + 1 = 10 doubles, code 0 just 3.
        total += 3 + 3 * cst_vector_count(c) + (cst_has_curve(c) ? 1 : 0);
    }
    return total;
}

namespace {

// Frees the point blocks but not the gco_cst itself, and leaves num_points as it was. It serves
// half-built objects too, as blocks not yet reached hold null pointers.
void free_cst_points(gco_cst* cst) {
    if (!cst->cst_pt_blk) return;
    for (int i = 0; i < cst->num_points; ++i) {
        std::free(cst->cst_pt_blk[i].cst_vec);
        std::free(cst->cst_pt_blk[i].cst_crv);
    }
    std::free(cst->cst_pt_blk);
    cst->cst_pt_blk = nullptr;
}

// Makes the vector and curve arrays of one point block by its constraint code;
// false when memory runs out.
bool allocate_cst_point(cst_point_block* block) {
    // The constraint code must already be stored in the block, since it alone decides the sizes.
    // On failure an array made earlier stays in the block, for free_cst_points to release.
    int vectors = cst_vector_count(block->constraints);
    if (vectors > 0) {
        block->cst_vec = static_cast<cst_vector*>(gco_calloc(static_cast<size_t>(vectors), sizeof(cst_vector)));
        if (!block->cst_vec) return false;
    }
    if (cst_has_curve(block->constraints)) {
        block->cst_crv = static_cast<double*>(gco_calloc(1, sizeof(double)));
        if (!block->cst_crv) return false;
    }
    return true;
}

}  // namespace

// Codes 0 and -1 give an empty object; 2900 reads (int num_points, int inv_dir, const int32_t*
// pairs, const double* values). Both arrays are copied from, not kept.
gco_cst* create_cst(int code, ...) {
    // An unknown code ends here with null, unlike in create_xhatch and create_sketch, which report
    // it and still return an object.
    if (code != 0 && code != -1 && code != 2900) {
        gco_error(GCO_ERR_BAD_CREATE, "create_cst");
        return nullptr;
    }
    int num_points = 0;
    int inv_dir = 0;
    const int32_t* pairs = nullptr;
    const double* values = nullptr;
    if (code == 2900) {
        va_list args;
        va_start(args, code);
        num_points = va_arg(args, int);
        inv_dir = va_arg(args, int);
        pairs = va_arg(args, const int32_t*);
        values = va_arg(args, const double*);
        va_end(args);
        // The count is stored as int16_t, so larger values are refused before the narrowing cast.
        if (num_points < 0 || num_points > INT16_MAX) {
            gco_error(GCO_ERR_BAD_CREATE, "create_cst");
            return nullptr;
        }
        // The arrays may be null when there are no points, because they are not read then.
        if (num_points > 0 && (!pairs || !values)) {
            gco_error(GCO_ERR_NULL_POINTER, "create_cst");
            return nullptr;
        }
    }
    auto cst = static_cast<gco_cst*>(gco_calloc(1, sizeof(gco_cst)));
    if (!cst) {
        gco_error(GCO_ERR_NO_MEMORY, "create_cst");
        return nullptr;
    }
    cst->type = GCO_CST;
    cst->inv_dir = static_cast<int16_t>(inv_dir);
    if (num_points == 0) return cst;

    cst->cst_pt_blk = static_cast<cst_point_block*>(gco_calloc(static_cast<size_t>(num_points), sizeof(cst_point_block)));
    if (!cst->cst_pt_blk) {
        std::free(cst);
        gco_error(GCO_ERR_NO_MEMORY, "create_cst");
        return nullptr;
    }
    // Set before the points are filled so that free_cst_points visits every block if an allocation
    // fails in the loop.
    cst->num_points = static_cast<int16_t>(num_points);
    // One index runs through values across all points and is not reset, because points take
    // different numbers of doubles. With codes 0 and 112, point 0 reads values 0 to 2 and point 1
    // reads 3 to 12.
    size_t next = 0;
    for (int i = 0; i < num_points; ++i) {
        cst_point_block& block = cst->cst_pt_blk[i];
        block.pt_lock_con = static_cast<int16_t>(pairs[2 * i]);
        block.constraints = static_cast<int16_t>(pairs[2 * i + 1]);
        if (!allocate_cst_point(&block)) {
            free_cst_points(cst);
            std::free(cst);
            gco_error(GCO_ERR_NO_MEMORY, "create_cst");
            return nullptr;
        }
        for (double& coordinate : block.cst_pt) coordinate = values[next++];
        // The order within a point is fixed: coordinates, then the vectors as i, j, k, then the
        // curve value. The vector count here is the one allocate_cst_point used, so the index
        // stays inside cst_vec.
        for (int v = 0; v < cst_vector_count(block.constraints); ++v) {
            block.cst_vec[v].i = values[next++];
            block.cst_vec[v].j = values[next++];
            block.cst_vec[v].k = values[next++];
        }
        if (block.cst_crv) *block.cst_crv = values[next++];
    }
    return cst;
}

// Copies field by field instead of going through create_cst, whose code 2900 would need the points
// flattened into one array of doubles first.
gco_cst* copy_cst(gco_cst** holder) {
    if (!holder || !*holder) return nullptr;
    const gco_cst* s = *holder;
    if (s->type != GCO_CST) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_cst");
        return nullptr;
    }
    auto cst = static_cast<gco_cst*>(gco_calloc(1, sizeof(gco_cst)));
    if (!cst) {
        gco_error(GCO_ERR_NO_MEMORY, "copy_cst");
        return nullptr;
    }
    cst->type = GCO_CST;
    cst->inv_dir = s->inv_dir;
    if (s->num_points <= 0 || !s->cst_pt_blk) return cst;
    cst->cst_pt_blk = static_cast<cst_point_block*>(gco_calloc(static_cast<size_t>(s->num_points), sizeof(cst_point_block)));
    bool ok = cst->cst_pt_blk != nullptr;
    // Count and array are set together, so if the array could not be made the cleanup sees null
    // and frees only the object.
    if (ok) cst->num_points = s->num_points;
    for (int i = 0; ok && i < s->num_points; ++i) {
        const cst_point_block& from = s->cst_pt_blk[i];
        cst_point_block& to = cst->cst_pt_blk[i];
        // Copied before allocate_cst_point is called, which sizes the arrays of the new block by
        // this code.
        to.constraints = from.constraints;
        to.pt_lock_con = from.pt_lock_con;
        std::memcpy(to.cst_pt, from.cst_pt, sizeof to.cst_pt);
        ok = allocate_cst_point(&to);
        if (!ok) break;
        int vectors = cst_vector_count(to.constraints);
        // If the source block lacks an array that its code calls for, the copy still gets one,
        // holding the zeros from the allocation.
        if (from.cst_vec) std::memcpy(to.cst_vec, from.cst_vec, static_cast<size_t>(vectors) * sizeof(cst_vector));
        if (to.cst_crv && from.cst_crv) *to.cst_crv = *from.cst_crv;
    }
    if (!ok) {
        free_cst_points(cst);
        std::free(cst);
        gco_error(GCO_ERR_NO_MEMORY, "copy_cst");
        return nullptr;
    }
    return cst;
}

// The object is recognised by its type code alone. A mismatch is reported and leaves both the
// object and the holder untouched.
void free_cst(gco_cst** holder) {
    if (!holder || !*holder) return;
    if ((*holder)->type != GCO_CST) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_cst");
        return;
    }
    free_cst_points(*holder);
    std::free(*holder);
    *holder = nullptr;
}

void print_cst(const gco_cst* cst) {
    if (!cst) return;
    log_info("------------ GCO CST OBJECT STRUCTURE ------------\n");
    log_info("<int>\tcst->num_points\t\t= %d\n", static_cast<int>(cst->num_points));
    log_info("<int>\tcst->inv_dir\t\t= %d\n", static_cast<int>(cst->inv_dir));
    // A missing block array turns the point loop off, whatever num_points says.
    const int points = cst->cst_pt_blk ? cst->num_points : 0;
    for (int i = 0; i < points; ++i) {
        const cst_point_block& b = cst->cst_pt_blk[i];
        for (int c = 0; c < 3; ++c) log_info("<dbl>\tcst->cst_pt_blk[%d].cst_pt[%d]\t\t= %f\n", i, c, b.cst_pt[c]);
        log_info("<int>\tcst->cst_pt_blk[%d].pt_lock_con\t\t= %d\n", i, static_cast<int>(b.pt_lock_con));
        log_info("<int>\tcst->cst_pt_blk[%d].constraints\t\t= %d\n", i, static_cast<int>(b.constraints));
        // Both counts are worked out from the constraint code, as they are not stored in the
        // block. The array tests below keep a block without its arrays from being read.
        int vectors = cst_vector_count(b.constraints);
        bool curve = cst_has_curve(b.constraints);
        log_info("<int>\t            num_vec_constraints\t\t= %d\n", vectors);
        log_info("<int>\t            num_crv_constraints\t\t= %d\n", curve ? 1 : 0);
        if (b.cst_vec) {
            for (int v = 0; v < vectors; ++v) {
                log_info("<dbl>\tcst->cst_pt_blk[%d].cst_vec[%d].i\t\t= %f\n", i, v, b.cst_vec[v].i);
                log_info("<dbl>\tcst->cst_pt_blk[%d].cst_vec[%d].j\t\t= %f\n", i, v, b.cst_vec[v].j);
                log_info("<dbl>\tcst->cst_pt_blk[%d].cst_vec[%d].k\t\t= %f\n", i, v, b.cst_vec[v].k);
            }
        }
        if (curve && b.cst_crv) log_info("<dbl>\tcst->cst_pt_blk[%d].cst_crv\t\t= %f\n", i, *b.cst_crv);
    }
    log_info("---------------------------------------------------\n");
}

// ---------------------------------------------------------------- sketch

namespace {

// Frees the five lists only and leaves their pointers in place, so the callers free the sketch
// straight afterwards.
void free_sketch_lists(gco_sketch* s) {
    std::free(s->id_list_1);
    std::free(s->id_list_2);
    std::free(s->id_pairs_first);
    std::free(s->id_pairs_second);
    std::free(s->id_list_3);
}

// The ids of a sketch list for a copy: its count when the list is there, else 0.
int list_count(int32_t count, const int32_t* list) { return (count > 0 && list) ? count : 0; }

}  // namespace

// Code 3400 reads the plane of nine doubles, then count and list for the first two lists, one
// count with two lists for the pairs, and count and list for the last. The lists are copied, so
// the caller keeps its own.
gco_sketch* create_sketch(int code, ...) {
    const double* plane = nullptr;
    int counts[4] = {0, 0, 0, 0};
    const int32_t* lists[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    if (code == 3400) {
        va_list args;
        va_start(args, code);
        plane = va_arg(args, const double*);
        counts[0] = va_arg(args, int);
        lists[0] = va_arg(args, const int32_t*);
        counts[1] = va_arg(args, int);
        lists[1] = va_arg(args, const int32_t*);
        counts[2] = va_arg(args, int);
        lists[2] = va_arg(args, const int32_t*);
        // Lists 2 and 3 are the two halves of the id pairs and share counts[2], which is why there
        // are five lists but four counts.
        lists[3] = va_arg(args, const int32_t*);
        counts[3] = va_arg(args, int);
        lists[4] = va_arg(args, const int32_t*);
        va_end(args);
        // Checked before any allocation, since copied_ints casts the count to size_t, where a
        // negative one would turn into a huge size.
        bool negative = counts[0] < 0 || counts[1] < 0 || counts[2] < 0 || counts[3] < 0;
        if (negative) {
            gco_error(GCO_ERR_BAD_CREATE, "create_sketch");
            return nullptr;
        }
        // A null list is accepted when its count is 0; the plane is required in every case.
        bool missing = !plane || (counts[0] > 0 && !lists[0]) || (counts[1] > 0 && !lists[1]) ||
                       (counts[2] > 0 && (!lists[2] || !lists[3])) || (counts[3] > 0 && !lists[4]);
        if (missing) {
            gco_error(GCO_ERR_NULL_POINTER, "create_sketch");
            return nullptr;
        }
    }
    auto sketch = static_cast<gco_sketch*>(gco_calloc(1, sizeof(gco_sketch)));
    if (!sketch) {
        gco_error(GCO_ERR_NO_MEMORY, "create_sketch");
        return nullptr;
    }
    sketch->type = GCO_SKETCH;
    set_default_plane(sketch->sketch_plane);
    // An unknown code is reported, but the caller still receives an empty sketch with the default
    // plane.
    if (code != 3400) {
        if (code != 0 && code != -1) gco_error(GCO_ERR_BAD_CREATE, "create_sketch");
        return sketch;
    }
    std::memcpy(sketch->sketch_plane, plane, sizeof sketch->sketch_plane);
    bool ok = true;
    // Each step runs only if the one before succeeded. A list with count 0 stays null.
    if (counts[0] > 0) ok = (sketch->id_list_1 = copied_ints(lists[0], counts[0])) != nullptr;
    if (ok && counts[1] > 0) ok = (sketch->id_list_2 = copied_ints(lists[1], counts[1])) != nullptr;
    if (ok && counts[2] > 0) {
        ok = (sketch->id_pairs_first = copied_ints(lists[2], counts[2])) != nullptr &&
             (sketch->id_pairs_second = copied_ints(lists[3], counts[2])) != nullptr;
    }
    if (ok && counts[3] > 0) ok = (sketch->id_list_3 = copied_ints(lists[4], counts[3])) != nullptr;
    if (!ok) {
        free_sketch_lists(sketch);
        std::free(sketch);
        gco_error(GCO_ERR_NO_MEMORY, "create_sketch");
        return nullptr;
    }
    // The counts are set last, once every list exists. The failure path above does not need them,
    // because the lists are flat arrays freed without walking their entries.
    sketch->n_id_list_1 = counts[0];
    sketch->n_id_list_2 = counts[1];
    sketch->n_id_pairs = counts[2];
    sketch->n_id_list_3 = counts[3];
    return sketch;
}

gco_sketch* copy_sketch(gco_sketch** holder) {
    // An empty holder is reported as a bad object here, whereas copy_xhatch and copy_cst return
    // null silently for it.
    if (!holder || !*holder || (*holder)->type != GCO_SKETCH) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_sketch");
        return nullptr;
    }
    const gco_sketch* s = *holder;
    // The pairs are copied only when both halves exist; otherwise their count becomes 0.
    int pairs = (s->id_pairs_first && s->id_pairs_second) ? list_count(s->n_id_pairs, s->id_pairs_first) : 0;
    // create_sketch does the deep copy. Passing the count through list_count turns a positive
    // count without its list into 0, which create_sketch accepts instead of rejecting the whole
    // sketch.
    return create_sketch(3400, s->sketch_plane, list_count(s->n_id_list_1, s->id_list_1), s->id_list_1,
                         list_count(s->n_id_list_2, s->id_list_2), s->id_list_2, pairs, s->id_pairs_first,
                         s->id_pairs_second, list_count(s->n_id_list_3, s->id_list_3), s->id_list_3);
}

void free_sketch(gco_sketch** holder) {
    if (!holder || !*holder) return;
    if ((*holder)->type != GCO_SKETCH) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_sketch");
        return;
    }
    free_sketch_lists(*holder);
    std::free(*holder);
    *holder = nullptr;
}

// ---------------------------------------------------------------- constraint

constraint_geometry* create_constraint_geometry(int code, ...) {
    // The fields are gathered in a zeroed local first, so codes 0 and -1 give an all-zero record
    // and a null point is found before anything is allocated.
    constraint_geometry values{};
    if (code == 3500) {
        va_list args;
        va_start(args, code);
        values.entity_id = va_arg(args, int);
        values.geometry_code_1 = va_arg(args, int);
        values.geometry_code_2 = va_arg(args, int);
        values.geometry_code_3 = va_arg(args, int);
        const double* point = va_arg(args, const double*);
        values.geometry_value = va_arg(args, double);
        va_end(args);
        if (!point) {
            gco_error(GCO_ERR_NULL_POINTER, "create_constraint_geometry");
            return nullptr;
        }
        std::memcpy(values.geometry_point, point, sizeof values.geometry_point);
    }
    // Unzeroed memory is enough here, because the whole struct is assigned right after.
    auto record = static_cast<constraint_geometry*>(gco_malloc(sizeof(constraint_geometry)));
    if (!record) {
        gco_error(GCO_ERR_NO_MEMORY, "create_constraint_geometry");
        return nullptr;
    }
    *record = values;
    // The record is returned even for an unknown code, with every field zero.
    if (code != 3500 && code != 0 && code != -1) gco_error(GCO_ERR_BAD_CREATE, "create_constraint_geometry");
    return record;
}

void free_constraint_geometry(constraint_geometry** holder) {
    if (!holder || !*holder) return;
    std::free(*holder);
    *holder = nullptr;
}

namespace {

// Also frees the constraint itself, not just its parts, so the pointer is dead afterwards. Null
// slots are skipped by free_constraint_geometry, which lets this clean up a half-filled array.
void free_constraint_parts(gco_constraint* c) {
    if (c->geometry) {
        for (int32_t i = 0; i < c->ngeometry; ++i) free_constraint_geometry(&c->geometry[i]);
    }
    std::free(c->geometry);
    std::free(c);
}

}  // namespace

// Code 3500 reads (int constraint_type, int ngeometry, constraint_geometry* const* geometry). The
// records are duplicated one by one; the caller still owns the array and the records passed in.
gco_constraint* create_gco_constraint(int code, ...) {
    int constraint_type = 0;
    int ngeometry = 0;
    constraint_geometry* const* geometry = nullptr;
    if (code == 3500) {
        va_list args;
        va_start(args, code);
        constraint_type = va_arg(args, int);
        ngeometry = va_arg(args, int);
        geometry = va_arg(args, constraint_geometry* const*);
        va_end(args);
        if (ngeometry < 0) {
            gco_error(GCO_ERR_BAD_CREATE, "create_gco_constraint");
            return nullptr;
        }
        bool missing = ngeometry > 0 && !geometry;
        // Every record is checked up front, so the copy loop below can dereference each one
        // without a test of its own.
        for (int i = 0; !missing && i < ngeometry; ++i) missing = geometry[i] == nullptr;
        if (missing) {
            gco_error(GCO_ERR_NULL_POINTER, "create_gco_constraint");
            return nullptr;
        }
    }
    auto c = static_cast<gco_constraint*>(gco_calloc(1, sizeof(gco_constraint)));
    if (!c) {
        gco_error(GCO_ERR_NO_MEMORY, "create_gco_constraint");
        return nullptr;
    }
    c->type = GCO_CONSTRAINT;
    if (code != 3500) {
        if (code != 0 && code != -1) gco_error(GCO_ERR_BAD_CREATE, "create_gco_constraint");
        return c;
    }
    c->constraint_type = constraint_type;
    if (ngeometry == 0) return c;
    c->geometry = static_cast<constraint_geometry**>(gco_calloc(static_cast<size_t>(ngeometry), sizeof(constraint_geometry*)));
    if (!c->geometry) {
        free_constraint_parts(c);
        gco_error(GCO_ERR_NO_MEMORY, "create_gco_constraint");
        return nullptr;
    }
    // Set before the loop so that free_constraint_parts reaches the records already made; the
    // remaining slots are null.
    c->ngeometry = ngeometry;
    for (int i = 0; i < ngeometry; ++i) {
        const constraint_geometry* g = geometry[i];
        // The argument types must match what create_constraint_geometry reads with va_arg, hence
        // the explicit casts to int.
        c->geometry[i] = create_constraint_geometry(3500, static_cast<int>(g->entity_id),
                                                    static_cast<int>(g->geometry_code_1),
                                                    static_cast<int>(g->geometry_code_2),
                                                    static_cast<int>(g->geometry_code_3), g->geometry_point,
                                                    g->geometry_value);
        if (!c->geometry[i]) {
            free_constraint_parts(c);
            gco_error(GCO_ERR_NO_MEMORY, "create_gco_constraint");
            return nullptr;
        }
    }
    return c;
}

gco_constraint* copy_constraint(gco_constraint** holder) {
    if (!holder || !*holder || (*holder)->type != GCO_CONSTRAINT) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_constraint");
        return nullptr;
    }
    const gco_constraint* s = *holder;
    // A count without an array, or a negative count, is copied as no geometry, so
    // create_gco_constraint does not refuse it.
    int ngeometry = (s->ngeometry > 0 && s->geometry) ? s->ngeometry : 0;
    return create_gco_constraint(3500, static_cast<int>(s->constraint_type), ngeometry, s->geometry);
}

void free_constraint(gco_constraint** holder) {
    if (!holder || !*holder) return;
    if ((*holder)->type != GCO_CONSTRAINT) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_constraint");
        return;
    }
    free_constraint_parts(*holder);
    *holder = nullptr;
}

// ---------------------------------------------------------------- expression

gco_expression* create_expression(int code, ...) {
    // Code 3600 reads (int expression_code, const char* text, three doubles). The three values
    // must be passed as floating point: an integer literal such as 0 would not match the double
    // that va_arg reads.
    int expression_code = 0;
    const char* text = nullptr;
    double values[3] = {0.0, 0.0, 0.0};
    if (code == 3600) {
        va_list args;
        va_start(args, code);
        expression_code = va_arg(args, int);
        text = va_arg(args, const char*);
        for (double& value : values) value = va_arg(args, double);
        va_end(args);
        if (!text) {
            gco_error(GCO_ERR_NULL_POINTER, "create_expression");
            return nullptr;
        }
    }
    auto e = static_cast<gco_expression*>(gco_calloc(1, sizeof(gco_expression)));
    if (!e) {
        gco_error(GCO_ERR_NO_MEMORY, "create_expression");
        return nullptr;
    }
    e->type = GCO_EXPRESSION;
    if (code != 3600) {
        if (code != 0 && code != -1) gco_error(GCO_ERR_BAD_CREATE, "create_expression");
        return e;
    }
    // The expression gets its own copy of the text, so the caller's string may change or go away
    // afterwards.
    e->expression_text = gco_strdup(text);
    if (!e->expression_text) {
        std::free(e);
        gco_error(GCO_ERR_NO_MEMORY, "create_expression");
        return nullptr;
    }
    e->expression_code = expression_code;
    std::memcpy(e->expression_values, values, sizeof values);
    return e;
}

gco_expression* copy_expression(gco_expression** holder) {
    if (!holder || !*holder || (*holder)->type != GCO_EXPRESSION) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_expression");
        return nullptr;
    }
    const gco_expression* s = *holder;
    // The array is spread into three separate arguments because create_expression reads the values
    // one at a time; a change in their number has to be made in both places.
    return create_expression(3600, static_cast<int>(s->expression_code), s->expression_text, s->expression_values[0],
                             s->expression_values[1], s->expression_values[2]);
}

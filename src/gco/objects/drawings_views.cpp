// Drawings, views, 3D views and axis systems: creation by code, deep copy,
// free and dump.
#include "gco/objects/drawings_views.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/message_log.h"
#include "gco/gco_error.h"
#include "gco/gco_memory.h"
#include "gco/gco_types.h"
#include "gco/objects/sketch_objects.h"

namespace {

// Creates, copies, frees and dumps records that begin with a type code. The create functions read
// a variable argument list chosen by a creation code, and the copy functions check their source
// and then call the matching create function with its fullest code, so the argument order on both
// sides must stay in step. Drawings and views own masks kept in 16-bit words and share the helpers
// that size, fill and print them. An allocation failure gives null after the partial record is
// freed, while an unknown code reports an error yet returns a record with its type set.
constexpr int default_mask_bits = 256;   // bits of the default layer and entity masks

// Words of a mask of the given number of bits (magnitude); 0 for no bits.
size_t mask_words(int64_t bits) {
    // The count arrives widened to 64 bits, so even the lowest 32-bit value can be negated without
    // overflow.
    if (bits < 0) bits = -bits;
    // Rounds up to whole words: 256 bits need 16 words, 20 bits need 2, and 0 bits need none
    // because 15 / 16 is 0.
    return static_cast<size_t>((bits + 15) / 16);
}

// A mask of bits bits with every bit set; null when memory runs out.
uint16_t* full_mask(int bits) {
    size_t words = mask_words(bits);
    auto mask = static_cast<uint16_t*>(gco_calloc(words, sizeof(uint16_t)));
    if (mask) {
        // Whole words are filled, so a count that is not a multiple of 16 would have the spare
        // bits of its last word set as well. The default of 256 bits fits 16 words exactly.
        for (size_t i = 0; i < words; ++i) mask[i] = 0xFFFF;
    }
    return mask;
}

// A mask of words_total words, the first words_copied taken from source and the
// rest zero; null when memory runs out.
uint16_t* copied_mask(const uint16_t* source, size_t words_total, size_t words_copied) {
    // Zeroed memory supplies the words that are not copied. words_copied must not exceed
    // words_total, and source may be null only when words_copied is 0, as for a drawing mask of
    // fewer than 16 bits.
    auto mask = static_cast<uint16_t*>(gco_calloc(words_total, sizeof(uint16_t)));
    if (mask && words_copied > 0) std::memcpy(mask, source, words_copied * sizeof(uint16_t));
    return mask;
}

// Supplies a mapping that leaves coordinates unchanged. create_view writes it for its accepted
// codes before it reads arguments, and create_espace uses it for codes 0 and -1.
void set_identity(double matrix[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
}

// Narrows the clock to the 32-bit date fields of a drawing. create_drawing calls it once and
// stores the result twice, so a new default drawing has equal creation and modification dates.
int32_t now_seconds() { return static_cast<int32_t>(std::time(nullptr)); }

// The type code in the first field of an object, through a holder that was
// checked to hold one.
int32_t held_type(const void* object) {
    // Copying the bytes reads the code without treating the object as one particular struct. This
    // holds only while the 32-bit type stays the first field of the records passed in.
    int32_t type = 0;
    std::memcpy(&type, object, sizeof type);
    return type;
}

// Keeps a null pointer away from %s, where it would be undefined behaviour. The caller chooses the
// substitute: the 3D view dump shows an empty string, the other dumps show NULL.
const char* name_or(const char* name, const char* absent) { return name ? name : absent; }

// Name of value in a table that starts at first; "unknown" outside it.
const char* table_name(const char* const* names, int count, int first, int value) {
    // first is the value that belongs to names[0]. With first 0 and count 3, value 2 picks the
    // third name, while -1 and 3 give "unknown". count is the only bound, so it must match the
    // length of the table.
    int index = value - first;
    return (index >= 0 && index < count) ? names[index] : "unknown";
}

// Frees the owned arrays and then the drawing itself, so the pointer is dead afterwards. Parts not
// yet allocated are null, which lets fail_drawing call it at any stage of the creation.
void free_drawing_parts(gco_drawing* drawing) {
    std::free(drawing->name);
    std::free(drawing->view_ids);
    std::free(drawing->layer_mask);
    std::free(drawing->entity_mask);
    std::free(drawing);
}

// Same contract as free_drawing_parts, with parms as a further owned part. create_view uses it on
// its failure paths and free_view uses it for a finished view, so a new owned field has to be
// added here to be released in both cases.
void free_view_parts(gco_view* view) {
    std::free(view->name);
    std::free(view->layer_mask);
    std::free(view->entity_mask);
    std::free(view->parms);
    std::free(view);
}

// Common exit for failures after the record exists. It returns null so that create_drawing can
// return its result directly, and a null message skips the log line and leaves only the error
// code.
gco_drawing* fail_drawing(gco_drawing* drawing, const char* message, int code) {
    if (message) log_error("%s", message);
    free_drawing_parts(drawing);
    gco_error(code, "create_drawing");
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- drawing

gco_drawing* create_drawing(int code, ...) {
    auto drawing = static_cast<gco_drawing*>(gco_calloc(1, sizeof(gco_drawing)));
    if (!drawing) {
        gco_error(GCO_ERR_NO_MEMORY, "create_drawing");
        return nullptr;
    }
    // Set before the code is examined, so that a drawing returned for an unknown code still
    // carries the type that copy_drawing and free_drawing look for.
    drawing->type = GCO_DRAWING;
    switch (code) {
        // Code 0 keeps the cleared record: no name, no views, no masks and a scale of 0.
        case 0:
            return drawing;
        case -1: {
            drawing->name = gco_strdup("GCODRAWING");
            if (!drawing->name) return fail_drawing(drawing, "DEBUG Error in malloc rd->name\n", GCO_ERR_NO_MEMORY);
            drawing->units = 1.0;
            drawing->extents = {{0.0, 0.0}, {118.9, 84.1}};
            drawing->scale = 1.0;
            // The count is in bits while the array is in words, so 256 here goes with 16 words of
            // 0xFFFF.
            drawing->layer_mask_count = default_mask_bits;
            drawing->layer_mask = full_mask(default_mask_bits);
            if (!drawing->layer_mask)
                return fail_drawing(drawing, "DEBUG Error in malloc rd->layer_mask\n", GCO_ERR_NO_MEMORY);
            drawing->entity_mask_count = default_mask_bits;
            drawing->entity_mask = full_mask(default_mask_bits);
            if (!drawing->entity_mask)
                return fail_drawing(drawing, "DEBUG Error in malloc rd->entity_mask\n", GCO_ERR_NO_MEMORY);
            drawing->creation_date = now_seconds();
            drawing->last_modification_date = drawing->creation_date;
            return drawing;
        }
        case 1000:
            break;
        default:
            // The drawing is returned in spite of the error, with nothing but its type set, so the
            // caller has to free it in this case too.
            gco_error(GCO_ERR_BAD_CREATE, "create_drawing");
            return drawing;
    }

    // The reads below fix the order and types a caller must pass: pointers for the name and
    // arrays, int for counts and dates, double for measures. The list is read to its end and
    // closed before a test can leave the function.
    va_list args;
    va_start(args, code);
    const char* name = va_arg(args, const char*);
    drawing->number = va_arg(args, int);
    drawing->units = va_arg(args, double);
    drawing->extents.min_extent.x = va_arg(args, double);
    drawing->extents.min_extent.y = va_arg(args, double);
    drawing->extents.max_extent.x = va_arg(args, double);
    drawing->extents.max_extent.y = va_arg(args, double);
    drawing->scale = va_arg(args, double);
    int view_count = va_arg(args, int);
    const int32_t* view_ids = va_arg(args, const int32_t*);
    int layer_count = va_arg(args, int);
    const uint16_t* layer_mask = va_arg(args, const uint16_t*);
    int entity_count = va_arg(args, int);
    const uint16_t* entity_mask = va_arg(args, const uint16_t*);
    drawing->creation_date = va_arg(args, int);
    drawing->last_modification_date = va_arg(args, int);
    va_end(args);

    // Counts are checked against their arrays before anything is allocated.
    if ((view_count > 0 && !view_ids) || (layer_count >= 16 && !layer_mask) || (entity_count >= 16 && !entity_mask))
        return fail_drawing(drawing, nullptr, GCO_ERR_NULL_POINTER);

    // A null name is allowed and leaves the drawing without one. The arrays were checked above, so
    // from here on only a failed allocation can stop the creation.
    if (name) {
        drawing->name = gco_strdup(name);
        if (!drawing->name) return fail_drawing(drawing, "DEBUG Error in malloc rd->name\n", GCO_ERR_NO_MEMORY);
    }
    // Stored as given, even when it is 0 or negative; the id array is made only for a positive
    // count.
    drawing->view_count = view_count;
    if (view_count > 0) {
        drawing->view_ids = static_cast<int32_t*>(gco_calloc(static_cast<size_t>(view_count), sizeof(int32_t)));
        if (!drawing->view_ids) return fail_drawing(drawing, "Error in malloc rd->view_ids\n", GCO_ERR_NO_MEMORY);
        std::memcpy(drawing->view_ids, view_ids, static_cast<size_t>(view_count) * sizeof(int32_t));
    }
    // The caller's words cover count / 16 words; the array holds every word the
    // dump and the readers of the mask address, a partial last word zero.
    if (layer_count > 0) {
        // For a count of 0 or less this block is skipped, and count and array stay 0 and null.
        // With 40 bits the array gets 3 words, of which 40 / 16 = 2 come from the caller and the
        // third is zero, so a caller need not supply the partial word.
        drawing->layer_mask_count = layer_count;
        drawing->layer_mask = copied_mask(layer_mask, mask_words(layer_count), static_cast<size_t>(layer_count / 16));
        if (!drawing->layer_mask)
            return fail_drawing(drawing, "DEBUG Error in malloc rd->layer_mask\n", GCO_ERR_NO_MEMORY);
    }
    // Follows the layer mask rule: 8 bits give one zero word and read nothing from the caller,
    // which is why a null array passes the earlier check below 16 bits.
    if (entity_count > 0) {
        drawing->entity_mask_count = entity_count;
        drawing->entity_mask =
            copied_mask(entity_mask, mask_words(entity_count), static_cast<size_t>(entity_count / 16));
        if (!drawing->entity_mask)
            return fail_drawing(drawing, "DEBUG Error in malloc rd->entity_mask\n", GCO_ERR_NO_MEMORY);
    }
    return drawing;
}

// Sends the source through create_drawing with code 1000, which duplicates the name, view ids and
// masks, so the two drawings share no memory. The pointer check has to come before held_type,
// which reads through the pointer. The dates are taken over and not renewed.
gco_drawing* copy_drawing(gco_drawing** holder) {
    if (check_gco_pointer(GCO_DRAWING, holder) != 0 || held_type(*holder) != GCO_DRAWING) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_drawing");
        return nullptr;
    }
    const gco_drawing* source = *holder;
    gco_drawing* copy = nullptr;
    if (check_null_structure(GCO_DRAWING, holder) != 0) {
        // A count whose array is missing is passed as 0, because create_drawing refuses a null
        // array when the count calls for data from it.
        copy = create_drawing(1000, source->name, static_cast<int>(source->number), source->units,
                              source->extents.min_extent.x, source->extents.min_extent.y,
                              source->extents.max_extent.x, source->extents.max_extent.y, source->scale,
                              static_cast<int>(source->view_ids ? source->view_count : 0), source->view_ids,
                              static_cast<int>(source->layer_mask ? source->layer_mask_count : 0), source->layer_mask,
                              static_cast<int>(source->entity_mask ? source->entity_mask_count : 0),
                              source->entity_mask, static_cast<int>(source->creation_date),
                              static_cast<int>(source->last_modification_date));
        // A partial last mask word is carried over too, so the copy is exact.
        if (copy && copy->layer_mask && copy->layer_mask_count % 16 != 0) {
            // create_drawing took count / 16 words from the source. For 20 bits that is word 0
            // alone; mask_words gives 2, so word 1 is fetched here. The source array must
            // therefore hold the rounded-up number of words.
            size_t last = mask_words(copy->layer_mask_count) - 1;
            copy->layer_mask[last] = source->layer_mask[last];
        }
        if (copy && copy->entity_mask && copy->entity_mask_count % 16 != 0) {
            size_t last = mask_words(copy->entity_mask_count) - 1;
            copy->entity_mask[last] = source->entity_mask[last];
        }
    } else {
        copy = create_drawing(0);
    }
    // A failed creation also arrives here after reporting its own error. The check only adds a
    // report; the result is returned either way.
    if (check_gco_pointer(GCO_DRAWING, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_drawing");
    return copy;
}

// A holder that fails the pointer check is reported, but a record of another type is left
// untouched without a message. Only the caller's holder is cleared, so other pointers to the same
// drawing must not be used afterwards.
void free_drawing(gco_drawing** holder) {
    if (check_gco_pointer(GCO_DRAWING, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_drawing");
        return;
    }
    if (held_type(*holder) != GCO_DRAWING) return;
    free_drawing_parts(*holder);
    *holder = nullptr;
}

// Writes a mask as "%d," per word; a missing array writes no words.
static void print_mask_words(const uint16_t* mask, int32_t count) {
    // Without an array the count is ignored. The newline is written even then, because print_masks
    // has already begun the line with the field name.
    size_t words = mask ? mask_words(count) : 0;
    for (size_t i = 0; i < words; ++i) log_info("%d,", static_cast<int>(mask[i]));
    log_info("\n");
}

// Shared by print_drawing and print_view, so a change to these lines shows in both dumps.
static void print_extents(const drawing_extents& extents) {
    log_info("<double>\t rd->extents.min_extent.x = %f\n", extents.min_extent.x);
    log_info("<double>\t rd->extents.min_extent.y = %f\n", extents.min_extent.y);
    log_info("<double>\t rd->extents.max_extent.x = %f\n", extents.max_extent.x);
    log_info("<double>\t rd->extents.max_extent.y = %f\n", extents.max_extent.y);
}

// The mask lines of a drawing or view. A negative layer count lists the words
// of its magnitude; a negative entity count lists none.
static void print_masks(int32_t layer_count, const uint16_t* layer_mask, int32_t entity_count,
                        const uint16_t* entity_mask) {
    log_info("<int>\t\t rd->layer_mask_count = %i\n", static_cast<int>(layer_count));
    log_info("<int*>\t\t rd->layer_mask = ");
    print_mask_words(layer_mask, layer_count);
    log_info("<int>\t\t rd->entity_mask_count = %i\n", static_cast<int>(entity_count));
    log_info("<int*>\t\t rd->entity_mask = ");
    print_mask_words(entity_mask, entity_count > 0 ? entity_count : 0);
}

// Does not look at the type code, so the caller must pass a drawing or null. The ids are listed up
// to view_count, which the array has to cover.
void print_drawing(const gco_drawing* drawing) {
    if (!drawing) return;
    log_info("----------- GCO DRAWING OBJECT STRUCTURE -----------\n");
    log_info("<char*>\t\t rd->name = %s\n", name_or(drawing->name, "NULL"));
    log_info("<int>\t\t rd->number = %d\n", static_cast<int>(drawing->number));
    log_info("<double>\t rd->units = %f\n", drawing->units);
    print_extents(drawing->extents);
    log_info("<double>\t rd->scale = %f\n", drawing->scale);
    log_info("<int>\t\t rd->view_count = %i\n", static_cast<int>(drawing->view_count));
    if (drawing->view_ids) {
        for (int i = 0; i < drawing->view_count; ++i)
            log_info("<int>\t\t rd->view_ids[%d] = %d\n", i, static_cast<int>(drawing->view_ids[i]));
    }
    print_masks(drawing->layer_mask_count, drawing->layer_mask, drawing->entity_mask_count, drawing->entity_mask);
    log_info("<int>\t\t  rd->creation_date = %d\n", static_cast<int>(drawing->creation_date));
    log_info("<int>\t\t  rd->last_modification_date = %d\n", static_cast<int>(drawing->last_modification_date));
    log_info("---------------------- END ---------------------------\n");
}

// ---------------------------------------------------------------- view

gco_view* create_view(int code, ...) {
    auto view = static_cast<gco_view*>(gco_calloc(1, sizeof(gco_view)));
    if (!view) {
        gco_error(GCO_ERR_NO_MEMORY, "create_view");
        return nullptr;
    }
    view->type = GCO_VIEW;
    // Checked ahead of any argument. An unknown code returns a view with only its type set,
    // without even the identity matrix and the -1 values assigned below.
    if (code != 0 && code != -1 && code != 1600 && code != 1601 && code != 1602) {
        gco_error(GCO_ERR_BAD_CREATE, "create_view");
        return view;
    }
    // Zeroed memory would leave a zero matrix and 0 in parent_view and section_line. Codes 1600
    // and 1601 keep the two -1 values and 1602 replaces them; the matrix is replaced under all
    // three.
    set_identity(view->model_to_draw);
    view->parent_view = -1;
    view->section_line = -1;
    if (code == 0) return view;
    if (code == -1) {
        // The three allocations are made first and judged together below, since free_view_parts
        // copes with whichever of them is null. This view gets no parms, so set_view_colour
        // returns -1 for it.
        view->name = gco_strdup("GCOVIEW");
        view->extents = {{0.0, 0.0}, {84.1, 118.9}};
        view->zmin = -10000.0;
        view->zmax = 10000.0;
        view->scale = {1.0, 1.0};
        view->layer_mask_count = default_mask_bits;
        view->layer_mask = full_mask(default_mask_bits);
        view->entity_mask_count = default_mask_bits;
        view->entity_mask = full_mask(default_mask_bits);
        if (!view->name || !view->layer_mask || !view->entity_mask) {
            free_view_parts(view);
            gco_error(GCO_ERR_NO_MEMORY, "create_view");
            return nullptr;
        }
        return view;
    }

    // The three remaining codes share one list that grows: 1600 ends after the entity mask, 1601
    // goes on with draw_data, draw_angle and draw_tr, and 1602 adds the line parameters, view
    // type, parent and section line. A caller must pass exactly the tail of its code, because a
    // missing argument cannot be detected here.
    va_list args;
    va_start(args, code);
    const char* name = va_arg(args, const char*);
    view->number = va_arg(args, int);
    view->drawing_id = va_arg(args, int);
    view->extents.min_extent.x = va_arg(args, double);
    view->extents.min_extent.y = va_arg(args, double);
    view->extents.max_extent.x = va_arg(args, double);
    view->extents.max_extent.y = va_arg(args, double);
    view->zmin = va_arg(args, double);
    view->zmax = va_arg(args, double);
    view->scale.x = va_arg(args, double);
    view->scale.y = va_arg(args, double);
    view->model_origin.x = va_arg(args, double);
    view->model_origin.y = va_arg(args, double);
    const double* matrix = va_arg(args, const double*);
    int layer_count = va_arg(args, int);
    const uint16_t* layer_mask = va_arg(args, const uint16_t*);
    int entity_count = va_arg(args, int);
    const uint16_t* entity_mask = va_arg(args, const uint16_t*);
    // These values stand for codes 1600 and 1601: 0.0 for the two widths and -1 elsewhere. The
    // list is positional and copy_view repeats it, so a member inserted into view_parms means
    // changing both.
    view_parms parms{-1, -1, -1, -1, 0.0, -1, -1, -1, -1, 0.0, -1, -1, -1};
    if (code == 1601 || code == 1602) {
        view->draw_data = va_arg(args, int);
        view->draw_angle = va_arg(args, double);
        view->draw_tr[0] = va_arg(args, double);
        view->draw_tr[1] = va_arg(args, double);
    }
    if (code == 1602) {
        parms.hidden_line = va_arg(args, int);
        parms.hidden_line_colour = va_arg(args, int);
        parms.hidden_line_font = va_arg(args, int);
        parms.hidden_line_density = va_arg(args, int);
        parms.hidden_line_width = va_arg(args, double);
        parms.smooth_edges = va_arg(args, int);
        parms.smooth_edge_colour = va_arg(args, int);
        parms.smooth_edge_font = va_arg(args, int);
        parms.smooth_edge_density = va_arg(args, int);
        parms.smooth_edge_width = va_arg(args, double);
        parms.silhouettes = va_arg(args, int);
        parms.section_background = va_arg(args, int);
        parms.section_xhatch = va_arg(args, int);
        view->view_type = va_arg(args, int);
        view->parent_view = va_arg(args, int);
        view->section_line = va_arg(args, int);
    }
    va_end(args);

    // A layer count is sized by its magnitude, so -20 asks for 2 words, whereas a negative entity
    // count asks for none. Unlike create_drawing, the rounded-up number of words is read from the
    // caller: 20 bits require 2 words in the array passed in.
    size_t layer_words = mask_words(layer_count);
    size_t entity_words = entity_count > 0 ? mask_words(entity_count) : 0;
    // The matrix is required, a mask only when it has words to copy. The test runs before the
    // first copy, so nothing is read through a null pointer.
    if (!matrix || (layer_words > 0 && !layer_mask) || (entity_words > 0 && !entity_mask)) {
        free_view_parts(view);
        gco_error(GCO_ERR_NULL_POINTER, "create_view");
        return nullptr;
    }
    // The matrix arrives as nine consecutive doubles, row by row: element [1][2] is read from
    // index 5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) view->model_to_draw[r][c] = matrix[r * 3 + c];
    // Both counts keep their sign, which print_masks depends on when it decides which words to
    // list.
    view->layer_mask_count = layer_count;
    view->entity_mask_count = entity_count;
    bool ok = true;
    // ok carries the first failure past the remaining allocations, so they are not attempted and
    // one test at the end cleans up. A null name is not a failure and leaves the view unnamed.
    if (name) ok = (view->name = gco_strdup(name)) != nullptr;
    if (ok && layer_words > 0) ok = (view->layer_mask = copied_mask(layer_mask, layer_words, layer_words)) != nullptr;
    if (ok && entity_words > 0)
        ok = (view->entity_mask = copied_mask(entity_mask, entity_words, entity_words)) != nullptr;
    if (ok) {
        // The parameters were gathered in a local value so that the argument list could be read to
        // its end before anything was allocated. Codes 1600 and 1601 get a parms record too,
        // filled with the starting values.
        view->parms = static_cast<view_parms*>(gco_malloc(sizeof(view_parms)));
        ok = view->parms != nullptr;
        if (ok) *view->parms = parms;
    }
    if (!ok) {
        free_view_parts(view);
        gco_error(GCO_ERR_NO_MEMORY, "create_view");
        return nullptr;
    }
    return view;
}

// Uses the longest code, 1602, so that the view type, parent view and section line travel with the
// rest, and adjusts parms and the entity count afterwards. Name, masks and parms are duplicated,
// so either view can be freed without affecting the other.
gco_view* copy_view(gco_view** holder) {
    if (check_gco_pointer(GCO_VIEW, holder) != 0 || held_type(*holder) != GCO_VIEW) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_view");
        return nullptr;
    }
    const gco_view* s = *holder;
    gco_view* copy = nullptr;
    if (check_null_structure(GCO_VIEW, holder) != 0) {
        // A view without parms copies as one with unset parms; it is then put
        // back to none, so the copy equals its source.
        view_parms p = s->parms ? *s->parms : view_parms{-1, -1, -1, -1, 0.0, -1, -1, -1, -1, 0.0, -1, -1, -1};
        // The order must match the va_arg reads in create_view. The address of the first matrix
        // element hands over the nine consecutive doubles that function expects.
        copy = create_view(1602, s->name, static_cast<int>(s->number), static_cast<int>(s->drawing_id),
                           s->extents.min_extent.x, s->extents.min_extent.y, s->extents.max_extent.x,
                           s->extents.max_extent.y, s->zmin, s->zmax, s->scale.x, s->scale.y, s->model_origin.x,
                           s->model_origin.y, &s->model_to_draw[0][0],
                           static_cast<int>(s->layer_mask ? s->layer_mask_count : 0), s->layer_mask,
                           static_cast<int>(s->entity_mask ? s->entity_mask_count : 0), s->entity_mask,
                           static_cast<int>(s->draw_data), s->draw_angle, s->draw_tr[0], s->draw_tr[1],
                           static_cast<int>(p.hidden_line), static_cast<int>(p.hidden_line_colour),
                           static_cast<int>(p.hidden_line_font), static_cast<int>(p.hidden_line_density),
                           p.hidden_line_width, static_cast<int>(p.smooth_edges),
                           static_cast<int>(p.smooth_edge_colour), static_cast<int>(p.smooth_edge_font),
                           static_cast<int>(p.smooth_edge_density), p.smooth_edge_width,
                           static_cast<int>(p.silhouettes), static_cast<int>(p.section_background),
                           static_cast<int>(p.section_xhatch), static_cast<int>(s->view_type),
                           static_cast<int>(s->parent_view), static_cast<int>(s->section_line));
        if (copy && !s->parms) {
            std::free(copy->parms);
            copy->parms = nullptr;
        }
        // A source count without its array was copied as 0; keep the count.
        if (copy && !s->entity_mask) copy->entity_mask_count = s->entity_mask_count;
    } else {
        copy = create_view(0);
    }
    if (check_gco_pointer(GCO_VIEW, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_view");
    return copy;
}

// Behaves like free_drawing: a failed pointer check is reported, a record of another type is
// passed over in silence, and the holder is cleared once the view is gone.
void free_view(gco_view** holder) {
    if (check_gco_pointer(GCO_VIEW, holder) != 0) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_view");
        return;
    }
    if (held_type(*holder) != GCO_VIEW) return;
    free_view_parts(*holder);
    *holder = nullptr;
}

namespace {

// Indexed by the stored value itself, so the order of the texts is fixed. The unset value -1 falls
// outside and prints as "unknown". print_view repeats the table lengths as plain numbers, which
// must change together with the tables.
const char* const hidden_line_names[] = {"display hidden lines", "remove hidden lines", "undefined"};
const char* const smooth_edge_names[] = {"remove smooth edges", "display smooth edges", "undefined"};
const char* const silhouette_names[] = {"remove silhouettes", "display silhouettes", "undefined"};
const char* const background_names[] = {"remove background", "display background", "undefined"};
// This table has two entries, so a value of 2 prints as "unknown", where the three-entry tables
// above print "undefined".
const char* const view_xhatch_names[] = {"remove cross_hatch", "display cross_hatch"};
const char* const view_font_names[] = {"undefined",   "solid",  "dashed",        "phantom", "centre line",
                                       "dotted",      "long dashed", "dotted dashed", "break"};
const char* const view_density_names[] = {"Specified", "Normal", "Heavy", "Thin", "undefined"};
const char* const view_type_names[] = {"normal", "section", "detail"};

const char* view_font_name(int value) {
    // Values below 1 are caught first, so 0 and the unset -1 print as "unknown style". 1 is
    // "solid", 8 is "break", and 9 or more gets plain "unknown" from table_name.
    return value < 1 ? "unknown style" : table_name(view_font_names, 9, 0, value);
}
const char* view_density_name(int value) {
    // Follows the same scheme: 0 and below give "unknown density", 1 is "Normal", 4 is
    // "undefined", and 5 or more gives "unknown".
    return value < 1 ? "unknown density" : table_name(view_density_names, 5, 0, value);
}

}  // namespace

// Coded values are printed as a number with their name, so a value outside the tables can still be
// read from the dump. A view without parms gets a single NULL line in place of that block.
void print_view(const gco_view* view) {
    if (!view) return;
    log_info("----------- GCO VIEW OBJECT STRUCTURE -----------\n");
    log_info("<char*>\t\t rd->name = %s\n", name_or(view->name, "NULL"));
    log_info("<int>\t\t rd->number = %d\n", static_cast<int>(view->number));
    log_info("<int>\t\t rd->drawing_id= %d\n", static_cast<int>(view->drawing_id));
    print_extents(view->extents);
    log_info("<double>\t rd->zmin = %f\n", view->zmin);
    log_info("<double>\t rd->zmax = %f\n", view->zmax);
    log_info("<double>\t rd->scale.x = %f\n", view->scale.x);
    log_info("<double>\t rd->scale.y = %f\n", view->scale.y);
    log_info("<double>\t rd->model_origin.x = %f\n", view->model_origin.x);
    log_info("<double>\t rd->model_origin.y = %f\n", view->model_origin.y);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            log_info("<double>\t rd->model_to_draw[%d][%d] = %f\n", r, c, view->model_to_draw[r][c]);
    print_masks(view->layer_mask_count, view->layer_mask, view->entity_mask_count, view->entity_mask);
    log_info("<int>\t\t rd->draw_data = %d\n", static_cast<int>(view->draw_data));
    log_info("<double>\t rd->draw_angle = %f\n", view->draw_angle);
    log_info("<double>\t rd->draw_tr[0] = %f\n", view->draw_tr[0]);
    log_info("<double>\t rd->draw_tr[1] = %f\n", view->draw_tr[1]);
    if (const view_parms* p = view->parms) {
        log_info("<int>\t\t rd->parms->hidden_line = %d %s\n", static_cast<int>(p->hidden_line),
                 table_name(hidden_line_names, 3, 0, p->hidden_line));
        log_info("<int>\t\t rd->parms->hidden_line_colour = %d\n", static_cast<int>(p->hidden_line_colour));
        log_info("<int>\t\t rd->parms->hidden_line_font = %d %s\n", static_cast<int>(p->hidden_line_font),
                 view_font_name(p->hidden_line_font));
        log_info("<int>\t\t rd->parms->hidden_line_density = %d %s\n", static_cast<int>(p->hidden_line_density),
                 view_density_name(p->hidden_line_density));
        log_info("<double>\t rd->parms->hidden_line_width = %f\n", p->hidden_line_width);
        log_info("<int>\t\t rd->parms->smooth_edges = %d %s\n", static_cast<int>(p->smooth_edges),
                 table_name(smooth_edge_names, 3, 0, p->smooth_edges));
        log_info("<int>\t\t rd->parms->smooth_edge_colour = %d\n", static_cast<int>(p->smooth_edge_colour));
        log_info("<int>\t\t rd->parms->smooth_edge_font = %d %s\n", static_cast<int>(p->smooth_edge_font),
                 view_font_name(p->smooth_edge_font));
        log_info("<int>\t\t rd->parms->smooth_edge_density = %d %s\n", static_cast<int>(p->smooth_edge_density),
                 view_density_name(p->smooth_edge_density));
        log_info("<double>\t rd->parms->smooth_edge_width = %f\n", p->smooth_edge_width);
        log_info("<int>\t\t rd->parms->silhouettes = %d %s\n", static_cast<int>(p->silhouettes),
                 table_name(silhouette_names, 3, 0, p->silhouettes));
        log_info("<int>\t\t rd->parms->section_background = %d %s\n", static_cast<int>(p->section_background),
                 table_name(background_names, 3, 0, p->section_background));
        log_info("<int>\t\t rd->parms->section_xhatch = %d %s\n", static_cast<int>(p->section_xhatch),
                 table_name(view_xhatch_names, 2, 0, p->section_xhatch));
    } else {
        log_info("<int>\t\t rd->parms-> NULL\n");
    }
    // Codes other than 1602 leave view_type at 0, which prints as "normal".
    log_info("<int>\t\t rd->view_type = %d %s\n", static_cast<int>(view->view_type),
             table_name(view_type_names, 3, 0, view->view_type));
    log_info("<int>\t\t rd->parent_view = %d\n", static_cast<int>(view->parent_view));
    log_info("<int>\t\t rd->section_line = %d\n", static_cast<int>(view->section_line));
    log_info("---------------------- END ---------------------------\n");
}

// Sets the hidden line and smooth edge colours together and stores the value as given. No parms
// record is made on demand: a view without one, such as a view from code 0 or -1, gives -1 and
// stays unchanged.
int set_view_colour(gco_view* view, int colour) {
    if (!view || !view->parms) return -1;
    view->parms->hidden_line_colour = colour;
    view->parms->smooth_edge_colour = colour;
    return 0;
}

// ---------------------------------------------------------------- 3D view

static void set_view_3d_defaults(gco_view_3d* view) {
    // The zeros are assigned explicitly, so these defaults do not depend on the record having been
    // cleared. The name is not touched here; create_view_3d adds it at the end.
    view->origin[0] = view->origin[1] = view->origin[2] = 0.0;
    view->xvec[0] = 1.0;
    view->xvec[1] = view->xvec[2] = 0.0;
    view->yvec[0] = view->yvec[2] = 0.0;
    view->yvec[1] = 1.0;
    // The flags and values from here down also serve code 3402, which reads some values only when
    // their flag asks for them. A caller that sends autofit 1 passes no scale and keeps the 1.0
    // set here.
    view->autofit = 1;
    view->scale = 1.0;
    view->zclip = 0;
    view->zmin = view->zmax = 0.0;
    view->perspective = 0;
    view->pdist = 1000.0;
    // Codes 0, -1 and 3401 keep this window, because only 3402 and 3403 read one from the caller.
    view->xmin = view->xmax = view->ymin = view->ymax = -1000.0;
}

gco_view_3d* create_view_3d(int code, ...) {
    auto view = static_cast<gco_view_3d*>(gco_calloc(1, sizeof(gco_view_3d)));
    if (!view) {
        gco_error(GCO_ERR_NO_MEMORY, "create_view_3d");
        return nullptr;
    }
    view->type = GCO_VIEW_3D;
    // An unknown code leaves before the defaults and the name are set, so the record it returns is
    // zero apart from its type.
    if (code != 0 && code != -1 && code != 3401 && code != 3402 && code != 3403) {
        gco_error(GCO_ERR_BAD_CREATE, "create_view_3d");
        return view;
    }
    set_view_3d_defaults(view);
    // Codes 0 and -1 take this empty string, so their views get an allocated empty name and not a
    // null one.
    const char* name = "";
    if (code != 0 && code != -1) {
        va_list args;
        va_start(args, code);
        name = va_arg(args, const char*);
        const double* origin = va_arg(args, const double*);
        const double* xvec = va_arg(args, const double*);
        const double* yvec = va_arg(args, const double*);
        // The name is required here, unlike in create_view, where null is allowed. va_end has to
        // run on this early exit as well. The name is not yet duplicated, so freeing the view
        // releases everything.
        if (!name || !origin || !xvec || !yvec) {
            va_end(args);
            std::free(view);
            gco_error(GCO_ERR_NULL_POINTER, "create_view_3d");
            return nullptr;
        }
        // The vectors are copied element by element into the view's own arrays, so the caller's
        // arrays need 3 doubles each and are not kept.
        for (int i = 0; i < 3; ++i) {
            view->origin[i] = origin[i];
            view->xvec[i] = xvec[i];
            view->yvec[i] = yvec[i];
        }
        // Under 3402 the length of the list depends on its own values: scale follows only when
        // autofit is 0, zmin and zmax only when zclip is 1, pdist only when perspective is 1. With
        // 1, 0 and 0 for the flags, the four window values come straight after them. An extra or
        // missing value would shift the reads that follow.
        if (code == 3402) {
            view->autofit = va_arg(args, int);
            if (view->autofit == 0) view->scale = va_arg(args, double);
            view->zclip = va_arg(args, int);
            if (view->zclip == 1) {
                view->zmin = va_arg(args, double);
                view->zmax = va_arg(args, double);
            }
            view->perspective = va_arg(args, int);
            if (view->perspective == 1) view->pdist = va_arg(args, double);
        } else if (code == 3403) {
            // 3403 has a fixed layout in which the seven values are present whatever the flags
            // say. copy_view_3d uses it because 3402 would drop a scale or depth range whose flag
            // is switched off.
            view->autofit = va_arg(args, int);
            view->scale = va_arg(args, double);
            view->zclip = va_arg(args, int);
            view->zmin = va_arg(args, double);
            view->zmax = va_arg(args, double);
            view->perspective = va_arg(args, int);
            view->pdist = va_arg(args, double);
        }
        if (code == 3402 || code == 3403) {
            view->xmin = va_arg(args, double);
            view->xmax = va_arg(args, double);
            view->ymin = va_arg(args, double);
            view->ymax = va_arg(args, double);
        }
        va_end(args);
    }
    // Duplicated only after the argument list is closed, which leaves a single allocation to undo:
    // if it fails, the view owns nothing else and a plain free is enough.
    view->name = gco_strdup(name);
    if (!view->name) {
        std::free(view);
        gco_error(GCO_ERR_NO_MEMORY, "create_view_3d");
        return nullptr;
    }
    return view;
}

// Code 3403 duplicates the name and copies the three vectors, so source and copy share no memory.
// When check_null_structure gives 0, the result is a code 0 view with default values and not the
// source's fields.
gco_view_3d* copy_view_3d(gco_view_3d** holder) {
    if (check_gco_pointer(GCO_VIEW_3D, holder) != 0 || held_type(*holder) != GCO_VIEW_3D) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_view_3d");
        return nullptr;
    }
    const gco_view_3d* s = *holder;
    gco_view_3d* copy =
        check_null_structure(GCO_VIEW_3D, holder) != 0
            ? create_view_3d(3403, s->name, s->origin, s->xvec, s->yvec, static_cast<int>(s->autofit), s->scale,
                             static_cast<int>(s->zclip), s->zmin, s->zmax, static_cast<int>(s->perspective), s->pdist,
                             s->xmin, s->xmax, s->ymin, s->ymax)
            : create_view_3d(0);
    if (check_gco_pointer(GCO_VIEW_3D, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_view_3d");
    return copy;
}

// Values are listed whether or not their flag is on, so zmin and zmax appear even with zclip 0.
// The type code is not checked, so the caller must pass a 3D view or null.
void print_view_3d(const gco_view_3d* view) {
    if (!view) return;
    log_info("----------- GCO VIEW 3D OBJECT STRUCTURE -----------\n");
    log_info("<char*>     rd->name        = %s\n", name_or(view->name, ""));
    log_info("<double>    rd->origin[]    = %15.8g, %15.8g, %15.8g\n", view->origin[0], view->origin[1],
             view->origin[2]);
    log_info("<double>    rd->xvec[]      = %15.8g, %15.8g, %15.8g\n", view->xvec[0], view->xvec[1], view->xvec[2]);
    log_info("<double>    rd->yvec []     = %15.8g, %15.8g, %15.8g\n", view->yvec[0], view->yvec[1], view->yvec[2]);
    log_info("<int>       rd->autofit     = %d\n", static_cast<int>(view->autofit));
    log_info("<double>    rd->scale       = %g\n", view->scale);
    log_info("<int>       rd->zclip       = %d\n", static_cast<int>(view->zclip));
    log_info("<double>    rd->zmin        = %g\n", view->zmin);
    log_info("<double>    rd->zmax        = %g\n", view->zmax);
    log_info("<int>       rd->perspective = %d\n", static_cast<int>(view->perspective));
    log_info("<double>    rd->pdist       = %g\n", view->pdist);
    log_info("<double>    rd->xmin        = %g\n", view->xmin);
    log_info("<double>    rd->xmax        = %g\n", view->xmax);
    log_info("<double>    rd->ymin        = %g\n", view->ymin);
    log_info("<double>    rd->ymax        = %g\n", view->ymax);
    log_info("---------------------- END ---------------------------\n");
}

// Picks the struct by the type code in the record, so one function serves 3D views and expressions
// through an untyped holder. Each case frees the inner string, and the shared code after the
// switch frees the record and clears the holder. A type added here must free the arrays it owns in
// its own case.
void free_named_record(void** holder) {
    if (!holder || !*holder) return;
    switch (held_type(*holder)) {
        case GCO_VIEW_3D: {
            auto view = static_cast<gco_view_3d*>(*holder);
            std::free(view->name);
            break;
        }
        case GCO_EXPRESSION: {
            auto expression = static_cast<gco_expression*>(*holder);
            std::free(expression->expression_text);
            break;
        }
        default:
            // Returns instead of breaking, because the free after the switch would otherwise
            // release a record whose inner parts were never handled. Record and holder stay as
            // they were.
            gco_error(GCO_ERR_BAD_OBJECT, "free_named_record");
            return;
    }
    std::free(*holder);
    *holder = nullptr;
}

// ---------------------------------------------------------------- axis system

gco_espace* create_espace(int code, ...) {
    auto espace = static_cast<gco_espace*>(gco_calloc(1, sizeof(gco_espace)));
    if (!espace) {
        gco_error(GCO_ERR_NO_MEMORY, "create_espace");
        return nullptr;
    }
    espace->type = GCO_ESPACE;
    const char* name = nullptr;
    switch (code) {
        // Code 0 gives the identity mapping but leaves the scale at 0 and the name null, whereas
        // code -1 also sets the scale to 1.0 and adds a name.
        case 0:
            set_identity(espace->mapping);
            return espace;
        case -1:
            name = "GCOESPACE";
            espace->scale[0] = espace->scale[1] = espace->scale[2] = 1.0;
            set_identity(espace->mapping);
            break;
        case 1800: {
            va_list args;
            va_start(args, code);
            name = va_arg(args, const char*);
            // Three offsets are read, then three scales, in the order copy_espace passes them; the
            // matrix follows as one pointer to nine doubles.
            for (double& value : espace->offset) value = va_arg(args, double);
            for (double& value : espace->scale) value = va_arg(args, double);
            const double* mapping = va_arg(args, const double*);
            va_end(args);
            // Only the mapping is required; the name may be null. Its string has not been
            // duplicated yet, so freeing the record is enough.
            if (!mapping) {
                std::free(espace);
                gco_error(GCO_ERR_NULL_POINTER, "create_espace");
                return nullptr;
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) espace->mapping[r][c] = mapping[r * 3 + c];
            break;
        }
        // Returns before the name step with a zero mapping and zero scale. As in the other create
        // functions, the caller owns this record although an error was reported.
        default:
            gco_error(GCO_ERR_BAD_CREATE, "create_espace");
            return espace;
    }
    // The name can be null here only under code 1800, and the axis system then stays unnamed.
    if (name) {
        espace->name = gco_strdup(name);
        if (!espace->name) {
            std::free(espace);
            gco_error(GCO_ERR_NO_MEMORY, "create_espace");
            return nullptr;
        }
    }
    return espace;
}

// Offsets and scales are passed as single doubles and the mapping as a pointer to its first
// element, which create_espace reads before it returns. The name is duplicated, so the copy
// depends on nothing in the source.
gco_espace* copy_espace(gco_espace** holder) {
    if (check_gco_pointer(GCO_ESPACE, holder) != 0 || held_type(*holder) != GCO_ESPACE) {
        gco_error(GCO_ERR_BAD_OBJECT, "copy_espace");
        return nullptr;
    }
    const gco_espace* s = *holder;
    gco_espace* copy = check_null_structure(GCO_ESPACE, holder) != 0
                           ? create_espace(1800, s->name, s->offset[0], s->offset[1], s->offset[2], s->scale[0],
                                           s->scale[1], s->scale[2], &s->mapping[0][0])
                           : create_espace(0);
    if (check_gco_pointer(GCO_ESPACE, &copy) != 0) gco_error(GCO_ERR_BAD_OBJECT, "copy_espace");
    return copy;
}

// Unlike free_drawing and free_view, a record of another type is reported here and not passed over
// in silence. The order of the two tests matters: held_type may read the record only after the
// pointer check has passed.
void free_espace(gco_espace** holder) {
    if (check_gco_pointer(GCO_ESPACE, holder) != 0 || held_type(*holder) != GCO_ESPACE) {
        gco_error(GCO_ERR_BAD_OBJECT, "free_espace");
        return;
    }
    std::free((*holder)->name);
    std::free(*holder);
    *holder = nullptr;
}

// Writes the mapping one row per line, where print_view writes one element per line, and labels
// the fields with espace instead of the rd prefix of the other dumps.
void print_espace(const gco_espace* espace) {
    if (!espace) return;
    log_info("----------- GCO ESPACE OBJECT STRUCTURE -----------\n");
    log_info("<char *>\tespace->name\t\t= %s\n", name_or(espace->name, "NULL"));
    log_info("<Vector>\tespace->offset\t\t= %g, %g, %g\n", espace->offset[0], espace->offset[1], espace->offset[2]);
    log_info("<Scale>\tespace->scale\t\t= %g, %g, %g\n", espace->scale[0], espace->scale[1], espace->scale[2]);
    for (int r = 0; r < 3; ++r)
        log_info("<Mat3x3>\tespace->mapping[%d]\t= %g, %g, %g\n", r, espace->mapping[r][0], espace->mapping[r][1],
                 espace->mapping[r][2]);
    log_info("---------------------------------------------------\n");
}

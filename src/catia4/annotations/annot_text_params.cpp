// Line widths and colours of the texts of an annotation as the text item
// routines hand them on (get_dim_text_item, annotation_text_items.h): the
// score line's and the frame's from their parameters in sub-record 161, and
// the three of a text annotation (types 9 and 15).
//
// Widths and colours: the text's is the standard's line width (0.8128 under
// ANSI, else 0.2) with the annotation's colour (0); the score line's the
// thickness and colour of read_score_params; the frame's the thickness and
// contour colour of get_frame_params. A text annotation has a frame when
// the token scan finds one (unreadable frame parameters leave its width 0);
// it names no score line and no further codes (both 0). 0; -4 for another
// type; the standard's status - 10, the type's - 20, the token scan's - 30.
#include "base/message_log.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_text_items.h"

int annot_score_params(int32_t d, double* distance, int32_t* code) {
    int32_t kind = 0, main_code = 0, dual_code = 0, colour = 0;
    double thickness = 0.0, before = 0.0, after = 0.0, offset = 0.0;
    const int status = read_score_params(d, &kind, &main_code, &dual_code, &thickness, &colour, &before, &after,
                                         &offset);
    if (status != 0) return status;
    *distance = thickness;
    *code = colour;
    return 0;
}

int annot_frame_params(int32_t d, double* distance, int32_t* code) {
    int32_t kind = 0, end1 = 0, end2 = 0, chamfer = 0, contour = 0, interior = 0;
    double thickness = 0.0;
    const int status = get_frame_params(d, &kind, &end1, &end2, &chamfer, &thickness, &contour, &interior);
    if (status != 0) return status;
    *distance = thickness;
    *code = contour;
    return 0;
}

int annot_text_line_params(int32_t d, int type, double spacing[3], int32_t codes[3], int32_t extra[2]) {
    if (type != 9 && type != 15) return -4;
    int32_t standard = 0;
    int status = get_dim_standard(d, &standard);
    if (status != 0) return status - 10;
    spacing[0] = standard == 2 ? 0.8128 : 0.2;
    codes[0] = 0;
    spacing[1] = 0.0;
    codes[1] = 0;
    extra[0] = extra[1] = 0;
    int32_t frame = 0, shape = 0, second = 0, symbol = 0, type_read = 0, sub = 0;
    status = get_annotation_type(d, &type_read, &sub);
    if (status != 0) return status - 20;
    status = scan_frame_graphics(d, type, sub, 0, &frame, &shape, &second, &symbol);
    if (status != 0) return status - 30;
    // A frame whose parameters cannot be read keeps width 0 and the
    // annotation's colour: the text itself is still there to be drawn.
    if (frame && annot_frame_params(d, &spacing[2], &codes[2]) != 0) {
        spacing[2] = 0.0;
        codes[2] = 0;
        log_debug("Debug: frame parameters of text annotation %d unreadable\n", d / 8 + 1);
    }
    return 0;
}

// The geometric component counts of a V4 annotation: score lines under,
// over or through its values, the line between the first and the second
// value, the arc of a curvilinear length and the bars between stacked texts
// (kinds 501 to 505 of the text engine). The graphics reader numbers its
// graphics by the same counts.
#include "catia4/annotations/annotation_geometry_counts.h"

#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/annotation_reader.h"
#include "catia4/annotations/annotation_records.h"
#include "catia4/annotations/annotation_text_info.h"
#include "catia4/annotations/dim_text_engine.h"

int annot_score_count(int32_t d, int32_t* count) {
    *count = 0;
    int32_t type = 0, sub = 0, dual = 0;
    if (get_annotation_type(d, &type, &sub) != 0) return -2;
    if (annot_dual_value_mode(d, &dual) != 0) return -3;
    int32_t frame = 0, shape = 0, second = 0, symbol = 0;
    if (scan_frame_graphics(d, type, sub, dual, &frame, &shape, &second, &symbol) != 0) return -10;
    if (!frame) return 0;
    int32_t kind = shape, s = 0, t = 0, colour = 0;
    double thickness = 0, before = 0, after = 0, offset = 0;
    const int status = read_score_params(d, &kind, &s, &t, &thickness, &colour, &before, &after, &offset);
    if (status != 0) return status;
    int32_t n = 0;
    if (s == 2 || s == 3) ++n;
    if (t == 2 || t == 3) ++n;
    if (type == 6) {
        RecordBytes r;
        int mode = 0;
        if (!read_annot_record(d, 164, &r) || !r.s16(2, &mode)) return -2;
        if (mode == 4 || (mode == 2 && ((s > 0) != (t > 0)))) n *= 2;
    }
    *count = n;
    return 0;
}

int annot_text_graphic_count(int32_t d, int32_t* count) {
    *count = 0;
    int32_t n = 0;
    int status = annot_text_count(d, &n);
    if (status != 0) return status - 10;
    int32_t bars = 0;
    for (int k = 1; k <= n; ++k) {
        AnnotTextInfo info;
        status = place_dim_text(d, k, &info);
        if (status != 0) return status - 20;
        if (info.kind >= 501 && info.kind <= 505) ++bars;
    }
    *count = bars;
    return 0;
}

int annot_geometry_count(int32_t d, int32_t* count) {
    *count = 0;
    int32_t scores = 0, present = 0, value = 0, mode = 0, arc = 0, bars = 0;
    double length = 0.0;
    if (annot_score_count(d, &scores) != 0) return -10;
    if (get_dual_value_line(d, &present, &length, &value, &mode) != 0) return -20;
    if (annot_length_graphic_flag(d, &arc) != 0) return -30;
    if (annot_text_graphic_count(d, &bars) != 0) return -40;
    *count = scores + present + arc + bars;
    return 0;
}

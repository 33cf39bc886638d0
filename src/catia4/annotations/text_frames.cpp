// Frames around annotation texts (see text_frames.h).
//
// Sections: frame kinds; segments; the frame reader; descriptions.
#include "catia4/annotations/text_frames.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/message_log.h"
#include "catia4/annotations/annotation_layout.h"
#include "catia4/annotations/dim_text_box.h"
#include "catia4/annotations/drafting_descriptions.h"
#include "catia4/annotations/drafting_standard.h"
#include "catia4/annotations/text_mask_box.h"
#include "catia4/drafts/drawing_routines.h"
#include "catia4/elements/colours.h"
#include "catia4/model/data_records.h"
#include "catia4/model/model_damage.h"
#include "gco/gco_memory.h"
#include "gco/objects/dimension2.h"

namespace {

constexpr int32_t kNoFrame = 1994;
constexpr double kPi = 3.141592654;

// Takes the kinds that frame_kind_of_file_kind returns, not the file kinds: file kind 11 is listed
// here as 1.
const char* kind_name(int32_t kind) {
    switch (kind) {
        case 1: return "rectangular";
        case 2: return "indication panel";
        case 3: return "oblong";
        case 4: return "circular";
        case 5: return "square";
        case 6: return "triangular";
        case 7: return "rhombus";
        case 8: return "split circle";
        default: return "Undefined";
    }
}

// Fills the layout shared by all segments: start point, end point, then the centre, which stays 0,
// 0 for a straight line.
void line(const double a[2], const double b[2], double v[6]) {
    v[0] = a[0];
    v[1] = a[1];
    v[2] = b[0];
    v[3] = b[1];
    v[4] = 0.0;
    v[5] = 0.0;
}

// End shapes adjusted by the chamfer mode m and the frame number n.
void adjust_end_shapes(int m, int n, int32_t* e1, int32_t* e2) {
    // The references alias the caller's values, so later tests see earlier changes. Combinations
    // not named below keep the shapes they were read with.
    int32_t& a = *e1;
    int32_t& b = *e2;
    if (m == 0) {
        if (b == 2) b = n == 1 ? 3 : 4;
    } else if (m == 1) {
        // Mode 1 gives each frame of a row its own pair of ends. Read as (3, 2), the shapes become
        // (4, 3) for frame 1, (3, 3) for frame 2, (4, 4) for frame 3 and (3, 4) for frame 4.
        switch (n) {
            case 1:
                if (b == 2) b = 3;
                if (a == 2) a = 6;
                else if (a == 3) a = b == 1 ? 5 : 4;
                break;
            case 2:
                if (a == 3) {
                    if (b == 2) b = 3;
                } else if (b == 2) {
                    b = 4;
                    if (a == 2) a = 6;
                } else {
                    a = 4;
                }
                break;
            case 3:
                if (a == 3) {
                    a = 4;
                    b = 4;
                } else if (b == 2) {
                    a = 4;
                    b = 3;
                } else {
                    a = 3;
                }
                break;
            case 4:
                if (a == 3) b = 4;
                else a = b = 3;
                break;
            case 5: a = b = 4; break;
            case 6: a = 3; b = 4; break;
            default: break;
        }
    } else if (m == 2) {
        // In mode 2, shapes read as (2, 2) become (6, 3), (5, 3), (6, 4) and (5, 4) for frames 1
        // to 4; from frame 5 on they stay as read.
        switch (n) {
            case 1:
                if (b == 2) b = 3;
                a = a == 2 ? 6 : 5;
                break;
            case 2:
                if (a == 3) {
                    a = 5;
                    b = 4;
                } else {
                    if (a == 2) a = 5;
                    if (b == 2) b = 3;
                }
                break;
            case 3:
                b = 4;
                a = a == 1 ? 5 : 6;
                break;
            case 4:
                b = 4;
                if (a == 2) a = 5;
                break;
            default: break;
        }
    }
}

// Takes the file kind and the end shapes as read, before adjust_end_shapes changes them. In mode 1
// an oblong read as (1, 3) is shortened for frame 3 only, one read as (3, 2) for frames 2 and 4.
bool shortening(int32_t kind, int m, int n, int32_t e1, int32_t e2) {
    if (m != 1 || !(kind == 2 || kind == 3 || kind == 12 || kind == 13)) return false;
    if (e1 == 1 || e1 == 2) {
        if ((e2 == 3 || e2 == 4) && n == 3) return true;
        if (e2 == 2 && (n == 4 || n == 6)) return true;
    } else if (e1 == 3) {
        if ((e2 == 3 || e2 == 4) && n == 2) return true;
        if (e2 == 2 && (n == 2 || n == 4)) return true;
    }
    return false;
}

// Pulls corners 2 and 3, the end the direction points to, back by 5 units. An indication panel's
// tip stands 5 units beyond that side, so a shortened panel ends where its box ended before.
void shorten(FrameOutline* o) {
    for (int c = 2; c < 4; ++c) {
        o->corners[2 * c] -= 5.0 * o->direction[0];
        o->corners[2 * c + 1] -= 5.0 * o->direction[1];
    }
}

}  // namespace

// ---- Frame kinds ----

int32_t frame_kind_of_file_kind(int32_t k, int32_t* segments) {
    *segments = 0;
    // The comma operator stores the segment count first and then returns the kind. An unknown file
    // kind falls through to kind 0 with no segments.
    if (k == 1 || k == 11) return *segments = 4, 1;
    if (k == 2 || k == 12) return *segments = 5, 2;
    if (k == 3 || k == 13) return *segments = 4, 3;
    // These file kinds share one kind but differ in size, which is why frame_segment_geometry
    // works from the file kind instead.
    if (k == 4 || (k >= 14 && k <= 18)) return *segments = 1, 4;
    if (k == 19 || k == 20) return *segments = 3, 6;
    if (k == 21) return *segments = 4, 7;
    return 0;
}

// Rectangular and oblong frames share type 0, so only their graphics tell them apart. Kind 0, an
// unknown file kind, gets -1 as the panel does.
int32_t frame_type_of_kind(int32_t kind) {
    switch (kind) {
        case 1:
        case 3: return 0;
        case 4: return 7;
        case 5: return 12;
        case 6: return 8;
        case 7: return 13;
        case 8: return 15;
        default: return -1;   // the indication panel has no frame type of its own
    }
}

void get_dim_frame_info(int32_t, int32_t annotation, int32_t, int32_t* kind, double* thickness, int32_t* contour,
                        int32_t* interior, int32_t* texture, int32_t* segments, int32_t* owner, int32_t* status) {
    *status = 0;
    *texture = 1;
    *owner = -1;
    *segments = 0;
    int32_t file_kind = 0, e1 = 0, e2 = 0, m = 0;
    const int32_t d = entity_data_offset(annotation);
    // A negative offset is caught before the parameters are read. The end shapes and the chamfer
    // mode are read here only because they come with the rest; get_dim_frame_segment reads them
    // again for itself.
    if (d < 0 || get_frame_params(d, &file_kind, &e1, &e2, &m, thickness, contour, interior) != 0) {
        *status = kNoFrame;
        return;
    }
    int32_t n = 0;
    const int32_t k = frame_kind_of_file_kind(file_kind, &n);
    // An unknown file kind leaves *kind as the caller set it; the frame reader passes 0 in.
    if (k != 0) *kind = k;
    *segments = n;
}

// ---- Segments ----

bool frame_segment_geometry(int32_t kind, const FrameOutline& o, int j, int32_t* plot, double v[6]) {
    *plot = 1;
    // Cleared first, so a call that returns false still leaves a defined, empty segment.
    for (int i = 0; i < 6; ++i) v[i] = 0.0;
    const double* P[4] = {o.corners, o.corners + 2, o.corners + 4, o.corners + 6};
    const double* C = o.centre;
    const double ux = o.direction[0], uy = o.direction[1];
    const double vx = -uy, vy = ux;
    // Maps an offset along and across the text to drawing coordinates, so the fixed-size frames
    // turn with the annotation.
    auto at = [&](double a, double b, double out[2]) {   // C + a u + b v
        out[0] = C[0] + a * ux + b * vx;
        out[1] = C[1] + a * uy + b * vy;
    };
    // A full circle is stored with its start and end point equal; the radius is implied by their
    // distance from the centre.
    auto circle = [&](double radius, double sx, double sy) {
        *plot = 2;
        v[0] = v[2] = sx;
        v[1] = v[3] = sy;
        v[4] = C[0];
        v[5] = C[1];
        (void)radius;
    };
    if (kind == 1 || kind == 11) {
        if (j < 1 || j > 4) return false;
        // The remainder closes the outline: side 4 runs from corner 3 back to corner 0.
        line(P[j - 1], P[j % 4], v);
        return true;
    }
    if (kind == 2 || kind == 12) {
        // The tip of the panel, 5 units beyond the middle of the end side: corners (10, 0) and
        // (10, 4) with direction (1, 0) put it at (15, 2).
        const double M[2] = {0.5 * (P[2][0] + P[3][0]) + 5.0 * ux, 0.5 * (P[2][1] + P[3][1]) + 5.0 * uy};
        switch (j) {
            case 1: line(P[0], P[1], v); return true;
            case 2: line(P[1], P[2], v); return true;
            case 3: line(P[2], M, v); return true;
            case 4: line(M, P[3], v); return true;
            case 5: line(P[3], P[0], v); return true;
            default: return false;
        }
    }
    if (kind == 3 || kind == 13) {
        auto arc = [&](const double* a, const double* b) {
            *plot = 2;
            // line() clears the centre, so it has to run before the centre is set. The end points
            // lie on a diameter, which makes each end a half circle as wide as the box.
            line(a, b, v);
            v[4] = 0.5 * (a[0] + b[0]);
            v[5] = 0.5 * (a[1] + b[1]);
        };
        switch (j) {
            case 1: arc(P[0], P[1]); return true;
            case 2: line(P[1], P[2], v); return true;
            case 3: arc(P[2], P[3]); return true;
            case 4: line(P[3], P[0], v); return true;
            default: return false;
        }
    }
    if (kind == 4) {
        if (j != 1) return false;
        // The radius reaches corner 0, so the circle grows with the text and its margin.
        const double r = std::hypot(P[0][0] - C[0], P[0][1] - C[1]);
        circle(r, C[0] + r * ux, C[1] + r * uy);
        return true;
    }
    if (kind >= 14 && kind <= 18) {
        if (j != 1) return false;
        // Fixed radii that do not depend on the text box; file kind 16, for example, gets 7.0.
        static const double radii[5] = {3.5, 5.0, 7.0, 10.0, 12.5};
        const double r = radii[kind - 14];
        circle(r, C[0] + r, C[1]);
        return true;
    }
    if (kind == 19 || kind == 20) {
        // h is the distance from the centre to the base and the top lies at twice that, so the
        // centre is the centroid of an equilateral triangle. For h 3.5 the height is 10.5 and half
        // the base about 6.06.
        const double h = kind == 19 ? 3.5 : 5.0;
        const double w = 3.0 * h / std::tan(kPi / 3.0);
        double top[2], left[2], right[2];
        at(0.0, 2.0 * h, top);
        at(-w, -h, left);
        at(w, -h, right);
        switch (j) {
            case 1: line(top, left, v); return true;
            case 2: line(left, right, v); return true;
            case 3: line(right, top, v); return true;
            default: return false;
        }
    }
    if (kind == 21) {
        // Half the diagonal; as both diagonals are equal, the rhombus is a square standing on its
        // corner with sides of about 7.
        const double dd = 4.95;
        double pv[2], mu[2], mv[2], pu[2];
        at(0.0, dd, pv);
        at(-dd, 0.0, mu);
        at(0.0, -dd, mv);
        at(dd, 0.0, pu);
        switch (j) {
            case 1: line(pv, mu, v); return true;
            case 2: line(mu, mv, v); return true;
            case 3: line(mv, pu, v); return true;
            case 4: line(pu, pv, v); return true;
            default: return false;
        }
    }
    return false;
}

void get_dim_frame_segment(int32_t, int32_t annotation, int32_t frame, int32_t segment, int32_t* plot, double v[6],
                           int32_t* status) {
    *status = 0;
    *plot = 1;
    for (int i = 0; i < 6; ++i) v[i] = 0.0;
    const int32_t d = entity_data_offset(annotation);
    int32_t k = 0, e1 = 0, e2 = 0, m = 0, contour = 0, interior = 0;
    double thickness = 0.0;
    if (d < 0 || get_frame_params(d, &k, &e1, &e2, &m, &thickness, &contour, &interior) != 0) {
        *status = kNoFrame;
        return;
    }
    // The shapes as read are kept for shortening(), whereas the outline and the margin below use
    // the adjusted ones.
    const int32_t read_e1 = e1, read_e2 = e2;
    adjust_end_shapes(m, frame, &e1, &e2);
    FrameOutline o;
    if (get_frame_outline(d, e1, e2, &o) != 0) {
        *status = kNoFrame;
        return;
    }
    // The margin follows the file kind, and an adjusted first end of 6 widens it by 2: file kind
    // 11 then gets 3.0. Fixed-size frames get no growth, whatever the margin.
    double margin = (k >= 1 && k <= 3) ? 2.0 : k == 4 ? 0.8 : (k >= 11 && k <= 13) ? 1.0 : 0.0;
    if (e1 == 6) margin += 2.0;
    const bool shorter = shortening(k, m, frame, read_e1, read_e2);
    const bool grown = k == 1 || k == 11 || k == 2 || k == 12 || k == 3 || k == 13 || k == 4;
    // An oblong is shortened before the margin is added, an indication panel only afterwards.
    if (k == 3 || k == 13) {
        if (shorter) shorten(&o);
    }
    if (grown && grow_mask_box(&o, margin) != 0) {
        *status = kNoFrame;
        return;
    }
    if ((k == 2 || k == 12) && shorter) shorten(&o);
    if (!frame_segment_geometry(k, o, segment, plot, v)) {
        *plot = 1;
        for (int i = 0; i < 6; ++i) v[i] = 0.0;
    }
}

// ---- The frame reader ----

dim2_frame* dr_cat_dim_frames_v4(int32_t model, int32_t annotation, int32_t frames, int32_t owner, dimension2* dim,
                                 int32_t colour) {
    dim2_frame* result = nullptr;
    if (!dim) return nullptr;
    const bool d10 = get_cat_debug_level() == 10;
    for (int32_t i = 1; i <= frames; ++i) {
        int32_t kind = 0, contour = 0, interior = 0, texture = 1, segments = 0, frame_owner = -1, status = 0;
        double thickness = 0.0;
        get_dim_frame_info(model, annotation, i, &kind, &thickness, &contour, &interior, &texture, &segments,
                           &frame_owner, &status);
        // A frame that cannot be read, or that belongs to another owner, is left out without
        // ending the loop.
        if (status != 0 || frame_owner != owner) continue;
        // Colour 0 means that the frame has none of its own: it takes the caller's colour as it
        // is, and only the frame's own index goes through the mapping. The interior colour follows
        // the same rule.
        if (contour == 0) contour = colour;
        else map_colour_index(model, &contour);
        if (interior == 0) interior = colour;
        else map_colour_index(model, &interior);
        // The zeroed memory matters: the index list starts as a null pointer with count 0, and the
        // reallocation below extends it from there.
        auto frame = static_cast<dim2_frame*>(gco_calloc(1, sizeof(dim2_frame)));
        if (!frame) {
            progress_line("Warning: unable to malloc frame structure\n");
            continue;
        }
        frame->type = frame_type_of_kind(kind);
        frame->colour = contour;
        frame->int_colour = interior;
        frame->line_font = map_line_texture(texture);
        frame->line_density = 0;
        frame->line_width = thickness;
        if (d10) {
            progress_line("Debug: frame type is %s\n", kind_name(kind));
            progress_line("Debug: frame thickness is %2.4f\n", thickness);
            progress_line("Debug: frame contour colour is %d\n", contour);
            progress_line("Debug: frame interior colour is %d\n", interior);
            progress_line("Debug: frame contour texture is %d\n", texture);
            progress_line("Debug: frame no. segs is %d\n", segments);
        }
        for (int32_t j = 1; j <= segments; ++j) {
            int32_t plot = 1, s = 0;
            double values[6];
            get_dim_frame_segment(model, annotation, i, j, &plot, values, &s);
            if (s != 0) continue;
            // The segment is stored with the dimension's graphics, and the frame keeps only its
            // index, which stays valid when that array is moved to grow.
            const int g = dr_cat_dim_grapics(4, thickness, contour, texture, plot, values, &dim->ngraphics,
                                             &dim->graphics);
            if (g < 0) continue;
            auto grown = static_cast<int32_t*>(
                gco_realloc(frame->graphics, sizeof(int32_t) * (static_cast<size_t>(frame->ngraphics) + 1)));
            // The old list is replaced only after this check, so a failed allocation loses one
            // entry and not the whole list.
            if (!grown) {
                progress_line("Warning: unable to malloc frame graphics index\n");
                continue;
            }
            frame->graphics = grown;
            frame->graphics[frame->ngraphics++] = g;
        }
        get_dim_frame_desc(model, annotation, owner == -1 ? 1 : 2, frame);
        // The last frame of the owner is the result; an earlier one's graphics stay.
        if (result) {
            // Only the index list and the structure are released here, as the frame does not own
            // the graphics it refers to.
            std::free(result->graphics);
            std::free(result);
        }
        result = frame;
    }
    // Null when no frame matched. Otherwise the caller takes over the structure and its index
    // list.
    return result;
}

// ---- Descriptions ----

void get_dim_frame_desc(int32_t model, int32_t annotation, int32_t which, dim2_frame* frame) {
    int32_t success = 0, status = 0;
    std::vector<unsigned char> numbers =
        util_dim_yrepn(model, annotation, "UNMENC2 ", 4, 3, "frame description number", &success, &status);
    // Three 4-byte numbers are needed: for the whole, for the sub frame and for any other
    // selector.
    if (status != 0 || numbers.size() < 12) return;
    int32_t n[3];
    std::memcpy(n, numbers.data(), 12);
    int32_t number = 0;
    if (which == 1 || which == 2) {
        std::vector<unsigned char> b = util_dim_yrepn(model, annotation, which == 1 ? "UNBWHO  " : "UNBSUB  ", 4, 1,
                                                      which == 1 ? "frame whole" : "frame sub", &success, &status);
        if (status != 0 || b.size() < 4) return;
        int32_t v = 0;
        std::memcpy(&v, b.data(), 4);
        // The whole and sub numbers count only when their flag holds 2; the third number is used
        // without such a test.
        if (v != 2) return;
        number = n[which - 1];
    } else {
        number = n[2];
    }
    if (number <= 0) return;
    // The description-name routine answers nothing: the name stays empty.
    char name[17] = "";
    DescriptionTables tables;
    if (read_description(1, name, &tables) == 0) {
        // Length and height are set together or not at all; with fewer than two reals the frame
        // keeps its values.
        if (tables.reals.size() >= 2) {
            frame->length = tables.reals[0];
            frame->height = tables.reals[1];
        }
    } else if (get_cat_debug_level() == 10) {
        progress_line("Debug: failed to read frame desc %s\n", name);
    }
}

// ---- The frame outline ----

int get_frame_outline(int32_t d, int32_t end1, int32_t end2, FrameOutline* outline) {
    DimTextBox box;
    const int status = get_dim_text_box(d, end1, end2, &box);
    // The outline is written only after the box has been found, so a failure leaves it unchanged.
    if (status != 0) return status;
    for (int i = 0; i < 8; ++i) outline->corners[i] = box.corners[i];
    outline->centre[0] = box.centre[0];
    outline->centre[1] = box.centre[1];
    outline->direction[0] = box.direction[0];
    outline->direction[1] = box.direction[1];
    return 0;
}

int grow_mask_box(FrameOutline* outline, double margin) {
    // Calls the overload that takes the margin first, not itself. The corners are changed in
    // place, while the centre is not passed on and so keeps its value.
    return grow_mask_box(margin, outline->direction, 1, outline->corners);
}

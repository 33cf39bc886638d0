// Frames around the texts of a V4 annotation: rectangle, indication panel,
// oblong, circle, triangle or rhombus. Every segment of a frame outline
// becomes a graphic component of the dimension2 (kind 4, frame), whose
// index the frame record keeps.
//
// File frame kinds: 1, 11 rectangle (4 segments); 2, 12 indication panel
// (5); 3, 13 oblong (4); 4 circle about the text, 14 to 18 fixed circles of
// radius 3.5, 5, 7, 10, 12.5 (1); 19, 20 triangles of h 3.5, 5 (3); 21
// rhombus (4). Every frame belongs to the whole annotation (owner -1).
#ifndef KW_CATIA4_ANNOTATIONS_TEXT_FRAMES_H
#define KW_CATIA4_ANNOTATIONS_TEXT_FRAMES_H

#include <cstdint>

struct dimension2;
struct dim2_frame;

// Reported kind (1 rectangular ... 8 split circle) of a file frame kind; 0
// for an unknown kind; the segment count in *segments.
int32_t frame_kind_of_file_kind(int32_t file_kind, int32_t* segments);
// Frame type of a reported kind: 1, 3 -> 0; 4 -> 7; 5 -> 12; 6 -> 8; 7 -> 13;
// 8 -> 15; the indication panel (2) and anything else -> -1 (undefined).
int32_t frame_type_of_kind(int32_t kind);

void get_dim_frame_info(int32_t model, int32_t annotation, int32_t frame, int32_t* kind, double* thickness,
                        int32_t* contour, int32_t* interior, int32_t* texture, int32_t* segments, int32_t* owner,
                        int32_t* status);

// The outline a frame is built on: corners P1 to P4, centre, unit text direction.
struct FrameOutline {
    double corners[8] = {};
    double centre[2] = {};
    double direction[2] = {1.0, 0.0};
};
// Segment j (from 1) of a frame of file kind k over the outline (already
// grown and shortened where the kind asks): plot kind 1 line or 2 arc and
// the six doubles. False for a segment the kind does not have.
bool frame_segment_geometry(int32_t file_kind, const FrameOutline& outline, int j, int32_t* plot, double values[6]);

void get_dim_frame_segment(int32_t model, int32_t annotation, int32_t frame, int32_t segment, int32_t* plot,
                           double values[6], int32_t* status);

// The frame record of the last frame of this owner (null when none); the
// frame segments are appended to the dimension2's graphics.
dim2_frame* dr_cat_dim_frames_v4(int32_t model, int32_t annotation, int32_t frames, int32_t owner, dimension2* dim,
                                 int32_t colour);

// Length and height of the frame from its named description (which: 1 the
// whole annotation, 2 a text, 3 the third).
void get_dim_frame_desc(int32_t model, int32_t annotation, int32_t which, dim2_frame* frame);

// The outline around the placed text: the text box (get_dim_text_box) of
// extent mode end1 and line selection end2, its corners c0 to c3 as P1 to P4.
// 0 or the box's status.
int get_frame_outline(int32_t d, int32_t end1, int32_t end2, FrameOutline* outline);
// The outline grown outward by the margin (grow_mask_box of text_mask_box.h,
// corners in the order P1 top-left, P2 bottom-left, P3 bottom-right, P4
// top-right, as the frame segments run). Always 0.
int grow_mask_box(FrameOutline* outline, double margin);

#endif

// Shared routines of the drawing readers: dimension graphic components, draw
// arrows and draw areas (drawing_routines.cpp), the draw text record routines
// (draw_text_records.cpp) and the classic dimension data routines
// (classic_dimension_data.cpp).
//
// The routines with six-letter names stand in for CATIA interface calls over
// the open model: they take the model handle first (only passed on) and the
// CATIA entity number second, give their results through out arguments and
// end with an out error number: 0 success, 1994 record missing, unreadable or
// too short for what it claims to hold, 1998 no memory, 14 entity not in the
// current view, and the further numbers listed with each family.
//
// The Data address of entity n is (n - 1) * 8 (entity_data_offset).
#ifndef KW_CATIA4_DRAFTS_DRAWING_ROUTINES_H
#define KW_CATIA4_DRAFTS_DRAWING_ROUTINES_H

#include <cstdint>
#include <vector>

#include "catia4/model/record_bytes.h"
#include "catia4/model/xmat.h"
#include "gco/objects/dimension2.h"
#include "gco/objects/sketch_objects.h"

// ===========================================================================
// Dimension graphic components, draw arrows (type 100) and areas (type 102)
// ===========================================================================
//
// Draw arrow data (entity data as 8-byte file doubles; byte offsets):
//   OFFSET  SIZE  DESCRIPTION
//   0       8     x of the start point
//   8       8     y of the start point
//   16      8     direction angle (radians)
//   24      8     length
//   32      8     arrow scale
//   40      2     scale mode (16-bit): 0 = the length follows the view scale
//   42      2     anchor (16-bit): 0 = the end point stays when the length changes
//
// Draw area data: 16-bit polygon count at byte 0; polygons from byte 32, one
// after the other: 16-bit vertex count n, then 8 bytes on, n vertices of two
// doubles (x, y). The 16-bit pattern code lies 14 bytes after the last vertex
// of the last polygon.

// The GCO line font of a CATIA line texture: 1 Solid 1, 2 Dotted 5, 3 Dashed
// 2, 4 Dot dash 7, 5 Phantom 3, 6 Break 8; any other texture t gives -t.
int map_line_texture(int texture);

// Appends one graphic component to a graphics list: type, line width, colour,
// CATIA line texture, plot type (1 line from (v0, v1) to (v2, v3); 2 arc from
// (v0, v1) to (v2, v3) about the centre (v4, v5); another plot: no geometry).
// The index of the new component, or -1 (count and list as before the call)
// when memory runs out.
int dr_cat_dim_grapics(int type, double width, int colour, int texture, int plot, const double values[6],
                       int32_t* count, dim2_graphic*** list);

// A draw arrow (arrow type = the entity's subtype, 11 to 22) into a new
// dimension2 of kind 21 with one line and one terminator symbol. data holds
// `cells` file doubles. 0; -1 arrow type outside 11 to 22; -2 data too short
// to hold the scale mode and anchor words (six doubles); -3 the line
// component cannot be added; -4 no memory for the object. view_angle is not
// used. *object is the new dimension2 or null.
int read_draw_arrow(int32_t model, int arrow_type, int32_t plane, double view_scale, double view_angle,
                    const XmatCell* data, int32_t cells, int32_t colour, dimension2** object);

// A draw area into a new cross-hatch whose boundaries are closed polygons and
// whose hatch comes from the pattern code. 0; -4 the cross-hatch cannot be
// made; -5 the counts claim more polygons or vertices than the data holds
// (damage reported, no object). Only the data and the colour are used.
int read_draw_area(int32_t model, int subtype, int32_t plane, double view_scale, double view_angle,
                   const XmatCell* data, int32_t cells, int32_t colour, gco_xhatch** object);

// The hatch of a pattern code: hatch_type, angle (radians) and offset.
void draw_area_pattern(int code, int32_t* hatch_type, double* angle, double* offset);

// ===========================================================================
// Draw text records (type 99)
// ===========================================================================
//
// The text record: data of sub-record 2 of the draw text, or the buffer of
// the data-record context while it holds type 99. Floats are 4-byte (IBM
// short form in an MVS part, big-endian IEEE otherwise); integers big-endian.
//   OFFSET       SIZE  DESCRIPTION
//   1            1     number of text pieces p
//   4            1     istand: 1 takes the view angle off the base angle
//   5            1     layout flag (signed): 0 or 1
//   6, 7         1+1   naleft, naright: leaders at the left and right end of a NOTE
//   8, 12        4+4   anchor x, y
//   16           4     text angle (radians)
//   24           1     justification code k (0 to 8): iusth = k/3+1, iustv = k%3+1
//   24           2     D, for the line renumbering
//   26           1     renumbering code: 2, 5 or 8 give line numbers D - stored
//   28           4     xlinsp, inter-line spacing
//   32, 36       4+4   NOTE: base line lengths left and right of the anchor
//   40+8i        4+4   NOTE: leader end i: angle offset (radians), length
//   44+8n        4     NOTE: offset A of the base line (n = naleft + naright)
//   32+8(c6+c7+l) 4    line number of piece l (1-based)
//   40+8(g+p)    ...   the strings: 16-bit word whose low byte is the count m, then m characters
//   after them   ...   font index icset1 (at the next multiple of 8, see cirdts)
//   last 16      4x4   character spacing, slant (degrees), height, width

constexpr int KW_TEXT_PIECE_CAPACITY = 128;   // bytes of a piece's text: at most 127 characters and a zero

// Length of the text record in 8-byte words; -1 when the entity has none.
int32_t text_data_length(int32_t d);
// Copies the first n bytes of the text record; 0, -2 no record, -3 the read
// failed or n exceeds the record.
int read_text_data(int32_t d, int32_t n, void* buffer);

// General data of a draw text. ityptx is the subtype (0 NOTE, 1 TEXT, ...),
// ang in degrees; iboxed and ipar are 0.
void cirdtg(int32_t model, int32_t jent, int32_t* ityptx, int32_t* iboxed, int32_t* nstext, int32_t* ipar,
            double pt[2], double* ang, int32_t* istand, double* xlinsp, int32_t* iustv, int32_t* iusth,
            int32_t* ier);
// The model's text visualisation settings: the four font names (16
// characters, not terminated), ivisu 2, symbol angle (degrees) and length.
// Font names are left untouched on failure.
void cinrgc(int32_t model, char fonts[16], int32_t* ivisu, double* symang, double* symlen, int32_t* ier);
// Piece l (1-based) of a draw text: its line number, characters (ltext holds
// KW_TEXT_PIECE_CAPACITY bytes; nbchar characters and a zero), the anchor,
// the angle (degrees), the font index, size (height, width), character
// spacing and slant (degrees). A piece number outside 1 to p, a layout flag
// other than 0 or 1 or a record too short for what it claims gives 1994.
void cirdts(int32_t model, int32_t jent, int32_t l, int32_t* numlin, int32_t* nbchar, char* ltext, double pt1[2],
            double* ang, int32_t* icset1, double size[2], double* cspa1, double* slant, int32_t* ier);
// A NOTE's base line ends and leader end points (two doubles per leader, the
// left leaders first), lengths divided by the view scale; isymb is 1.
void read_note_geometry(int32_t model, int32_t jent, double view_scale, int32_t* isymb, double ptleft[2],
                        double ptright[2], int32_t* naleft, int32_t* naright, std::vector<double>& leader_ends,
                        int32_t* ier);

// ===========================================================================
// Classic dimension data routines (type 91)
// ===========================================================================
//
// Main data sub-record: the first sub-record of type 2 of the dimension (or
// the context buffer while the data-record context holds type 91). Floats as
// in the text record. Fields (byte offsets):
//   1 u8 nbtxt; 4 u8 standard (0 ISO, else ANSI); 5 u8 nbval; 6 u8 layout
//   marker (201 shifts values and tolerances); 7 u8 decimals (low 4 bits) or
//   angular format; 8, 12 float dimpt; 16 float dimension angle; 20 float
//   projection offset / xlen1 (u8 angle tolerance mode); 23 u8 angle
//   decimals; 24 float dimrad (u8 radius tolerance mode); 31 u8 distance
//   tolerance mode / angle witness count; 32 float witness value / second
//   angle; 36 float xlen2; from 38 the distance groups of four 16-bit words.
// Values and tolerances are 4-byte words from the value area start V and
// tolerance area start T (see cirdiv).

// Error numbers of the family beyond the shared ones.
constexpr int32_t KW_DIM_UNKNOWN = 5063;       // unknown subtype
constexpr int32_t KW_DIM_UNSUPPORTED = 5064;   // cumulative, curvilinear or coordinates kind
constexpr int32_t KW_DIM_NO_PARENT = 5066;     // no parent with that number
constexpr int32_t KW_DIM_NO_VALUE = 5996;      // value beyond nbval, or not a radius or diameter
constexpr int32_t KW_DIM_NOT_DRAWING = -1;     // not a drawing element
constexpr int32_t KW_DIM_NOT_DIMENSION = -11;  // not of type 91

// Length of the main data sub-record in 8-byte words; -1 when none.
int32_t dim_data_length(int32_t d);
// Copies the main data sub-record into data; 0, -2 none, -3 the read failed.
int dim_data_copy(int32_t d, std::vector<unsigned char>& data);
// The main data sub-record of jdim (cut to its length in words) into a
// checked copy: 0, 1994 none or unreadable, 1998 no memory.
int32_t copy_dim_record(int32_t jdim, RecordBytes& record);
// -1 unless the entity is a drawing element (types 80 to 83, 86 to 92, 95,
// 99), 14 when it is not in the current view, else 0.
void dim_view_check(int32_t model, int32_t jdim, int32_t* ier);

void cirdig(int32_t model, int32_t jdim, int32_t* ityp, int32_t* nbval, int32_t* nbtxt, int32_t* nbpar,
            int32_t* nbwit, int32_t* iwitns, int32_t itolm[2], int32_t* ier);
void cirdis(int32_t model, int32_t jdim, int32_t* istand, int32_t* ifram, double preci[2], int32_t* itprec,
            int32_t unit[2], int32_t* ier);
void cirddl(int32_t model, int32_t jdim, double dimpt[2], double* dim_angle, double* proj_angle, int32_t* ier);
void cirdan(int32_t model, int32_t jdim, double dimpt[2], double* dim_angle, double* dimrad, int32_t* ier);
void cirdrd(int32_t model, int32_t jdim, int32_t* ityprd, int32_t* icir, double dimpt[2], double* dim_angle,
            double* xlen1, double* xlen2, double* ang2, int32_t* ier);
void cirdie(int32_t model, int32_t jdim, int32_t n, int32_t* jpar, int32_t* ier);
void cirdiv(int32_t model, int32_t jdim, int32_t i, double* value, int32_t* ier);
void cirdit(int32_t model, int32_t jdim, int32_t i, double* lower, double* upper, int32_t* ier);

#endif

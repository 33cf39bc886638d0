// Test-only writer of the drafting records of CATIA V4 models: drafts with
// their views, background planes and the per-view visibility tables, written
// from the file layout on their own (see catia_model_writer.h for the
// records around them).
//
// Draft: an Index record of type byte 0 with subtype 33 (or 161), on no
// entity ring, heading a ring of its own (link 7) through its views; its
// Data record holds its name as identifier.
// View: an Index record of type byte 30 on the draft's ring; bytes 6-7 its
// background-plane number; pointer 1 (key 80) its workspace record. Data
// record: identifier, sub-record 6 of 112 bytes (28 four-byte words, floats
// in the model's short form: IEEE single or IBM short):
//   OFFSET  SIZE  DESCRIPTION
//   0       1     show flag (signed)
//   8, 12   4+4   cosine and sine of the view angle
//   24, 28  4+4   translation x, y
//   32      4     scale
//   40..52  4x4   clip x minimum, x maximum, y minimum, y maximum
// and, when given, sub-record 21: the layer filter (32 bytes, bit set =
// layer filtered out, most significant bit first).
// Background plane n: an Index record of type byte 83, subtype 128, bytes
// 6-7 the number, on the root record's own ring, without data; its values
// in sub-record 9 of the root record's Data record, ten doubles per plane
// from double (n-1)*10: one not read, then origin x, first axis x, second
// axis x, origin y, first axis y, second axis y, origin z, first axis z,
// second axis z.
// Per-view visibility (sub-record 44): entries of 16 bytes for other
// entities (view number, data flag, bit 3 of byte 7 hidden) and of 32 bytes
// for curves (also arcs, parameters, colour, thickness and line type), the
// latter on the record that pointer 1 of the curve names.
#ifndef KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_DRAFTS_H
#define KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_DRAFTS_H

#include <array>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"

constexpr int kWriterRootRecord = 7;   // Index record number of the master workspace's root

// One view of a draft.
struct CatiaWriterView {
    std::string name = "VIEW";
    int plane = 1;                       // background-plane number (bytes 6-7)
    int show = 1;                        // show flag (byte 0 of sub-record 6)
    double angle = 0.0;                  // view angle, degrees (stored as cosine and sine)
    double cosine = 2.0, sine = 2.0;     // when within [-1, 1] both: stored instead of the angle's
    double scale = 1.0;
    std::array<double, 2> tr{{0, 0}};    // translation on the sheet
    std::array<double, 4> clip{{0, 100, 0, 100}};   // x minimum, x maximum, y minimum, y maximum
    int workspace = -1;                  // index of a workspace record in the entity list; -1 the master root
    bool workspace_pointer = true;       // false: no key-80 pointer
    int data_bytes = 112;                // bytes of sub-record 6 (below 112: a damaged view)
    std::vector<unsigned char> layer_filter = std::vector<unsigned char>(32, 0);   // sub-record 21 (no layer out); empty: none
};

// One draft with its views.
struct CatiaWriterDraft {
    std::string name = "DRAFT";
    int subtype = 33;                    // 33 or 161
    std::vector<CatiaWriterView> views;
};

// Makes the draft's drawing numbered with background plane `plane`: appends
// the view that stands for the sheet itself, which the draft reader (with
// the developer switch KWC_DEV set) merges into the drawing, the drawing
// taking over the view's plane number. The sheet view shows no 3D geometry
// (show flag 0), has scale 1 and a clip box enclosing the clip box of every
// view already given (at least 0 to 100 both ways); tr its translation.
void catia_number_drawing_with_plane(CatiaWriterDraft& draft, int plane, std::array<double, 2> tr = {{0, 0}});

// Appends the draft and its views to the entity list: the index of the
// draft's entity, its views at +1 onwards. form: the model's number form,
// for the view floats.
int catia_add_draft(CatiaWriterModel& model, const CatiaWriterDraft& draft);

// One background plane.
struct CatiaWriterPlane {
    int number = 1;
    std::array<double, 3> origin{{0, 0, 0}};
    std::array<double, 3> v1{{1, 0, 0}};
    std::array<double, 3> v2{{0, 1, 0}};
};
// Sets the model's background planes: their records (appended to the entity
// list) and the root record's sub-record 9, room for the highest number.
void catia_set_planes(CatiaWriterModel& model, const std::vector<CatiaWriterPlane>& planes);

// A model holding background plane 1 and the draft "SHEET_A" whose one view
// "FRONT" lies on that plane: the setting of most drawing tests.
CatiaWriterModel catia_front_view_model();

// One entry of a curve's per-view visibility table.
struct CatiaWriterCurveView {
    int view = 1;
    bool data = true;          // byte 2 non-zero
    bool hidden = false;       // bit 3 of byte 7
    int colour = -1;           // >= 0: colour given (bit 5 of byte 7), byte 13
    int thickness = -1;        // >= 0: thickness given (bit 2 of byte 6), byte 14
    int line_type = -1;        // >= 1: line type given (bit 0 of byte 7), high nibble of byte 15
    int start_arc = 0, end_arc = 0;
    double start = 0.0, end = 0.0;
};
// One entry of another entity's table.
struct CatiaWriterEntityView {
    int view = 1;
    bool data = true;
    bool hidden = false;
};
CatiaWriterSubRecord catia_curve_visibility(const std::vector<CatiaWriterCurveView>& entries);
CatiaWriterSubRecord catia_entity_visibility(const std::vector<CatiaWriterEntityView>& entries);
// Gives the curve at index `curve` its per-view table: a record on no ring
// holding the table, named by the curve's pointer 1 (the curve's stored
// pointer count becomes at least 1). The record's index. The parameters of
// a conic curve (type byte 3 with conic data) are stored in radians.
int catia_add_curve_visibility(CatiaWriterModel& model, int curve, const std::vector<CatiaWriterCurveView>& entries);

#endif

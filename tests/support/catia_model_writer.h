// Test-only writer of CATIA V4 model files.
//
// No real model files are available, so tests build them here from a list of
// entities. The writer follows the file layout on its own (records of 80
// bytes, section length records, global header, Index and Data records,
// rings and links) and shares no code with the reader, so a misreading of
// the layout shows up as a failing test instead of being copied into both.
// It has its own big-endian, IEEE-to-IBM and ASCII-to-EBCDIC encoders.
//
// File written for each model:
//   RECORD   CONTENT
//   1        title (80 characters, ASCII or EBCDIC)
//   2        identification "CATIA   " (ASCII for AIX, EBCDIC for MVS)
//   3        blanks (not read)
//   4        section 1 length record, then the global header records
//   ...      section 2 length record, then the Data records
//   ...      section 3 length record, then the Index records
//   last     trailer (blanks)
// and after the last model one record whose first word is -1.
//
// Index block made by the writer (record numbers in 8-byte units from 1):
//   1        workspace ring head (type 0; its ring is empty: link 7 = 1)
//   7        root record, the master workspace (type 0, empty own ring,
//            link 11 to the first ring head)
//   13 ...   one ring head per ring (type 0; link 7 to its first entity,
//            the last entity's link 7 back to the head; link 11 to the next
//            head, the last head's link 11 back to the root)
//   then     the misc ring head (Model kind 0), the current view record
//            (Model kind 4, view number at bytes 10-11), then the entities'
//            Index records and the continuation records (type byte 254).
// Data block: bytes 0-15 unused; entity numbers start at 3. The Data block is
// padded so that the Data length is at least the Index length, because the
// reader bounds Index links by the Data length too.
//
// Entity Index record (16-bit at 0: length L in 8-byte units; byte 4 type,
// 5 subtype, 6-7 view, 10 layer, 12 display flags, 13 blanked bit and colour
// index, 14 thickness, 15 line type; word n = link n; link 5 the entity
// number; link 7 the next record of the ring; 16-bit at 32 the pointer
// count; word 9+k pointer k). Data record: word 0 the Index record number,
// word 1 its length in units, 16-bit 1 at 8, 16-bit sub-record count at 10,
// sub-records from byte 16 (16-bit 0, 16-bit type, 32-bit length in units
// including the 8-byte header, then the data padded to 8 bytes).
#ifndef KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_MODEL_WRITER_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Number and text form of a model.
enum class CatiaForm {
    aix,   // IEEE doubles, ASCII texts
    mvs,   // IBM hexadecimal doubles, EBCDIC texts
};

// One value of a sub-record's data, encoded in the model's form when written.
struct CatiaWriterItem {
    enum Kind { number, int32, int16, text, raw, zeros } kind = number;   // what the value is
    double value = 0.0;                  // number: a double (8 bytes)
    int64_t integer = 0;                 // int32 / int16: the integer; zeros: byte count
    std::string characters;              // text: ASCII characters (EBCDIC in an MVS model)
    std::vector<unsigned char> bytes;    // raw: bytes written unchanged
};

// One typed sub-record of a Data record.
struct CatiaWriterSubRecord {
    int type = 2;                        // sub-record type (1 identifier, 2 main data, 3 curve data, ...)
    std::vector<CatiaWriterItem> items;  // data, padded with zeros to a multiple of 8 bytes
    int32_t length_override = -1;        // >= 0: stored length in units instead of the true one

    CatiaWriterSubRecord& add_double(double value);
    CatiaWriterSubRecord& add_doubles(const std::vector<double>& values);
    CatiaWriterSubRecord& add_int32(int32_t value);
    CatiaWriterSubRecord& add_int16(int value);
    CatiaWriterSubRecord& add_text(const std::string& text);
    CatiaWriterSubRecord& add_raw(const std::vector<unsigned char>& bytes);
    CatiaWriterSubRecord& add_zeros(int count);
    CatiaWriterSubRecord& pad_to_cell();   // zeros up to the next multiple of 8 bytes
};

// What a link word of an entity's Index record names.
enum class CatiaLinkTarget {
    index_record,   // the target entity's Index record number
    data_record,    // the target entity's number (its Data record)
    value,          // the raw value given as target
};

// One link or pointer word of an entity's Index record.
struct CatiaWriterLink {
    int word = 10;                                        // word of the Index record (link n = word n)
    int target = 0;                                       // index of the target in the model's entity list, or the value
    int key = 0;                                          // top byte of the word (pointer key), 0 for a plain link
    CatiaLinkTarget what = CatiaLinkTarget::index_record; // what the low 24 bits name
};

// One entity of a model.
struct CatiaWriterEntity {
    int type_byte = 1;         // stored type byte (1 point, 2 line, 3 curve, 4 plane, 5 surface, ...)
    int subtype = 0;           // stored subtype byte
    int view = 0;              // 16-bit view or backplane number at bytes 6-7
    int layer = 0;             // layer 0 to 255
    int colour = 0;            // colour index 1 to 125 (stored minus 1 with the own-colour bit); 0 none
    int colour_byte = -1;      // >= 0: bits 0-6 of byte 13 stored as given, with the own-colour bit
    bool shown = true;         // shown bit (bit 2; bit 6 for type bytes 131 and 253)
    bool pickable = true;      // pickable bit (bit 1)
    bool blanked = false;      // blanked bit (bit 7 of byte 13)
    int thickness = 1;         // line thickness byte
    int line_type = 1;         // line type 1 to 16 (stored minus 1 in bits 4-7 of byte 15)
    int ring = 0;              // ring of the master workspace (0 first); -1 on no ring; -2 the root's own ring
    bool has_data = true;      // false: no Data record, link 5 = 0
    int pointer_count = -1;    // >= 0: stored pointer count; else counted from the links from word 10
    int index_length = 0;      // > 0: the Index record's length L in units (at least what the links need)
    std::vector<CatiaWriterSubRecord> subrecords;   // sub-records of the entity's own Data record
    int subrecord_count = -1;  // >= 0: stored sub-record count of its own Data record instead of the true one
    int ring_next = -1;        // >= 0: link 7 names the Index record of this entity instead of the ring's next
    // Sub-records of continuation Data records, one list per record, reached
    // through link 11 of the entity's Index record and of each continuation
    // record (type byte 254, not on a ring).
    std::vector<std::vector<CatiaWriterSubRecord>> continuations;
    std::vector<CatiaWriterLink> links;             // further link and pointer words
};

// One model of a file.
struct CatiaWriterModel {
    std::string title = "WRITER TEST MODEL";   // title text (at most 80 characters)
    CatiaForm form = CatiaForm::aix;           // number and text form
    bool title_in_other_form = false;          // title stored in the other text form than the model's
    double unit = 1.0;                         // model unit in millimetres
    double curve_tolerance = 0.1;              // identical curve tolerance
    double point_tolerance = 0.001;            // identical point tolerance
    double dimension = 10000.0;                // model dimension
    int current_layer = 0;                     // current layer (Model byte 888)
    int current_view = 0;                      // number in the current view record
    int visualisation_mode = 1;                // colour visualisation mode (stored minus 1)
    std::array<unsigned char, 32> layer_filter{};   // bit set = layer filtered (Model bytes 1024-1055)
    int rings = 1;                             // rings of the master workspace
    bool zero_filled_length_records = false;   // words 1-19 of section length records 0 instead of blanks
    std::vector<CatiaWriterEntity> entities;   // the entities, in ring order
    bool colour_table = false;                 // Model bytes 892 and 893 both 1 (a colour table is stored)
    // Sub-records of the misc ring head's own Data record (48 the comment page).
    std::vector<CatiaWriterSubRecord> misc_subrecords;
    // Entities on the misc ring after its head (type byte 202 for misc1 entities).
    std::vector<CatiaWriterEntity> misc_entities;
    // Non-empty: a project record (type byte 143, that is -113) with these
    // sub-records, named by link 6 of the root record.
    std::vector<CatiaWriterSubRecord> project_subrecords;
    // Ring h with a non-empty name: its head is a set record (subtype 35) with
    // a Data record holding the name as identifier.
    std::vector<std::string> ring_names;
    // Non-empty: sub-records of a Data record of the root record (link 5),
    // such as the background planes of sub-record 9.
    std::vector<CatiaWriterSubRecord> root_subrecords;
};

// Where the writer put things (record numbers from 1 in 8-byte units; file
// offsets in bytes from the start of the file).
struct CatiaWriterLayout {
    std::vector<int32_t> entity_numbers;   // per entity: its number (first Data record), 0 without data
    std::vector<int32_t> index_records;    // per entity: its Index record number
    int32_t workspace_ring_record = 0;     // Model kind 1
    int32_t root_record = 0;               // Model kind 2 (byte 648)
    int32_t misc_record = 0;               // Model kind 0
    int32_t view_record = 0;               // Model kind 4
    std::vector<int32_t> ring_heads;       // one per ring
    int32_t data_length = 0;               // stored Data length
    int32_t index_length = 0;              // stored Index length
    int64_t title_offset = 0;              // file offset of the title record
    std::array<int64_t, 3> length_record_offsets{};   // file offsets of the three section length records
    std::array<int64_t, 3> section_offsets{};         // file offsets of the three sections' first records
};

// Encoders of the writer (independent of the reader's codecs).
void writer_store_be16(unsigned char* out, int value);
void writer_store_be32(unsigned char* out, int64_t value);
void writer_encode_ieee(double value, unsigned char* out);   // big-endian IEEE
void writer_encode_ibm(double value, unsigned char* out);    // big-endian IBM hexadecimal
unsigned char writer_ascii_to_ebcdic(char c);                // letters, digits, blank and common signs

// Writes a file holding the models one after another; layouts (optional)
// receives one layout per model.
std::vector<unsigned char> write_catia_models(const std::vector<CatiaWriterModel>& models,
                                              std::vector<CatiaWriterLayout>* layouts = nullptr);
// Writes a file holding one model.
std::vector<unsigned char> write_catia_model(const CatiaWriterModel& model, CatiaWriterLayout* layout = nullptr);
// Saves bytes as a file; true on success.
bool save_catia_file(const std::string& path, const std::vector<unsigned char>& bytes);
// Writes a model too large to hold whole straight to a file: head's settings,
// misc, project and ring-name records and its entities, then the entities of
// `pieces` pieces, piece k made by add_piece into an empty model (whose
// links name entities of the piece by their index in it; only its entities
// are taken). Each piece is made again at each of the writer's walks over
// the entities (three, five with continuation records), and the writer
// holds three words per entity, so memory does not grow with the pieces'
// data. The file holds the bytes write_catia_model gives for head with every
// piece's entities appended. Its size in bytes, -1 when it cannot be written.
int64_t save_catia_model_in_pieces(const std::string& path, const CatiaWriterModel& head, int64_t pieces,
                                   const std::function<void(CatiaWriterModel&, int64_t)>& add_piece);

// ---- Entities as the element layouts lay them out ----
// Point: sub-record 2 with x, y, z.
CatiaWriterEntity catia_point(double x, double y, double z);
// n points (x0 + i, 1, 2) for i = 0 to n - 1.
std::vector<CatiaWriterEntity> catia_points(int n, double x0 = 0.0);
// Line: sub-record 3 with the parameters t0, t1; sub-record 2 with the
// direction D and the origin O; the line runs from O + t0 D to O + t1 D.
CatiaWriterEntity catia_line(const std::array<double, 3>& start, const std::array<double, 3>& end);
// Plane: sub-record 2 with the origin O and the vectors U, V interleaved
// (O_x, U_x, V_x, O_y, U_y, V_y, O_z, U_z, V_z).
CatiaWriterEntity catia_plane(const std::array<double, 3>& origin, const std::array<double, 3>& u,
                              const std::array<double, 3>& v);
// One polynomial segment: coefficients lowest power first, n each.
struct CatiaWriterSegment {
    std::vector<double> x, y, z;   // n coefficients per coordinate
};
// Polynomial curve (type 3): sub-record 3 (first and last segment numbers,
// t0, t1), then sub-record 2 (segment count, segments with one-cell headers).
CatiaWriterEntity catia_curve(const std::vector<CatiaWriterSegment>& segments, double t0 = 0.0, double t1 = 1.0);
// Conic (type 3 whose first sub-record is 2): seven doubles in sub-record 2;
// link 14 names the Index record of the plane entity at plane_entity.
CatiaWriterEntity catia_conic(const std::array<double, 7>& values, int plane_entity);
// One polynomial patch: mu * mv coefficients per coordinate, u fastest.
struct CatiaWriterPatch {
    int mu = 2, mv = 2;            // coefficient counts in u and v
    std::vector<double> x, y, z;   // mu * mv coefficients each
};
// Polynomial surface (type 5): sub-record 2 with Pu, Pv, three unused cells
// and the patches (five-cell headers).
CatiaWriterEntity catia_surface(int patches_u, int patches_v, const std::vector<CatiaWriterPatch>& patches);
// Adds the identifier text as sub-record 1 in front of the entity's sub-records.
void catia_set_identifier(CatiaWriterEntity& entity, const std::string& identifier);

// One edge segment: n u and n v coefficients on patch (iu, iv), 1-based.
struct CatiaWriterEdgeSegment {
    std::vector<double> u, v;   // n coefficients each, lowest power first
    int iu = 1, iv = 1;         // patch numbers of the segment
};
// Edge (type byte 249): sub-record 3 (segment numbers first and last, t0,
// t1), sub-record 2 (segment count, segments with two-cell headers).
CatiaWriterEntity catia_edge(const std::vector<CatiaWriterEdgeSegment>& segments, double t0 = 0.0, double t1 = 1.0,
                             int first = 1, int last = -1);
// One constraint point: the point, an optional first and second vector
// (kinds 1 or 2, 3 or 4; 0 none) and an optional curvature.
struct CatiaWriterConstraintPoint {
    std::array<double, 3> point{};
    int lock = 0;                       // lock code
    int first_kind = 0;                 // 0, 1 or 2 (inverse)
    std::array<double, 3> first{};
    int second_kind = 0;                // 0, 3 or 4 (inverse)
    std::array<double, 3> second{};
    bool has_curvature = false;
    double curvature = 0.0;
};
// Constraint (type 14): sub-record 2 with the point count and the points.
CatiaWriterEntity catia_constraint(const std::vector<CatiaWriterConstraintPoint>& points);
// NURBS curve (type 46): sub-record 2 (degree, distinct knots, points,
// multiplicities, knots, weights) and sub-record 3 (parameter range).
CatiaWriterEntity catia_nurbs_curve(int degree, const std::vector<std::array<double, 3>>& points,
                                    const std::vector<double>& weights, const std::vector<double>& knots,
                                    const std::vector<int>& multiplicities, double start, double end,
                                    int rational = 1);
// NURBS surface (type 47): points (i, j) at i * nv + j.
CatiaWriterEntity catia_nurbs_surface(int degree_u, int degree_v, int nu, int nv,
                                      const std::vector<std::array<double, 3>>& points,
                                      const std::vector<double>& weights, const std::vector<double>& knots_u,
                                      const std::vector<int>& mults_u, const std::vector<double>& knots_v,
                                      const std::vector<int>& mults_v);
// One part of a B-spline description: control points, degree, rationality
// (3 polynomial), knot type (1 uniform: no knots), range and knots.
struct CatiaWriterBsplinePart {
    int npt = 0, ndeg = 0, irat = 3, itype = 2;
    double start = 0.0, end = 1.0;
    std::vector<double> knots;   // npt + ndeg + 1 values unless itype is 1
};
// Adds the B-spline description (sub-record 75: one part for a curve, U and V
// for a surface) to the entity.
void catia_add_bspline_description(CatiaWriterEntity& entity, const std::vector<CatiaWriterBsplinePart>& parts);
// The misc1 colour table entity (type byte 202, subtype 1): sub-record 17
// with colour i (6 to 125) given as a blue level and a green/red byte, and,
// when mode_colours is not empty, sub-record 15 with those bytes.
CatiaWriterEntity catia_colour_entity(const std::vector<std::array<int, 3>>& rgb_levels,
                                      const std::vector<int>& mode_colours = {});

// ---- Facetted solids and pipes ----
// One facet of a facetted solid: its normal and its loops, each written as
// its 16-bit count (the number of values) and the values (edge numbers and
// one spare entry in the edge form). The facet header holds the facet's
// length in cells (header, normal and the loops padded to a cell) and its
// loop count.
struct CatiaWriterFacet {
    std::array<double, 3> normal{};
    std::vector<std::vector<int>> loops;   // values after each loop's count
    int loop_count = -1;                   // >= 0: stored loop count instead of loops.size()
    int length = -1;                       // >= 0: stored length in cells instead of the true one
};
// One face: colour word (bit 15 set for a colour, the index in bits 0-14)
// and its facets (the stored facet count is facets.size() unless given).
struct CatiaWriterFace {
    int colour_word = 0;
    std::vector<CatiaWriterFacet> facets;
    int facet_count = -1;                  // >= 0: stored facet count instead of facets.size()
};
// Facetted solid (type byte 17, read as type 117; type_byte 232 with
// subtype 17 for type 217): sub-record 2 with NV, NF, NT, a spare word, 32
// unused bytes, the points, the faces and the edge table (end point numbers
// A and B and a spare value per edge). counts: >= 0 values stored for NV,
// NF and NT instead of the true ones.
CatiaWriterEntity catia_facetted_solid(const std::vector<std::array<double, 3>>& points,
                                       const std::vector<CatiaWriterFace>& faces,
                                       const std::vector<std::array<int, 2>>& edges,
                                       std::array<int, 3> counts = {-1, -1, -1});

// One end record of pipe segments (type byte 21): sub-record 2 with the
// point and the direction away from the segment, sub-record 41 with the
// diameter as its data double 2.
struct CatiaWriterPipeEnd {
    std::array<double, 3> point{};
    std::array<double, 3> direction{};
    double diameter = 10.0;
    bool has_point = true;                 // false: no sub-record 2
};
// One segment record (type byte 24, subtype kind 1 straight, 2 arc, 3
// curve) on the pipe's ring, with its two end records (links 12 and 13)
// and optionally a node (link 14, type byte 24 subtype 4).
struct CatiaWriterPipeSegment {
    int kind = 1;
    int first_end = 0, second_end = 1;     // indexes into the pipe's ends
    int node = -1;                         // index into the pipe's nodes; -1 none
    int colour = 0;                        // colour index of the segment record
    std::string identifier;                // identifier of the segment record
    std::vector<CatiaWriterSubRecord> subrecords;   // own data: arc sub-record 2; curve sub-records 3 and 2
};
// An arc segment without its own sub-record 2 (it holds only a sub-record
// of type 7), so that the arc is taken from its end records.
CatiaWriterPipeSegment catia_pipe_bend_segment(int first_end = 0, int second_end = 1);
struct CatiaWriterPipe {
    std::vector<CatiaWriterPipeEnd> ends;
    std::vector<CatiaWriterPipeSegment> segments;
    std::vector<std::string> nodes;        // one node record per entry, with this identifier (may be empty)
    std::vector<int> node_colours;         // colour index per node (0 none), when given
    std::string identifier;                // identifier of the pipe line
    int layer = 0;                         // layer of the pipe record
};
// Appends a pipe line (type byte 131, read as 163) to the model: the pipe
// record on ring 0, its ring head (type byte 23; links 10, 11 and 12 of the
// pipe), the segment records on the head's ring (link 11), the nodes and
// the end records. Returns the index of the pipe in model.entities; the
// segments follow it at +2, then the nodes, then the ends.
int catia_add_pipe(CatiaWriterModel& model, const CatiaWriterPipe& pipe);
// A gpr (type byte 24, subtype 103, read as 164): the curve's sub-records
// 3 and 2 and sub-record 41 whose second-to-last data double is the diameter.
CatiaWriterEntity catia_gpr(const std::vector<CatiaWriterSegment>& segments, double diameter);

// ---- Sweep entities ----
// 'str' sweep (type byte 18): sub-record 2 of 21 doubles holding the section
// origin at data doubles 6-8, the sweep's end point at 9-11 and the first
// in-plane direction at 12-14 (the other doubles are fillers); sub-record 41
// with the vertex count as a 16-bit value at data byte 32 (count_override
// >= 0: stored instead of the true count) and the (x, y) of each vertex from
// data byte 40 on, 16 bytes each.
CatiaWriterEntity catia_str_sweep(const std::array<double, 3>& origin, const std::array<double, 3>& end,
                                  const std::array<double, 3>& u,
                                  const std::vector<std::array<double, 2>>& vertices, int count_override = -1);
// Type-165 sweep (type byte 22, subtype 101). Kind 1: sub-record 11886 whose
// data doubles 2-13 are the section origin, its first and second direction,
// half width, half height and sweep length (14 doubles in all). Kind 2:
// sub-record 11915 whose data doubles 2-14 are the section origin, its first
// direction, its normal, half width, half height, sweep angle in degrees
// and distance of the section centre from the origin (15 doubles). Data
// doubles 0 and 1 are fillers.
CatiaWriterEntity catia_gpr_sweep(int kind, const std::array<double, 3>& origin, const std::array<double, 3>& u,
                                  const std::array<double, 3>& second, double half_width, double half_height,
                                  double sweep, double centre_distance = 0.0);

// ---- Drawing elements, space texts, composite curves and axis systems ----
// Drawing elements: sub-record 2 holds the values as the file lays them out;
// the Index record's view word (bytes 6-7) is `view` (the reader extracts
// only the elements of its current view).
// Draw point (type byte 80): x, y.
CatiaWriterEntity catia_draw_point(double x, double y, int view = 0);
// Draw line (81): unit normal (a, b), distance c, parameters t0, t1 along (b, -a).
CatiaWriterEntity catia_draw_line(double a, double b, double c, double t0, double t1, int view = 0);
// Draw circle (82): centre, radius, start and end angle (radians).
CatiaWriterEntity catia_draw_circle(double x, double y, double radius, double start, double end, int view = 0);
// Draw ellipse (86): eccentricity, centre, semi-major axis, axis angle, start, end.
CatiaWriterEntity catia_draw_ellipse(double e, double x, double y, double a, double axis, double start, double end,
                                     int view = 0);
// Draw parabola (87): data doubles 0 (not read), 1-2 the vertex, 3 p, 4 the
// axis angle, 5 the start and 6 the end parameter.
CatiaWriterEntity catia_draw_parabola(double x, double y, double p, double axis, double start, double end,
                                      int view = 0);
// Draw hyperbola (88): eccentricity, centre, semi-major axis, axis angle,
// hyperbolic start and end parameters.
CatiaWriterEntity catia_draw_hyperbola(double e, double x, double y, double a, double axis, double v0, double v1,
                                       int view = 0);
// One draw-curve segment: n x and n y coefficients, lowest power first.
struct CatiaWriterSegment2 {
    std::vector<double> x, y;
};
// Draw curve (89): sub-record 3 (first and last segment numbers, t0, t1),
// sub-record 2 (segment count, segments with one-cell headers and two
// coefficient blocks).
CatiaWriterEntity catia_draw_curve(const std::vector<CatiaWriterSegment2>& segments, int first = 1, int last = -1,
                                   double t0 = 0.0, double t1 = 1.0, int view = 0);

// One space text record of sub-record 4.
struct CatiaWriterText {
    std::string chars;                  // characters (ASCII, EBCDIC in an MVS model unless raw)
    bool raw = false;                   // chars written unchanged (host double-byte codes)
    std::array<double, 3> position{};
    int angle = 0;                      // whole degrees
    int count_override = -1;            // >= 0: stored character count instead of the true one
    bool attributes = true;             // false: no attribute block (the defaults apply)
    int colour = 0;                     // colour index 1 to 125, 0 none
    int colour_byte = -1;               // >= 0: byte 1 as given (with `colour` 0 the no-colour bit is set)
    int size = 1, thickness = 1;
    bool centred = false, fixed = false, shown = true, italic = false;
    std::string font = "CHR_DSUS";      // 8 characters, blank padded
    std::array<double, 3> base{{1, 0, 0}};
    std::array<double, 3> up{{0, 1, 0}};
    int length_override = -1;           // >= 0: stored record length in units instead of the true one
};
// Adds sub-record 4 with the text records to the entity.
void catia_add_texts(CatiaWriterEntity& entity, const std::vector<CatiaWriterText>& texts);

// Axis system (type 8): sub-record 2 with X, Y, Z and the origin.
CatiaWriterEntity catia_axis_system(const std::array<double, 3>& x, const std::array<double, 3>& y,
                                    const std::array<double, 3>& z, const std::array<double, 3>& origin);

// A composite curve (type byte 12) whose members are the entities at the
// given indexes of the model's entity list (made with catia_composite_member,
// off every ring): sub-record 2 holds the member count (or count_override);
// link 11 of the composite names the first member (catia_chain_composite
// links the others).
CatiaWriterEntity catia_composite_curve(const std::vector<int>& members, int count_override = -1);
// Makes a line (catia_line) or curve (catia_curve) a member of a composite:
// type byte -10 (line) or -9 (curve), on no ring.
CatiaWriterEntity catia_composite_member(CatiaWriterEntity curve);
// Chains the members of a composite: link 11 of each member entity (indexes
// of the model's entity list) names the next one.
void catia_chain_composite(CatiaWriterModel& model, const std::vector<int>& members);
// Appends a composite curve of the given lines and curves, made members and
// chained after it; the composite's index in the entity list.
int catia_add_composite(CatiaWriterModel& model, const std::vector<CatiaWriterEntity>& members);

// An entity of the given type byte with one sub-record 2 of the doubles.
CatiaWriterEntity catia_data_entity(int type_byte, const std::vector<double>& values);

// ---- Detail workspaces and space dittos ----
// Appends a detail workspace: its record (type byte 0, on no ring; link 7
// to itself, link 11 to its ring head; with a name, a Data record whose
// identifier is the name, so that link 5 names it), its ring head (type
// byte 0; link 7 to the first member, link 11 back to the workspace) and the
// members on the head's ring (link 7 from one to the next, the last back to
// the head). Returns the index of the workspace record in model.entities;
// the members follow at +2 (they may name the workspace by that index).
int catia_add_workspace(CatiaWriterModel& model, const std::vector<CatiaWriterEntity>& members,
                        const std::string& name = std::string());
// A space ditto (type byte 28) on the master ring: its first pointer (word
// 10, key 0) names the workspace record at index `workspace`; sub-record 2
// holds the 12 placement values (3x3 matrix row by row, then translation).
CatiaWriterEntity catia_space_ditto(int workspace, const std::array<double, 12>& values);

// ---- Faces ----
// Face (type byte 6): sub-record 2 with the domain count N and the edge count
// of each domain (16-bit words 0 and 1..N, domain 1 the outer loop);
// domain_word_count >= 0 stores that many domains instead of the true count.
CatiaWriterEntity catia_face(const std::vector<int>& domain_counts, int domain_word_count = -1);
// Adds the mass-property record of an entity: sub-record 13 whose data holds
// one unused cell and the eleven doubles r[0] to r[10] (for a face r[0] its
// area, r[1] to r[3] its centre of gravity).
void catia_add_mass_props(CatiaWriterEntity& entity, const std::array<double, 11>& values);
// Adds the display sub-record 173 whose 32-bit word at data byte 24 is the
// transparency word (1 transparent).
void catia_add_transparency(CatiaWriterEntity& entity, int32_t word);
// One face to append: its base surface (index in the model's entity list)
// and its edges, loop by loop (entities made by catia_edge; domain 1 the
// outer loop).
struct CatiaWriterBrepFace {
    int surface = 0;                                   // index of the base surface entity
    std::vector<std::vector<CatiaWriterEntity>> loops; // edges of each loop in member order
    int layer = 0;                                     // layer of the face
    std::string identifier;                            // identifier of the face (empty: none)
    std::vector<int> domain_counts;                    // non-empty: stored domain words instead of the loops' sizes
    bool link_surface = true;                          // false: the connector's link 12 stays 0
};
// Index records a face is made of, as the layout links them:
//   face        type byte 6 on ring 0; pointer 1 (word 10) the connector,
//               pointers 2.. (words 11..) the edges in member order
//   connector   type byte 250 (type -6), on no ring; link 12 the base surface
//   edges       type byte 249 (type 12), on no ring; link 11 the next record
//               of the edge's support ring (by default the edge itself: no
//               geometric curve)
// Returns the index of the face; the connector follows at +1, the edges at
// +2 onwards in member order.
int catia_add_face(CatiaWriterModel& model, const CatiaWriterBrepFace& face);
// Support rings: link 11 of each record at the given indexes names the next
// one, the last the first (an edge and its geometric curve; edges that share
// one support).
void catia_link_support_ring(CatiaWriterModel& model, const std::vector<int>& members);

// ---- Volumes ----
// Shell record of a volume: 16-bit big-endian words, word 0 the shell count
// n, words 1..n the face count of each shell, then from byte
// 8 ((n + 1) / 4) + 8 one orientation byte per face in member order (as
// given: 1 the face's normal is its surface's, 0 reversed).
CatiaWriterSubRecord catia_shell_record(int type, const std::vector<int>& shell_counts,
                                        const std::vector<int>& orientations);
// Volume (type byte 7) on ring 0 whose pointers (words 10 on) name the faces
// at the given indexes in member order; its sub-record 2 is the shell record
// (which also serves as the volume's domain data).
CatiaWriterEntity catia_volume(const std::vector<int>& faces, const std::vector<int>& shell_counts,
                               const std::vector<int>& orientations);

// One planar face of a volume to append: its plane (origin and unit
// directions; the (u,v) of a point are its distances along them) and its
// loops of (u,v) corners joined by straight edges.
struct CatiaWriterPlanarSide {
    std::array<double, 3> origin, u, v;
    std::vector<std::vector<std::array<double, 2>>> loops;
};
// Appends a plane and a face for each side; the edges of different faces
// joining the same two points (within 0.001, or within the model's
// identical-point tolerance when that is finer) share one support ring. Returns
// the faces' indexes.
std::vector<int> catia_add_planar_faces(CatiaWriterModel& model, const std::vector<CatiaWriterPlanarSide>& sides);
// The faces of catia_add_planar_faces, then the volume naming them (one shell
// unless shell_counts are given). Returns the volume's index; face_indexes
// receives the faces' indexes.
int catia_add_planar_volume(CatiaWriterModel& model, const std::vector<CatiaWriterPlanarSide>& sides,
                            const std::vector<int>& orientations, std::vector<int>* face_indexes = nullptr,
                            std::vector<int> shell_counts = {});
// The six sides of the box [0, L]^3 shifted by offset, each plane's u x v
// pointing out of the box and each loop counter-clockwise about it.
std::vector<CatiaWriterPlanarSide> catia_box_sides(double L, const std::array<double, 3>& offset = {0, 0, 0});
// The box [0, 10]^3 with a square hole [3, 7]^2 through it along z (ten sides).
std::vector<CatiaWriterPlanarSide> catia_holed_box_sides();

// Power-basis coefficients (lowest power first) of the cubic arc of radius r
// about the origin from angle a0 to a1 (a quarter turn at most), in x and y;
// reversed: from a1 back to a0. The arcs of the curved volumes below.
std::array<std::vector<double>, 2> arc_coefficients(double r, double a0, double a1, bool reversed);

// A cylinder volume: radius r, height h, axis along +z from the centre of its
// base. Four faces: the bottom and top caps on planes (bottom normal -z, top
// +z; each bounded by four quarter-circle edges), and two half-cylinder side
// faces, each on its own polynomial surface of two patches in u (one
// quarter turn each, a cubic arc; v the height, linear) with the normal
// pointing away from the axis. Side face loop, in (u,v) counter-clockwise:
// the two bottom arcs, the straight edge at the half's end angle, the two
// top arcs backwards, the straight edge at its start angle. Every edge
// shares a support ring with the one edge of the neighbouring face along
// it. Every face is "as its surface" in the volume. Returns the volume's
// index; face_indexes receives the faces' indexes (bottom, top, side from
// angle 0, side from angle pi).
int catia_add_cylinder_volume(CatiaWriterModel& model, double r, double h,
                              const std::array<double, 3>& base = {0, 0, 0}, std::vector<int>* face_indexes = nullptr);
// A cone volume: base radius r at base, apex h above it on +z, whose tip is
// cut off by a small cap face: the bottom on a plane as in
// catia_add_cylinder_volume, two half-cone faces each on its own polynomial
// surface of two patches in u (a cubic quarter arc each, radius r (1 - v);
// z = h v, so the surface closes to the apex at v = 1) whose loops stop at the
// height where the radius is cap_radius, and the cap there on a plane (normal
// +z), bounded by two half-circle edges of two segments each, shared with
// the half cones' top edges. Returns the volume's index; face_indexes
// receives the faces' indexes (bottom, side from angle 0, side from pi, cap).
int catia_add_capped_cone_volume(CatiaWriterModel& model, double r, double h, double cap_radius,
                                 const std::array<double, 3>& base = {0, 0, 0},
                                 std::vector<int>* face_indexes = nullptr);
// A sphere volume of radius r about centre: four faces, each on its own
// polynomial surface of two bicubic patches in u (a quarter turn each about
// +z, cubic arcs) and one in v (from the equator, v = 0, to a pole, v = 1,
// where the surface closes to a point): the upper half from angle 0 and from
// pi, then the lower half likewise. Each loop runs along the two equator
// arcs and the two meridians of its half; the pole has no edge. Equator arcs
// share a support ring with the face across the equator, meridians with the
// other face of the hemisphere. The lower faces are reversed in the volume
// (their surfaces' normals point inwards). Returns the volume's index;
// face_indexes receives the faces' indexes.
int catia_add_sphere_volume(CatiaWriterModel& model, double r, const std::array<double, 3>& centre = {0, 0, 0},
                            std::vector<int>* face_indexes = nullptr);
// The box [0, L]^3 with a round hole of radius r through it along its
// centre line in z: the six box sides of catia_box_sides, the bottom and top
// with a second loop of four quarter-circle edges (appended to the model
// after the other faces' entities), and the two half-cylinder faces of the
// hole as in catia_add_cylinder_volume, reversed in the volume (orientation
// bytes 0) so that they face the axis. Returns the volume's index;
// face_indexes receives the faces' indexes (six box sides, two hole faces).
int catia_add_box_with_round_hole(CatiaWriterModel& model, double L, double r,
                                  std::vector<int>* face_indexes = nullptr);

// One body of an exact solid: its faces (indexes in the model's entity list)
// in member order, its shells and one orientation byte per face.
struct CatiaWriterBody {
    std::vector<int> faces;
    std::vector<int> shell_counts;
    std::vector<int> orientations;
};
// Appends an exact solid (a SOLIDE): the solid record (type byte 17, on ring
// 0), whose link 10 names its body container (type byte 254, subtype 1, on no
// ring, without data), whose links 10 on name the bodies (type byte 254,
// subtype 0, on no ring), each with pointers (words 10 on) to its faces and
// its shell record as sub-record 59. Returns the solid's index; the
// container follows at +1 and the bodies at +2 on.
int catia_add_solide(CatiaWriterModel& model, const std::vector<CatiaWriterBody>& bodies);

// ---- Isolated solids: facetted bodies ----
// The sub-record 2 of one facetted body as catia_facetted_solid writes it.
// An isolated solid of several bodies holds one such sub-record per body,
// in its own Data record and in its continuation records.
CatiaWriterSubRecord catia_facetted_body(const std::vector<std::array<double, 3>>& points,
                                         const std::vector<CatiaWriterFace>& faces,
                                         const std::vector<std::array<int, 2>>& edges,
                                         std::array<int, 3> counts = {-1, -1, -1});

// ---- Skins ----
// Skin (type byte 13) on ring 0 whose pointers (words 10 on) name the faces
// at the given indexes. With sides and scale < 0: sub-record 59 with one byte
// per face from byte 8 (1 the face as its surface, 0 reversed); with a scale
// of 0 or more: sub-record 31, the 16-bit scale at byte 0 and from byte 8
// one 32-bit big-endian IEEE float per face (for AIX models) whose sign is
// the face's side. Empty sides: neither sub-record.
CatiaWriterEntity catia_skin(const std::vector<int>& faces, const std::vector<double>& sides = {}, int scale = -1);

#endif

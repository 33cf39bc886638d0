// The drafts and views of a CATIA V4 model and the emulated interface calls
// that the drawing readers share: the per-model draft table, the view
// iteration of a draft (cisvi1), the data of one view (girvie) and of one
// background plane (gcrbpl), and the draft-name filter.
//
// Records read (Index records as index_records.h lays them out):
//   draft     type byte 0, subtype 33 or 161: the head of a ring (link 7)
//             that holds the draft's views
//   view      type byte 30 on a draft's ring; word at byte 6 its background
//             plane; first pointer with key 80 the workspace it belongs to
//   entity number of either: its Data address (link 5) / 8 + 1
//
// View data, sub-record 6 of the view entity (first 112 bytes, 28 words):
//   OFFSET  SIZE  DESCRIPTION
//   0       1     show flag (signed; 0 not shown)
//   8       4     w2, cosine of the view angle (float: IBM short form for MVS
//                 models, big-endian IEEE single otherwise)
//   12      4     w3, sine of the view angle
//   24, 28  4+4   w6, w7, translation on the sheet
//   32      4     w8, scale
//   40..52  4x4   w10..w13: clip box x minimum, x maximum, y minimum, y maximum
//
// Background planes, sub-record 9 of the current workspace's root entity:
// ten file doubles per plane; plane n starts at double (n-1)*10, whose first
// double is not read and whose next nine are origin x, first axis x, second
// axis x, origin y, first axis y, second axis y, origin z, first axis z,
// second axis z.
//
// Draft table (one per open model, built on first use, freed at model close):
// one entry per draft in Index block order; entry words:
//   0        draft entity number
//   1        workspace (Index record number of its first view's key-80 member); 0 without views
//   2        number of views n
//   3 + 2k   entity number of view k
//   4 + 2k   background-plane number of view k
#ifndef KW_CATIA4_DRAFTS_DRAFT_TABLE_H
#define KW_CATIA4_DRAFTS_DRAFT_TABLE_H

#include <cstdint>

constexpr int32_t KW_CATIA_NO_RECORD = 1994;   // record missing or unreadable
constexpr int32_t KW_CATIA_NO_MEMORY = 1998;   // memory ran out
constexpr int32_t KW_CATIA_NOT_IN_VIEW = 14;   // entity not in the current view
constexpr int32_t KW_CATIA_NOT_A_VIEW = 5061;  // previous view not among the draft's views

// ---- Draft table ----
// 0; -1 no memory; -3 a record without data address, an unreadable view
// word or a view without key-80 member; -4 two views of one draft in
// different workspaces. Built once per model; the built flag is set even
// when the build fails, so the part built serves later requests.
int build_draft_table();
// Frees the table and resets its count and built flag (at model close).
void free_draft_table();
// 0, -2 at the end of the used Index data (word at offset+8 or offset+16 is
// 0x4040), or the read error.
int end_of_index_data(int block, int64_t offset);
// The draft after `previous` (0: the first) among the drafts whose views
// belong to the current workspace; end 1 when there is none; error 1994
// when the table cannot be built.
void next_draft(int32_t previous, int32_t* next, int32_t* end, int32_t* error);
// The view of the draft after `previous` (0: the first). End 1 after the
// last view, for a draft without views and for a draft not in the table;
// error 1994 when the table cannot be built, 5061 when the previous view
// is not one of the draft's.
void cisvi1(int32_t model, int32_t plane_filter, int32_t draft, int32_t previous, int32_t* next, int32_t* end,
            int32_t* error);

// ---- One view, one plane ----
struct ViewData {
    int32_t jsht = 0;       // entity number of the view's draft
    int32_t jwsp = 0;       // entity number of the view's workspace record (0 when it has no data)
    int32_t ityp = 1;       // view kind: always 1
    int32_t npl = 0;        // background-plane number
    int32_t jaxs = 0;       // axis system: always 0
    double scale = 0.0;     // view scale
    int32_t isym = 0;       // symmetry: always 0
    double angle = 0.0;     // view angle in degrees
    double tr[2] = {0, 0};  // translation on the sheet
    double clip[4] = {0, 0, 0, 0};   // x minimum, x maximum, y maximum, y minimum
    int32_t ishow = 0;      // show flag, 0 not shown
};
// The data of view entity `view`; error 1994 when the view's records or its
// sub-record 6 (at least 112 bytes) cannot be read (later outputs unset).
void girvie(int32_t model, int32_t view, ViewData* out, int32_t* error);
// Origin and axes of background plane n of the current workspace; error
// 1994 when sub-record 9 is missing or does not hold the plane's nine
// values (plane numbers below 1 included; outputs then 0), 1998 without
// memory.
void gcrbpl(int32_t model, int32_t plane, double pt[3], double v1[3], double v2[3], int32_t* error);

// ---- Model state ----
// The model-state values the draft reader reads: root record, current ring
// head, current view and current layer (the two fixed outputs are 1); error 0.
void get_model_state(int32_t model, int32_t* root, int32_t* one, int32_t* ring_head, int32_t* view, int32_t* one2,
                     int32_t* layer, int32_t* error);
// The model's current layer, or -1 when get_model_state reports an error.
int32_t get_cur_lay(int32_t model);

// ---- Draft-name filter ----
// 1 when the mask file's draft-name list wants the draft (or names none), else 0.
int is_required_draft(const char* name);

#endif

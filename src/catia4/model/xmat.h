// Entity data extraction: dr_cat_data copies one entity's data out of the
// Data block into the caller's transfer array (xmat), and cirsiz tells
// beforehand how many cells that takes.
//
// xmat is an array of 8-byte cells holding the data exactly as stored in the
// model file (big-endian integers; IEEE or IBM doubles by the model's form).
// The same storage is read as doubles (ddata, one per cell) or as 32-bit
// words (sdata, two per cell: words 2k and 2k+1 are the halves of cell k);
// the decoding helpers below apply the model's number form. lmat is a cell
// count: the caller's capacity on entry (0 or less: not checked), the cells
// of data on return.
//
// Layouts (cells; data double k = the k-th 8 bytes of a sub-record's data):
//   type        size                          cells
//   1 point     3                             0-2 sub-record 2 doubles 0-2
//   2, 202      8                             0-1 sub 3 doubles 0-1; 2-7 sub 2 doubles 0-5
//   3/203 (103) 16                            0-8 the plane of link 14; 9-15 sub 2 doubles 0-6
//   3/203 (3)   short length of sub 2 + 2     0-2 sub 3 doubles 0-2; 3.. sub 2 whole
//   4 plane     9                             0-8 sub 2 doubles 0-8
//   5 surface   32-bit length of sub 2 - 1    sub 2 whole
//   6, 7        short length of sub 2 - 1     sub 2 whole
//   8 axis      12                            0-11 sub 2 doubles 0-11
//   12 edge     bytes of sub 2 / 8 + 3        0-2 sub 3 doubles 0-2; 3.. sub 2 whole
//   14          bytes of sub 2 / 8            sub 2 whole
//   18          2n + 14                       n; sub 2 doubles 6-14, 17-20; sub 41 pairs
//   -2          short length of sub 59 - 1    sub 59 whole
//   165         14                            kind; doubles 2-13 (and 14)
//   80..188     fixed (2, 5, 6, 5, 7, 7, 7)   sub 2 whole (187 reordered)
//   89, 94, 100, 102                          sub 2 (89: sub 3 first), sub 49, sub 2 + 194
// Facetted solids (117, 217) and pipes and gprs (163, 164) are repacked
// (repacked_data.h); for a facetted solid lmat returns the cells written.
//
// Safety: no copy writes beyond the size cirsiz gives, nor reads beyond the
// sub-record it copies from; a sub-record too short for its layout is damage.
#ifndef KW_CATIA4_MODEL_XMAT_H
#define KW_CATIA4_MODEL_XMAT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/run_options.h"
#include "catia4/model/block_store.h"

// One 8-byte cell of the transfer array, as stored in the model file.
struct XmatCell {
    unsigned char bytes[8];   // the stored bytes
};

// Decoding helpers (by the model's MVS flag).
double xmat_double(const XmatCell* xmat, int64_t cell);     // ddata: cell k as a double
int32_t xmat_word(const XmatCell* xmat, int64_t word);      // sdata: 32-bit word, big-endian decoded
int32_t xmat_short(const XmatCell* xmat, int64_t half);     // 16-bit word h (4 per cell), signed

// Status codes of the extraction.
constexpr int32_t KW_XMAT_TOO_SMALL = -1;        // the caller's capacity is below the size
constexpr int32_t KW_XMAT_OTHER_VIEW = 14;       // a drawing entity of another view
constexpr int32_t KW_XMAT_TYPE_NOT_HANDLED = 153;
constexpr int32_t KW_XMAT_LIMIT = 1991;          // the chain reached the record limit
constexpr int32_t KW_XMAT_NOT_FOUND = 1992;      // sub-record not found or damaged
constexpr int32_t KW_XMAT_NO_DATA = 1997;        // size 0 or curve kind 0
constexpr int32_t KW_XMAT_NO_SIZE = 1998;        // pipe or gpr size unknown
constexpr int32_t KW_XMAT_BAD_CONTINUATION = 1999;

// Size of the entity's data in cells (lmat out); ier 0, 14, 153, 1997, 1998.
void cirsiz(int handle, const int32_t* jent, int32_t* lmat, int32_t* ier);
namespace xmat_detail {
// The last size found, for the extraction that follows it: a walk sizes an
// entity (entity_info) and then extracts it, and both need its record, type
// and size. Kept only for a usable size found without a damage report, and
// used only while the model is unchanged (model_generation) and the run's
// CSG entity, on which the type depends, is the same.
struct SizeMemo {
    bool held = false;
    uint64_t generation = 0;
    int32_t csg_entity = 0;
    int32_t jent = 0;
    int32_t w = 0;
    int32_t type = 0;
    int32_t lmat = 0;
};
extern SizeMemo size_memo;   // kept by xmat.cpp and cirsiz_of_record alone
// Cells of the space types whose data has a fixed size; 0 for the others
// (drawing types with a fixed size depend on the current view).
constexpr int32_t fixed_space_size(int32_t type) {
    switch (type) {
        case 1: return 3;
        case 2:
        case 202: return 8;
        case 4: return 9;
        case 8: return 12;
        case 165: return 14;
        default: return 0;
    }
}
// cirsiz_of_record for the other types.
void record_size(int32_t jent, int32_t w, int32_t type, int32_t* lmat, int32_t* ier);
}  // namespace xmat_detail

// cirsiz for an entity whose Index record w (word index) the caller found
// from the low 24 bits of the first word of the entity's Data record, with
// its type (get_entity_type of w): the walk's entity information finds the
// record once for all its questions. Inline for the fixed sizes, which read
// nothing (so report no damage) and are kept for the extraction.
inline void cirsiz_of_record(int32_t jent, int32_t w, int32_t type, int32_t* lmat, int32_t* ier) {
    if (const int32_t fixed = xmat_detail::fixed_space_size(type)) {
        *ier = 0;
        *lmat = fixed;
        xmat_detail::size_memo =
            xmat_detail::SizeMemo{true, model_generation(), run_options.csg_entity, jent, w, type, fixed};
        return;
    }
    xmat_detail::record_size(jent, w, type, lmat, ier);
}
// Extracts the entity's data into xmat (which must hold lmat cells when the
// capacity is not checked, that is when lmat <= 0 on entry).
void dr_cat_data(int handle, const int32_t* jent, int32_t* lmat, XmatCell* xmat, int32_t* ier);
void dr_cat_data_type(int handle, const int32_t* jent, int32_t* lmat, XmatCell* xmat, int32_t* ier);
// For readers that keep one growing array: the array is replaced by one of
// lmat cells when lmat exceeds its size (and grown to the entity's size when
// lmat does not give one), then the data is extracted; the result is ier
// (-9999 when memory runs out).
int32_t dr_cat_data_buffer(int handle, int32_t jent, int32_t lmat, std::vector<XmatCell>& xmat);
// The cells a reader's work array starts with (the face, base surface and
// whole-model readers).
constexpr std::size_t kXmatWorkCells = 5000;
// xmat grown to n cells (when it holds fewer), the new cells zero, as resize
// does; they are copied from zeroed storage in blocks rather than set cell by
// cell. Throws std::bad_alloc when memory runs out.
void grow_xmat_cells(std::vector<XmatCell>& xmat, std::size_t n);
// Link 5 of Index record n as stored; ier 8001 when n is below 1.
void get_entity_data_address(int handle, const int32_t* n, int32_t* result, int32_t* ier);

// ---- Sub-records along the chain (readers of attached texts) ----
// The data of the first sub-record of type t along the entity's chain of
// Data records (the chain search of the extraction, whose records may hold
// no sub-record at all): 0, or the search's status (1992 not found or
// damaged, 1999, 1991).
int32_t chain_sub_record_data(int32_t jent, int32_t t, std::vector<unsigned char>* data);

#endif

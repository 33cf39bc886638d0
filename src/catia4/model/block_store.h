// Block store of the open CATIA V4 model file.
//
// A model file is a sequence of 80-byte records. One model occupies
// consecutive records:
//
//   RECORD        DESCRIPTION
//   p+1           title (80 characters)
//   p+2           identification: "CATIA   " (AIX) or EBCDIC C3 C1 E3 C9 (MVS)
//   p+3           not read
//   p+4           section 1 length record, then its records (global header)
//   ...           section 2 length record, then its records (Data)
//   ...           section 3 length record, then its records (Index)
//   next          trailer (not read)
//
// Section length record, twenty big-endian 32-bit words:
//   OFFSET  SIZE  DESCRIPTION
//   0       4     section length L in bytes (signed); records n = ceil(L/80)
//   4       76    words 1..19, each 0x40404040 (EBCDIC blanks) or 0
//
// A record whose first word is -1 ends the sequence of models in a file.
//
// The three sections are held in memory, unconverted, as the blocks
// 1 "Model", 2 "Data" and 3 "Index". Every access names a block, an element
// size (1, 2 or 4 bytes) and an element index and is bounds-checked; nothing
// above this file touches the buffers except through these functions.
//
// Memory: a regular file is mapped read-only when it is opened, and a block
// is then a view of its section in the mapping: loading costs neither a copy
// nor cleared memory, and only the pages the readers touch are brought in;
// release_model_file_pages gives them back while the model stays open.
// A block written to (the in-memory entity creation) first becomes a copy of
// its own. A file that cannot be mapped is read into memory, one buffer per
// block. The mapping is private and read-only. A file cut shorter by another
// program while it is open reads as zeros past its new end: a SIGBUS handler,
// installed only while the mapping exists, maps zero pages over the lost part
// and marks the file (model_file_cut_short), and the read ends as damaged.
//
// Damage handling: a section is only loaded when its records lie inside the
// file, so a corrupt length never causes an allocation or a view larger than
// the file.
#ifndef KW_CATIA4_MODEL_BLOCK_STORE_H
#define KW_CATIA4_MODEL_BLOCK_STORE_H

#include <cstdint>

constexpr int KW_MODEL_RECORD_SIZE = 80;   // bytes per file record
constexpr int KW_MODEL_BLOCK = 1;          // section 1, the global header
constexpr int KW_DATA_BLOCK = 2;           // section 2, the Data records
constexpr int KW_INDEX_BLOCK = 3;          // section 3, the Index records
constexpr int KW_BLOCK_GROWTH = 800;       // bytes added by a write just past a block's end

// Status codes of the model file access.
constexpr int KW_CAT_NEGATIVE_SECTION = 4001;   // "Internal pointer not positive"
constexpr int KW_CAT_SECTION_NOT_BY_4 = 4002;   // "Internal pointer not divisible by 4"
constexpr int KW_CAT_BAD_SECTION_TEXT = 4003;   // "Invalid character in pointer record"
constexpr int KW_CAT_END_OF_FILE = 4004;        // "Unexpected end of file found"
constexpr int KW_CAT_RECORD_ACCESS = 61994;     // file access error while reading a record
constexpr int KW_CAT_CANNOT_OPEN = 71994;       // the model file cannot be opened
constexpr int KW_CAT_DATA_TOO_BIG = 203;        // "Model data too big"
constexpr int KW_CAT_INDEX_TOO_BIG = 204;       // "Model index too big"
constexpr int KW_CAT_END_OF_MODELS = 217;       // end of the models before model n
constexpr int KW_CAT_NEGATIVE_MODEL = 220;      // a model number below 1
constexpr int KW_CAT_NO_FILE = 99999;           // no model file open
constexpr int KW_CAT_NO_MEMORY = 99997;         // no memory for a block

// ---- The model file ----
// 0 and the file open for binary reading; 1 when it cannot be opened; 2 for a null name.
int open_model_file(const char* name);
// 99999 when no file is open; else closes it, frees the blocks, 0.
int close_model_file();
// Reads length bytes at the offset: 0, -1 at end of file, -2 on an access error.
int read_model_bytes(int64_t offset, int64_t length, void* destination);
// Reads record k (from 1) into 80 bytes: 0, 4004 at end of file, 61994 on an access error.
int read_model_record(int64_t record, unsigned char* destination);
// Checks a section length record: status 0 with the record count, or 4001,
// 4002, 4003 with count 0.
int check_section_length(const unsigned char* record, int32_t* count);
// Loads n records after record position p into the block: 0, -1, -2 (read
// result), 99999 (no file), 99997 (no memory).
int load_model_block(int block, int64_t position, int64_t count);
// Size of the open file in bytes (0 when none is open).
int64_t get_model_file_size();
// Name of the file open in the block store ("" when none).
const char* get_open_model_file_name();
// Whether the mapped file was cut shorter (truncated) while it is open: a
// read of a page past its new end raised SIGBUS, which maps zero pages over
// the rest of the mapping (the read goes on over zeros and returns), or the
// file's size, checked when check_size is set and else every 64th call, is
// below its size at the open. The first call that finds it reports the damage
// (report_model_damage, one ERROR line naming the file); the readers ask once
// per entity and at the end of the read, and end the read as damaged. False
// without a mapping (a file read into memory keeps its bytes).
bool model_file_cut_short(bool check_size = false);
// Gives the mapped file's resident pages back to the system (the mapping and
// every view of it stay valid: a page read again is brought in again from
// the file). Nothing happens without a mapping. The readers call it as they
// go, so that the pages of the entities they have read do not stay resident.
void release_model_file_pages();

// ---- Element access ----
// Copies c elements of size s from element f: 0, 3 out of range, 4 no block.
int block_read(int block, int size, int64_t first, int64_t count, void* destination);
// One element (1 byte unsigned, 2 bytes sign-extended as stored, 4 bytes as
// stored); -1 when the block is absent or the index is out of range.
int32_t block_read_one(int block, int size, int64_t index);
// Writes c elements of size s at element f (growing the block by 800 bytes
// for a write that starts at or past its end): 0, 3 out of range, 4 no block.
int block_write(int block, int size, int64_t first, int64_t count, const void* source);
// block_read of bytes: 0, -2 out of range, -3 no block. The handle is ignored.
int model_block_read(int handle, int block, int64_t first_byte, int64_t count, void* destination);
// Data bytes at address a: -3 for a below 16, -2 when the read fails, else 0.
int read_data_bytes(int64_t address, int64_t length, void* destination);

// ---- Checked views (inline: the walks address millions of words) ----

// What the block store shows of one block. A block that does not exist, or
// holds no bytes, has size 0 and null bytes.
struct ModelBlockView {
    const unsigned char* bytes = nullptr;   // the block's first byte (in the mapping or a copy); null when empty
    int64_t size = 0;                       // bytes in the block; 0 when absent
    bool exists = false;                    // false: the block "does not exist"
};

namespace block_store_detail {
// The views of blocks 1 to 3 (index 0 unused), kept by the block store alone.
extern ModelBlockView views[4];
// Counts the changes of the open model (see model_generation).
extern uint64_t generation;
}  // namespace block_store_detail

// A number that changes whenever the open model may have changed: a block
// loaded, written, grown or freed, a file opened or closed, or a value of the
// model state or of the reader's phase that entity types and sizes depend on
// set. Memos of answers drawn from the model compare it.
inline uint64_t model_generation() { return block_store_detail::generation; }
inline void note_model_changed() { ++block_store_detail::generation; }

// The view of a block; an absent one for a block number other than 1 to 3.
inline const ModelBlockView& get_block_view(int block) {
    static const ModelBlockView none;
    return (block >= 1 && block <= 3) ? block_store_detail::views[block] : none;
}

// Size of a block in bytes (0 when absent); whether it exists.
inline int64_t get_block_size(int block) { return get_block_view(block).size; }
inline bool block_exists(int block) { return get_block_view(block).exists; }

// Checked view of bytes [offset, offset+length) of a block; null when the
// block is absent or the range is not inside it. Taken as unsigned numbers, a negative offset or length lies above any
// size, so two comparisons check the range. An absent block has size 0 and
// no bytes (as has an empty one), so the only range inside it, the empty
// one at 0, gives null as well.
inline const unsigned char* block_bytes_at(int block, int64_t offset, int64_t length) {
    const ModelBlockView& b = get_block_view(block);
    if (static_cast<uint64_t>(offset) > static_cast<uint64_t>(b.size) ||
        static_cast<uint64_t>(length) > static_cast<uint64_t>(b.size - offset)) {
        return nullptr;
    }
    return b.bytes + offset;
}
// Makes the block at least size bytes long (new bytes zero): 0, or 4 when the
// block is absent or cannot grow. Used by the in-memory entity creation.
int reserve_block_bytes(int block, int64_t size);

// Sets the MVS flag to the form the identification record showed (0 AIX, 1 MVS).
void set_mvs_flag(int detected);

#endif

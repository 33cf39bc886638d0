// The bytes of a CATIA V4 assembly file: its header, entity stream and
// directory, and the scan that turns the stream into occurrence records.
//
// Layout (byte offsets in the file; integers big-endian; L16 a 16-bit length):
//   OFFSET            CONTENT
//   32                32-bit N1, length of the file's code
//   36, 40            32-bit N2, N3
//   56                the code, N1 bytes ("CATMPMAss" follows it)
//   B = 56+N1+N2+N3   base of the entity area: area offset X is file offset B+X
//   B+24              32-bit E
//   B+61 .. B+E+16    the entity stream
//   B+E+16 .. end     the directory, 16-byte entries: key (4 bytes), 32-bit
//                     area offset X of the entity, 8 unused bytes
//
// Stream tokens: 25 0 0 L16 name (an entity, unless the byte before is 28);
// 28 24 0 0 (fixed item, 10 bytes); 28 25 0 0 L16 text; 28 26 0 0 L16 bytes;
// 23 0 0 L16 (list of L16 values of 9 bytes, unless the byte before is 28);
// 28 33 + 4 bytes (value); 28 34 k1 k2 k3 k4 (reference to the entity with
// that directory key); 27 (separator); 28 27 (opening); any other byte is
// passed over. An entity's attribute tokens follow the end of its name (N);
// the fields the reader takes lie at fixed distances from N.
//
// Every length, count and offset taken from the file is checked against the
// file's size before it is used; what does not fit is reported and its entry
// dropped.
#ifndef KW_CATIA4_READ_ASSEMBLY_STREAM_H
#define KW_CATIA4_READ_ASSEMBLY_STREAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// An assembly file in memory with its directory.
struct CatasmFile {
    std::string path;                               // the file's path, for messages
    std::vector<unsigned char> bytes;               // the whole file
    size_t base = 0;                                // B
    std::string code;                               // the file's code (N1 bytes)
    size_t stream_begin = 0;                        // B + 61
    size_t stream_end = 0;                          // B + E + 16, at most the file size
    std::unordered_map<uint32_t, uint32_t> keys;    // directory: key bytes (big-endian) -> area offset; first entry wins
    int32_t entries = 0;                            // directory entries read
};

// One occurrence of a product: where its file is and how it is placed.
struct CatasmOccurrence {
    std::string file_name;       // assembly or model file as the stream names it
    std::string code;            // code of the assembly file; empty for a model file
    bool has_code = false;       // the product is an assembly file
    std::string product_name;    // product name
    std::string instance_name;   // instance name
    double rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};   // matrix rows 1 to 3 and the translation
    bool single_part = false;    // made from the file's shape_representation: no placement of its own
};

// Reads the whole file when it passes the input-kind test. 0; 2 not
// openable, 3 no memory, 4 ended early, 5 other read error (each logged).
int load_file_bytes(const char* path, bool top_file, std::vector<unsigned char>* bytes);

// Takes the header and the directory of the loaded file. 0; -1 when the
// header or the entity area does not fit in the file or there is no entry
// (logged).
int read_catasm_header(CatasmFile* file, int debug_level);

// Scans the stream for occurrences (and, without any, for a single-part
// file's shape_representation). 0 when the records were made (possibly none
// from a stream without occurrences); -10 when a DS_ExternalLocation was
// missing; another negative value when nothing could be read.
int scan_catasm_entities(const CatasmFile& file, std::vector<CatasmOccurrence>* records, int debug_level);

// File offset of the n-th reference (from 1) of the entity at file offset
// entity, 0 when not found (no such reference, no entity there).
size_t find_catasm_reference(const CatasmFile& file, int n, size_t entity);

// Entity readers at an entity's file offset: 0 or a negative status (logged).
int read_catasm_transformation(const CatasmFile& file, size_t entity, double rows[12]);
int read_catasm_product_reference(const CatasmFile& file, size_t entity, CatasmOccurrence* record);
int read_catasm_product_name(const CatasmFile& file, size_t entity, size_t name_offset, std::string* name);
// form 1: the file name only; form 2: the file name and the code.
int read_ds_external_location(const CatasmFile& file, size_t entity, int form, CatasmOccurrence* record);

#endif

// Test-only writer of CATIA V4 session files.
//
// A session file holds the session's own small model, whose directory lists
// the model files the session uses, each with its placements. The writer lays
// the file out on its own, from the file layout (80-byte records, section
// length records, the session header, Index and Data records), and shares no
// code with the reader, so that a misreading shows up as a failing test. It
// uses the model writer's big-endian and number encoders.
//
// File written (byte offsets; H = 0):
//   0        title record
//   80       identification: six blanks, "SPOOL " at byte 136
//   160      blanks
//   240      length record of the first section (80 bytes), at 320 "MODSES"
//   400      length record of the header section, its 21 records from 480
//            (the session header is the 27 records from H)
//   2160     length record of the Data section, its records from D = 2240
//   X - 80   length record of the Index section, its records from X
//   then     two records whose first word is -1 (end of model, end of file)
//
// Session header words (counted from H in 80-byte records numbered from 1):
// record 15, byte 8: the master work space record (Index record number);
// record 15, byte 56: the same again (the check copy). All others are 0.
//
// Index records (48 bytes each, consecutive from record 1 at X):
//   byte 1 and 2   step to the next record: |b1 - b2| * 256 + b2 units of 8 bytes
//   bytes 30-31    ring link (the id of the next placement of the ring)
//   byte 33        pointer count 2 (the record is (2 + 1) / 2 * 8 + 40 bytes)
//   byte 34        with byte 33 the extra pointer count, 2
//   bytes 36-39    the record's id
//   bytes 42-43    first pointer (the id of the next directory entry)
// The master work space is Index record 1 with its record number as id; the
// others get ids above every record number. Directory records follow in
// order, each with its placements after it.
//
// Data records (from record 1 at D, in order): bytes 0-3 the Index record
// number, 4-7 the length in 8-byte units, 10-11 the sub-record count, then
// sub-records {bytes 2-3 type, 4-7 length in units with the 8-byte header,
// then the data}. Sub-record 1 holds the name text (entry or instance name),
// zero-terminated. A directory record's sub-record 16381 holds "TYPEC1" at
// data byte 0 and "FILE" at data byte 8 with the FILE layout after it (h = 4):
//   14: L16 h; 22 + h: L16 n; 24 + h: model name; 30 + h + n: L16 m;
//   32 + h + n: directory
// or, for a nickname entry, "NICK" at data byte 0 (6: L16 k; 8: the model
// name) and later "TYPEC1" with "SPOL" 8 bytes after it. A placement's
// sub-record 8385 holds 40 zero bytes and then the 12 doubles (rows 1 to 3,
// then the translation) in the session's number form.
#ifndef KW_TESTS_SUPPORT_CATIA_SESSION_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_SESSION_WRITER_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/catia_model_writer.h"

// One placement of a model in the session.
struct CatiaSessionPlacement {
    std::string instance_name = "INST";
    bool has_matrix = true;   // false: no sub-record 8385 (an identity placement)
    std::array<double, 12> values{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};   // rows 1 to 3, translation
};

// One directory entry: a model file and its placements.
struct CatiaSessionEntry {
    std::string entry_name = "ENTRY";   // text of the directory record's first sub-record
    std::string model_name;             // model file name without ".model"
    std::string directory;              // directory of the model file ("FILE" entries)
    bool nickname = false;              // a "NICK" entry (no directory) instead of "FILE"
    std::vector<CatiaSessionPlacement> placements;
};

struct CatiaSession {
    std::string title = "WRITER TEST SESSION";
    CatiaForm form = CatiaForm::aix;   // number form of the placements
    std::vector<CatiaSessionEntry> entries;
};

// Where the writer put things (file offsets in bytes).
struct CatiaSessionLayout {
    int64_t data_start = 0;                  // D, first Data record
    int64_t index_start = 0;                 // X, first Index record
    int64_t data_length_record = 0;          // D - 80
    int64_t index_length_record = 0;         // X - 80
    int64_t master_index_offset = 0;         // Index record of the master work space
    std::vector<int64_t> entry_index_offsets;       // per entry: its Index record
    std::vector<int64_t> entry_data_offsets;        // per entry: its Data record
    std::vector<int64_t> entry_directory_offsets;   // per entry: first byte of its sub-record 16381 data
    // Per entry, per placement: its Index record and the first double of its
    // placement (0 when it has none).
    std::vector<std::vector<int64_t>> placement_index_offsets;
    std::vector<std::vector<int64_t>> placement_value_offsets;
    int64_t end_offset = 0;                  // the first of the two end records
};

std::vector<unsigned char> write_catia_session(const CatiaSession& session, CatiaSessionLayout* layout = nullptr);

// Stores a 16-bit or 32-bit big-endian value at offset of bytes.
void session_put16(std::vector<unsigned char>& bytes, int64_t offset, int value);
void session_put32(std::vector<unsigned char>& bytes, int64_t offset, int64_t value);

#endif

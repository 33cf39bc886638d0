// CATIA V4 assembly files: a product structure stored as a binary entity
// stream, read with every file it references into one gco_block.
//
// Each model file met is read once through the ordinary model reader
// (read_leaf_model); each referenced product becomes a detail (type 35, TAG
// the product name) and each occurrence a ditto (type 36, TAG the instance
// name) of that detail with its placement. With keep structure off (offditto)
// the details are exploded once everything is read. Assembly files that name
// themselves, directly or through other assembly files, are reported and not
// read again.
//
// The file layout and the entity stream scan are in assembly_stream.h.
#ifndef KW_CATIA4_READ_ASSEMBLY_READER_H
#define KW_CATIA4_READ_ASSEMBLY_READER_H

#include <cstdint>
#include <vector>

#include "gco/gco_block.h"

// Result of read_leaf_model after a fault inside the model read.
constexpr int KW_LEAF_FAULT = -9;

// Reads the model file at path into block. 0 on success; KW_LEAF_FAULT when
// a fault (signal) interrupted the read, which then costs only this model;
// otherwise the status of the open or of the read. On success with entities
// read, *member_count is reset to 0 and, when code is given (not null) and
// keep structure is on, every new standalone entity (usage 'n') is appended
// to members, *member_count follows members->size(), and the entity's usage
// becomes 'g'; the new details get the file's modification time (MTIME).
// With struct_read on the model is opened but nothing is copied; with
// add_refassyname on the model is opened but not read.
int read_leaf_model(const char* code, const char* path, int32_t* member_count, std::vector<int32_t>* members,
                    gco_block* block);

// The first detail (type 35) of the block whose TAG text equals name, or -1.
int find_detail_by_name(const gco_block* block, const char* name);

// Number of model files that read_leaf_model has opened in this process, for
// the check that an assembly opens each model once.
int64_t leaf_model_open_count();

// Reads one assembly file (the whole read is get_catasm_gco, catia_input.h).
// code is null for the top file, else the code the occurrence named, which
// the file must carry; parent_name is the product name that reached the
// file. The slot of the detail made for this file (reached with a code,
// structure kept), 0, or -1 file unreadable or nothing found, -2 no
// DS_ExternalLocation, -3 code mismatch, -4 the file is already being read
// (a cycle of files) or lies too deep. Only inside get_catasm_gco.
int read_catasm_file(const char* code, const char* path, const char* parent_name, bool top_file, gco_block* block);

#endif

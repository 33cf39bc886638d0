// Reading a CATIA V4 input into a gco_block: the entry points the translate
// step calls for an assembly file, a session file and the model file that the
// per-run driver has opened.
//
// Each fills the empty block it is given (the reader allocates the slot
// array). 0 means the read succeeded; any other value is a failure, and the
// reader has set read_status. get_cat_gco is defined by the model reading
// driver (catia4/read/model_reader.cpp), get_catasm_gco by the assembly
// reader (catia4/read/assembly_reader.cpp), get_catses_gco over the session
// reader (catia4/read/session_reader.h).
#ifndef KW_CATIA4_MODEL_CATIA_INPUT_H
#define KW_CATIA4_MODEL_CATIA_INPUT_H

struct gco_block;

// Reads the assembly file at path, with every file it references, into the
// empty block: 0 (failures of referenced files are reported and the block
// keeps what was read), or -1 when the file itself cannot be read.
int get_catasm_gco(const char* path, gco_block* block);

// Reads the session file at path into block.
int get_catses_gco(const char* path, gco_block* block);

// Reads the model opened by open_cat_model into block.
int get_cat_gco(gco_block* block);

#endif

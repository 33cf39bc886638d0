// Test-only writer of CATIA V4 assembly files.
//
// Written from the assembly file layout alone, sharing no code with the
// reader (catia4/read/assembly_stream.*), so that a misreading of the layout
// shows up as a failing test. Layout (byte offsets; integers big-endian):
//   32: N1, the code length; 36: N2; 40: N3; 56: the code, then
//   "CATMPMAss" (in the N2 bytes); B = 56 + N1 + N2 + N3; B + 24: E;
//   B + 61 to B + E + 16: the entity stream; then 16-byte directory entries
//   (key, 32-bit area offset X of the entity at file offset B + X, 8 unused).
// Each occurrence is written as the chain of entities that the reader
// follows: context_dependent_shape_representation -> (1)
// representation_relationship_with_transformation -> (3) transformation, and
// -> (2) next_assembly_usage_occurrence -> (2)
// product_definition_with_associated_documents -> (1)
// product_definition_formation_with_specified_source -> (1) product, and ->
// (2) DS_ExternalLocation (file name after 33 bytes, then ';', the code, ':').
// A single-part file holds a product and a shape_representation whose
// reference 1 is a DS_ExternalLocation naming the model file.
#ifndef KW_TESTS_SUPPORT_CATIA_ASSEMBLY_WRITER_H
#define KW_TESTS_SUPPORT_CATIA_ASSEMBLY_WRITER_H

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// One occurrence: a product placed by four rows (matrix rows 1 to 3, then
// the translation).
struct CatiaAssemblyOccurrence {
    std::string instance_name = "INSTANCE";
    std::string product_name = "PRODUCT";
    std::string file_name;   // model or assembly file as stored
    std::string code;        // code of an assembly file; empty for a model file
    std::array<double, 12> rows{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    int value_count = 12;    // values stored in the transformation list
};

struct CatiaAssemblyFile {
    std::string code = "ASSEMBLY";                    // the file's code (at most 100 bytes)
    std::vector<CatiaAssemblyOccurrence> occurrences;
    // Single part (no occurrences): the product name and the model file.
    std::string part_product;
    std::string part_model;
    bool shape_part_end = true;   // a shape_part entity ends the stream
};

// Where the writer put things (file offsets).
struct CatiaAssemblyLayout {
    size_t base = 0;               // B
    size_t e_offset = 0;           // B + 24
    size_t directory = 0;          // first directory entry
    std::vector<size_t> values;            // per occurrence: the transformation's L16 value count
    std::vector<size_t> instance_length;   // per occurrence: the instance name's L16
    std::vector<size_t> location_length;   // per occurrence: the DS_ExternalLocation text's L16
};

std::vector<unsigned char> write_catia_assembly(const CatiaAssemblyFile& file, CatiaAssemblyLayout* layout = nullptr);

#endif

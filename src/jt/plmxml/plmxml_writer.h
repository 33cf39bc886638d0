// PLM XML writer: the assembly of a translated model as a PLM XML file beside
// the JT file, and the small detail and ditto services that the product
// structure writer shares with it.
//
// The document holds a product definition whose instance graph has one
// product revision view per detail, one product instance per ditto with its
// placement, representations that point at the geometry files of the leaves
// and the attributes of the design and of each detail as user data.
#ifndef KW_JT_PLMXML_PLMXML_WRITER_H
#define KW_JT_PLMXML_PLMXML_WRITER_H

#include <string>

struct gco_block;
namespace plmxml60 {
class UserData;
}

// Builds the PLM XML document of block and saves it to path; author is the
// text of option plmxml_author, or null for the default author. The file is
// written beside its final name and renamed only when whole. Returns 0 when
// the file was written, -1 when it was not (the reason is an error line and
// the write status is raised); the output footer says whether the file was
// created.
int write_plmxml_file(gco_block* block, const char* path, const char* author);

// Node class of a detail: -1 not a detail, 0 leaf, 1 sub-assembly (only
// dittos among its members), 2 sub-assembly with geometry.
int classify_detail(gco_block* block, int gco_id);

// 1 when the block has loose top-level geometry (an entity with usage 'n'
// that is no ditto, no detail and not the design), else 0.
int root_has_geometry(gco_block* block);

// The standalone dittos in slot order, then -1 when there is loose top-level
// geometry. 0 with a new array in *ids (the caller frees it with free()), or
// -1 with no array and a count of 0 when the list is empty.
int list_top_level_dittos(gco_block* block, int* count, int** ids);

// The members of detail detail_id that are dittos, in member order. 0 with a
// new array in *ids (free()), or -1 with no array when there is none.
int list_ditto_members(gco_block* block, int detail_id, int* count, int** ids);

// Extension of the PLM XML file beside a JT output whose own extension
// (with its dot) was cut off: ".xml" in any case is kept, anything else gives
// ".plmxml".
const char* plmxml_output_extension(const char* extension);

// True when location, a file name relative to the PLM XML file's directory,
// stays inside that directory: not empty, not absolute (no leading '/' or
// '\\', no drive letter) and without a ".." component.
bool plmxml_location_stays_inside(const std::string& location);

// ---- Pieces of the writer, open to the tests ----

// Detail id of a ditto, -1 for any other entity.
int get_ditto_detail(gco_block* block, int id);

// Placement of a ditto as a 4 x 4 matrix, row by row: the ditto's rotation
// (transposed, so that points are placed as M.p), the translation in metres
// in column 3, and in row 3, column 3 the ditto's scale when it differs from 1
// by more than 0.001 (else 1). Any other id gives the identity.
void get_ditto_plmxml_matrix(gco_block* block, int ditto_id, double matrix[16]);

// Format of a representation from its file name: "XT" for .xmt_txt and .X_T,
// "JT" for .jt, "unknown" without an extension, any other extension as it is.
std::string representation_format_from_name(const char* name);

// True when the text holds a character outside the one- and three-byte UTF-8
// ranges (or a byte that starts no character).
bool needs_plmxml_encoding(const char* text);

// New user data (the caller owns it) with one user value per attribute row of
// entity id, mapped through the PLM XML property mapping file; values of
// several lines give one value per line.
plmxml60::UserData* make_attribute_user_data(gco_block* block, int id);

#endif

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

struct gco_block;

// Builds the PLM XML document of block and saves it to path; author is the
// text of option plmxml_author, or null for the default author. The file is
// written beside its final name and renamed only when whole. Returns 0 in
// every case; the output footer says whether the file was created.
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

#endif

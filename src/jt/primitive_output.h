// Primitive solids (psol) on their way to the JT file: the primitive turned
// into a B-rep entity block, the block's solid checked and given the
// primitive's attributes, and, under the option tess_output, that solid
// facetted into one polygon set of the part as any B-rep solid is.
#ifndef KW_JT_PRIMITIVE_OUTPUT_H
#define KW_JT_PRIMITIVE_OUTPUT_H

#include <cstdint>

class JtkPart;
struct gco_block;
struct gco_data;

// The B-rep entity block of one primitive; it owns its slots and releases
// them when it goes.
class PrimitiveBrep {
public:
    PrimitiveBrep() = default;
    PrimitiveBrep(const PrimitiveBrep&) = delete;
    PrimitiveBrep& operator=(const PrimitiveBrep&) = delete;
    ~PrimitiveBrep();

    gco_data* slots = nullptr;   // slot 0 a solid (a sweep's block: one per contour solution)
    int32_t count = 0;           // slots of the block
};

// Turns primitive id of the block into out (primitive_to_brep), checks each
// of its solids (validate_brep_linkage) and gives each a copy of the
// primitive's attributes. 0 when out holds the checked block. Otherwise out is
// empty and *status (when not null) is the converter's result for a primitive
// it could not convert ("PRIM SOLID : gco sub type [%d] not supported\n" at
// debug level), 0 for a block that failed the check.
int checked_primitive_brep(gco_block* block, int id, PrimitiveBrep* out, int* status);

// The primitive as facets: each solid of its checked block, relabelled as
// the export driver relabels B-rep solids under tess_output, facetted into a
// polygon set added to part (put_fsol_jt), whatever the B-rep mode. 0 when a
// set was added; -1 when the primitive could not be converted or checked, or
// no facets were made (nothing is added then).
int put_psol_jt_facets(gco_block* block, int id, JtkPart* part);

#endif

// The psol record of the GCO interchange file: version 8, the sub-type, then
// the body of the sub-type's primitive record. Every body but the plane's and
// the two body references begins with the record's feature header; the values
// follow the record's fields in order.
//
// Each writer returns 0 or the first failure (-1 for a failed write, or for a
// missing record, header, contour, loop, element list, fillet block, radius
// entry or thickness record) and writes nothing after it. A count is written
// as it stands and a count of 0 or less is followed by no values; a positive
// count whose array is absent fails with -1 before the count is written, so
// the writers never read an array the record does not have.
#include <cstdint>

#include "gco/objects/contours.h"
#include "gco/objects/feature_primitives.h"
#include "gco/objects/fillet_point.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/surfaces.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"

namespace {

constexpr int32_t kPsolVersion = 8;

// Writes values one after another until the first failure, which it keeps;
// later calls then write nothing.
class ValueChain {
public:
    explicit ValueChain(GcoWriteStream& stream, int32_t status = 0) : stream_(stream), status_(status) {}

    int32_t status() const { return status_; }

    ValueChain& integer(int32_t value) {
        if (status_ == 0) status_ = gco_put_int(stream_, value);
        return *this;
    }
    ValueChain& real(double value) {
        if (status_ == 0) status_ = gco_put_double(stream_, value);
        return *this;
    }
    ValueChain& text(const char* value) {
        if (status_ == 0) status_ = gco_put_str(stream_, value);
        return *this;
    }
    // A parameter pair: the value, then the text that defines it.
    ValueChain& pair(const prim_value& value) { return real(value.value).text(value.expr); }
    ValueChain& int_pair(const prim_int_value& value) { return integer(value.value).text(value.expr); }
    ValueChain& reals(const double* values, int count) {
        for (int i = 0; i < count && status_ == 0; ++i) real(values[i]);
        return *this;
    }
    // A count and that many integers; a positive count needs its array.
    ValueChain& counted_integers(int32_t count, const int32_t* values) {
        if (status_ == 0 && count > 0 && values == nullptr) status_ = -1;
        integer(count);
        for (int32_t i = 0; i < count && status_ == 0; ++i) integer(values[i]);
        return *this;
    }
    // A sub-record written by its own writer, which runs only while the chain
    // is good and whose result becomes the chain's status.
    template <typename Writer>
    ValueChain& sub(Writer&& writer) {
        if (status_ == 0) status_ = writer();
        return *this;
    }

private:
    GcoWriteStream& stream_;
    int32_t status_;
};

// ------------------------------------------------------------- sub-records

int32_t gco_put_feature_header(GcoWriteStream& s, const feature_info* info) {
    if (info == nullptr) return -1;
    if (info->n_ids_b > 0 && (info->ids_b == nullptr || info->values_b == nullptr)) return -1;
    ValueChain out(s);
    out.integer(info->info_word).counted_integers(info->n_ids_a, info->ids_a);
    out.integer(info->n_ids_b);
    for (int32_t i = 0; i < info->n_ids_b && out.status() == 0; ++i) out.integer(info->ids_b[i]);
    for (int32_t i = 0; i < info->n_ids_b && out.status() == 0; ++i) out.integer(info->values_b[i]);
    out.reals(info->vector_a, 3).reals(info->vector_b, 3).reals(info->vector_c, 3);
    out.counted_integers(info->n_ids_c, info->ids_c).counted_integers(info->n_ids_d, info->ids_d);
    return out.status();
}

// One loop's curves: the count k, k curve ids, k values, k expression texts.
int32_t gco_put_contour_items(GcoWriteStream& s, const cont_dom* items) {
    if (items == nullptr) return -1;
    const int32_t k = items->curve_count;
    if (k > 0 && (items->curves == nullptr || items->curve_values == nullptr || items->curve_exprs == nullptr))
        return -1;
    ValueChain out(s);
    out.integer(k);
    for (int32_t i = 0; i < k && out.status() == 0; ++i) out.integer(items->curves[i]);
    for (int32_t i = 0; i < k && out.status() == 0; ++i) out.real(items->curve_values[i]);
    for (int32_t i = 0; i < k && out.status() == 0; ++i) out.text(items->curve_exprs[i]);
    return out.status();
}

// One solution of a contour: the count m, m element lists, the flag.
int32_t gco_put_contour_loop(GcoWriteStream& s, const cont_sol* loop) {
    if (loop == nullptr) return -1;
    if (loop->ndoms > 0 && loop->doms == nullptr) return -1;
    ValueChain out(s);
    out.integer(loop->ndoms);
    for (int32_t i = 0; i < loop->ndoms && out.status() == 0; ++i)
        out.sub([&] { return gco_put_contour_items(s, loop->doms[i]); });
    out.integer(loop->flag);
    return out.status();
}

// A contour: the count n, n loops, the nine doubles of its frame.
int32_t gco_put_contour(GcoWriteStream& s, const cont_def* contour) {
    if (contour == nullptr) return -1;
    if (contour->nsols > 0 && contour->sols == nullptr) return -1;
    ValueChain out(s);
    out.integer(contour->nsols);
    for (int32_t i = 0; i < contour->nsols && out.status() == 0; ++i)
        out.sub([&] { return gco_put_contour_loop(s, contour->sols[i]); });
    out.reals(contour->frame, 9);
    return out.status();
}

// A radius entry of a fillet block: radius, its text, position, tangency
// kind and tangency value.
int32_t gco_put_fillet_radius(GcoWriteStream& s, const fillet_point* point) {
    if (point == nullptr) return -1;
    ValueChain out(s);
    out.real(point->radius).text(point->radius_expression).real(point->lambda);
    out.integer(point->tangency_type).real(point->tangency_value);
    return out.status();
}

// A fillet block (one edge of a variable fillet): three integers, two pairs,
// the count r and r radius entries; a failed entry ends the block.
int32_t gco_put_fillet_block(GcoWriteStream& s, const fillet_edge* edge) {
    if (edge == nullptr) return -1;
    if (edge->point_count > 0 && edge->fpoints == nullptr) return -1;
    ValueChain out(s);
    out.integer(edge->ints[0]).integer(edge->ints[1]).integer(edge->ints[2]);
    out.pair(edge->value1).pair(edge->value2).integer(edge->point_count);
    for (int32_t i = 0; i < edge->point_count && out.status() == 0; ++i)
        out.sub([&] { return gco_put_fillet_radius(s, edge->fpoints[i]); });
    return out.status();
}

// ------------------------------------------------------------- bodies

// Thickness (31), also each thickness of a shell: the header, then as many
// doubles and as many texts as the header's count b.
int32_t gco_put_pthck(GcoWriteStream& s, const pthck* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    if (out.status() != 0) return out.status();
    const int32_t n = p->finfo->n_ids_b;
    if (n > 0 && (p->thicknesses == nullptr || p->thickness_exprs == nullptr)) return -1;
    for (int32_t i = 0; i < n && out.status() == 0; ++i) out.real(p->thicknesses[i]);
    for (int32_t i = 0; i < n && out.status() == 0; ++i) out.text(p->thickness_exprs[i]);
    return out.status();
}

// Sphere, cylinder, cone, torus.
int32_t gco_put_prot(GcoWriteStream& s, const prot* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.reals(p->point1, 3).reals(p->point2, 3).pair(p->value1).pair(p->value2).pair(p->value3);
    return out.status();
}

// Box.
int32_t gco_put_ppipd(GcoWriteStream& s, const ppipd* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.reals(p->origin, 3).reals(p->edge1, 3).reals(p->edge2, 3).reals(p->edge3, 3).reals(p->lengths, 3);
    out.text(p->length_exprs[0]).text(p->length_exprs[1]).text(p->length_exprs[2]).pair(p->value);
    return out.status();
}

// Rotational sweep.
int32_t gco_put_prswp(GcoWriteStream& s, const prswp* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.sub([&] { return gco_put_contour(s, p->contour); });
    out.reals(p->axis_point, 3).reals(p->axis_dir, 3);
    out.pair(p->angle1).pair(p->angle2).pair(p->value3).pair(p->value4);
    return out.status();
}

// Pipe.
int32_t gco_put_ppipe(GcoWriteStream& s, const ppipe* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.counted_integers(p->curve_count, p->curves).pair(p->radius).pair(p->inner_radius).real(p->value3);
    return out.status();
}

// Linear sweep.
int32_t gco_put_plswp(GcoWriteStream& s, const plswp* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.sub([&] { return gco_put_contour(s, p->contour); });
    out.reals(p->direction, 3).integer(p->mode).pair(p->length1).pair(p->length2);
    out.reals(p->plane1, 9).reals(p->plane2, 9).pair(p->value3).pair(p->value4).pair(p->value5);
    out.integer(p->flag);
    return out.status();
}

// Pyramid.
int32_t gco_put_pprmd(GcoWriteStream& s, const pprmd* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.counted_integers(p->curve_count, p->curves).reals(p->frame, 9).reals(p->apex, 3);
    return out.status();
}

// Plane (10): no header, the plane's thirteen doubles.
int32_t gco_put_plane_primitive(GcoWriteStream& s, const gco_plane* p) {
    if (p == nullptr) return -1;
    ValueChain out(s);
    out.real(p->a).real(p->b).real(p->c).real(p->d).reals(p->org, 3).reals(p->uvec, 3).reals(p->vvec, 3);
    return out.status();
}

// Close surface and user feature: the header only.
int32_t gco_put_pclos(GcoWriteStream& s, const pclos* p) {
    if (p == nullptr) return -1;
    return gco_put_feature_header(s, p->finfo);
}
int32_t gco_put_pclos(GcoWriteStream& s, const puser* p) {
    if (p == nullptr) return -1;
    return gco_put_feature_header(s, p->finfo);
}

// Offset: the second offset goes as its value alone.
int32_t gco_put_pofst(GcoWriteStream& s, const pofst* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->entity).pair(p->offset1).real(p->offset2.value);
    return out.status();
}

// Projection.
int32_t gco_put_pproj(GcoWriteStream& s, const pproj* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->entity).reals(p->direction, 3).reals(p->plane, 9);
    return out.status();
}

// Hole and slot: the last of the second parameters goes as its value alone.
int32_t gco_put_phole(GcoWriteStream& s, const phole* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->option).pair(p->values[0]).pair(p->values[1]).pair(p->values[2]);
    out.integer(p->option2).pair(p->values2[0]).pair(p->values2[1]).pair(p->values2[2]).real(p->values2[3].value);
    return out.status();
}

// Groove and chamfer: the last parameter goes as its value alone.
int32_t gco_put_pgrve(GcoWriteStream& s, const pgrve* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->option).pair(p->values[0]).pair(p->values[1]).real(p->values[2].value);
    return out.status();
}

// Pocket: six pairs and the last parameter's value.
int32_t gco_put_ppock(GcoWriteStream& s, const ppock* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->option);
    for (int i = 0; i < 6; ++i) out.pair(p->values[i]);
    out.real(p->values[6].value);
    return out.status();
}

// Boss: two pairs and the last parameter's value.
int32_t gco_put_pboss(GcoWriteStream& s, const pboss* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.pair(p->values[0]).pair(p->values[1]).real(p->values[2].value);
    return out.status();
}

// Pad: four pairs and the last parameter's value.
int32_t gco_put_ppad(GcoWriteStream& s, const ppad* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->option);
    for (int i = 0; i < 4; ++i) out.pair(p->values[i]);
    out.real(p->values[4].value);
    return out.status();
}

// Fillet and draft: the parameter's value.
int32_t gco_put_pfill(GcoWriteStream& s, const pfill* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.real(p->fillet_radius.value);
    return out.status();
}
int32_t gco_put_pfill(GcoWriteStream& s, const pdrft* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.real(p->value.value);
    return out.status();
}

// Shell: two pairs, the count of thickness records and each record's body.
int32_t gco_put_pshll(GcoWriteStream& s, const pshll* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.pair(p->offset1).pair(p->offset2);
    if (out.status() == 0 && p->nthick > 0 && p->thick == nullptr) return -1;
    out.integer(p->nthick);
    for (int32_t i = 0; i < p->nthick && out.status() == 0; ++i)
        out.sub([&] { return gco_put_pthck(s, p->thick[i]); });
    return out.status();
}

// Sweep along a guide.
int32_t gco_put_pswgd(GcoWriteStream& s, const pswgd* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.sub([&] { return gco_put_contour(s, p->contour); });
    out.pair(p->values[0]).pair(p->values[1]).pair(p->values[2]);
    out.counted_integers(p->curve_count, p->curves).integer(p->guide1).integer(p->guide2);
    return out.status();
}

// Instance: three integer pairs, three pairs and the last parameter's value.
int32_t gco_put_pinst(GcoWriteStream& s, const pinst* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->option).int_pair(p->ivalues[0]).int_pair(p->ivalues[1]).int_pair(p->ivalues[2]);
    out.pair(p->values[0]).pair(p->values[1]).pair(p->values[2]).real(p->values[3].value);
    return out.status();
}

// Transformation.
int32_t gco_put_ptransf(GcoWriteStream& s, const ptransf* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    out.integer(p->option).int_pair(p->ivalue).pair(p->value).reals(p->matrix, 12);
    return out.status();
}

// Variable fillet: five integers, a double, the count of fillet blocks and
// each block.
int32_t gco_put_pvfll(GcoWriteStream& s, const pvfll* p) {
    if (p == nullptr) return -1;
    ValueChain out(s, gco_put_feature_header(s, p->finfo));
    for (int i = 0; i < 5; ++i) out.integer(p->ints[i]);
    out.real(p->value);
    if (out.status() == 0 && p->nfedges > 0 && p->fedges == nullptr) return -1;
    out.integer(p->nfedges);
    for (int32_t i = 0; i < p->nfedges && out.status() == 0; ++i)
        out.sub([&] { return gco_put_fillet_block(s, p->fedges[i]); });
    return out.status();
}

// The body of the sub-type; 0 with nothing written for a sub-type outside
// 1 to 31.
int32_t gco_put_psol_body(GcoWriteStream& s, const psol& solid) {
    const void* record = solid.prim.record;
    switch (solid.subtype) {
        case PSOL_SPHERE:
        case PSOL_CYLINDER:
        case PSOL_CONE:
        case PSOL_TORUS: return gco_put_prot(s, static_cast<const prot*>(record));
        case PSOL_BOX: return gco_put_ppipd(s, static_cast<const ppipd*>(record));
        case PSOL_ROTATIONAL_SWEEP: return gco_put_prswp(s, static_cast<const prswp*>(record));
        case PSOL_PIPE: return gco_put_ppipe(s, static_cast<const ppipe*>(record));
        case PSOL_LINEAR_SWEEP: return gco_put_plswp(s, static_cast<const plswp*>(record));
        case PSOL_PYRAMID: return gco_put_pprmd(s, static_cast<const pprmd*>(record));
        case PSOL_PLANE: return gco_put_plane_primitive(s, static_cast<const gco_plane*>(record));
        case PSOL_CLOSED_SURFACE: return gco_put_pclos(s, static_cast<const pclos*>(record));
        case PSOL_USER_FEATURE: return gco_put_pclos(s, static_cast<const puser*>(record));
        case PSOL_OFFSET: return gco_put_pofst(s, static_cast<const pofst*>(record));
        case PSOL_PROJECTION: return gco_put_pproj(s, static_cast<const pproj*>(record));
        case PSOL_BREP:
        case PSOL_FSOL: return gco_put_int(s, solid.prim.id);
        case PSOL_HOLE:
        case PSOL_SLOT: return gco_put_phole(s, static_cast<const phole*>(record));
        case PSOL_GROOVE:
        case PSOL_CHAMFER: return gco_put_pgrve(s, static_cast<const pgrve*>(record));
        case PSOL_POCKET: return gco_put_ppock(s, static_cast<const ppock*>(record));
        case PSOL_BOSS: return gco_put_pboss(s, static_cast<const pboss*>(record));
        case PSOL_PAD: return gco_put_ppad(s, static_cast<const ppad*>(record));
        case PSOL_FILLET: return gco_put_pfill(s, static_cast<const pfill*>(record));
        case PSOL_DRAFT: return gco_put_pfill(s, static_cast<const pdrft*>(record));
        case PSOL_SHELL: return gco_put_pshll(s, static_cast<const pshll*>(record));
        case PSOL_GUIDED_SWEEP: return gco_put_pswgd(s, static_cast<const pswgd*>(record));
        case PSOL_INSTANCE: return gco_put_pinst(s, static_cast<const pinst*>(record));
        case PSOL_TRANSFORMATION: return gco_put_ptransf(s, static_cast<const ptransf*>(record));
        case PSOL_VARIABLE_FILLET: return gco_put_pvfll(s, static_cast<const pvfll*>(record));
        case PSOL_THICKNESS: return gco_put_pthck(s, static_cast<const pthck*>(record));
        default: return 0;
    }
}

}  // namespace

void gco_put_psol(GcoWriteStream& s, const psol* solid, int32_t* status) {
    // A slot without a psol has no record.
    if (*status != 0 || solid == nullptr) return;
    ValueChain out(s);
    out.integer(kPsolVersion).integer(solid->subtype);
    out.sub([&] { return gco_put_psol_body(s, *solid); });
    *status = out.status();
}

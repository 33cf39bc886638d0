// Chamfer features (see chamfer_reader.h).
#include "catia4/csg/chamfer_reader.h"

#include <string>
#include <utility>

#include "base/message_log.h"
#include "catia4/csg/feature_frame.h"
#include "catia4/csg/feature_helpers.h"
#include "catia4/csg/feature_picks.h"
#include "catia4/model/read_id_map.h"
#include "gco/objects/feature_primitives.h"

namespace {

// Record layout: BE32 group count at 20, the groups from 24. A group is a
// header of four BE16 (the second the item count) followed by its items of
// 40 bytes: constraint type BE16 at +16, first value at +24, second at +32.
constexpr int64_t kChamferGroupCountAt = 20;
constexpr int64_t kChamferFirstGroupAt = 24;
// A record with one group of two items therefore needs 24 + 8 + 2 * 40 = 112 bytes.
constexpr int64_t kChamferGroupHeader = 8;
constexpr int64_t kChamferItem = 40;
// For this type both values of an item are lengths; for every other type the second value is taken
// as an angle.
constexpr int32_t kChamferDistanceType = 22;

constexpr int32_t kChamferSingleOffset = 1;
constexpr int32_t kChamferDoubleOffset = 2;
constexpr int32_t kChamferOffsetAngle = 3;

}  // namespace

// Collects into local vectors and moves them out only after the last group has passed its bounds
// checks, which is what keeps the outputs untouched on failure. The first parameter is ignored.
void read_chamfer_record(int32_t, int32_t primitive, int32_t* nconstraints, std::vector<int32_t>* types,
                         std::vector<double>* first_values, std::vector<double>* second_values, int32_t* status) {
    std::vector<unsigned char> data;
    if (!read_feature_record(primitive, data, status)) return;
    const FeatureRecord r{data};
    std::vector<int32_t> t;
    std::vector<double> first, second;
    int32_t groups = 0;
    // Carries the verdict through both loops: the first failed check stops them. A count of zero
    // groups is still whole, giving status 0 and no constraints, so the caller has to test for
    // that itself.
    bool whole = r.be32(kChamferGroupCountAt, &groups) && groups >= 0;
    int64_t at = kChamferFirstGroupAt;
    for (int32_t g = 0; whole && g < groups; ++g) {
        int32_t items = 0;
        // The header must be known to fit before its count is read, and the count must be
        // non-negative before it sizes the items. The product is 64-bit because kChamferItem is,
        // so a large count cannot wrap.
        whole = r.holds(at, kChamferGroupHeader) && r.be16(at + 2, &items) && items >= 0 &&
                r.holds(at + kChamferGroupHeader, items * kChamferItem);
        at += kChamferGroupHeader;
        for (int32_t i = 0; whole && i < items; ++i, at += kChamferItem) {
            int32_t type = 0;
            double a = 0, b = 0;
            // These results need no check: the whole item was bounds-checked above, and the last
            // value ends exactly at its byte 40.
            r.be16(at + 16, &type);
            r.real(at + 24, &a);
            r.real(at + 32, &b);
            t.push_back(type);
            first.push_back(a);
            second.push_back(b);
        }
    }
    if (!whole) {
        log_error("ERROR  : chamfer %d record holds fewer groups or constraints than it counts\n", primitive);
        *status = KW_FEATURE_RECORD_MISSING;
        return;
    }
    *nconstraints = static_cast<int32_t>(t.size());
    *types = std::move(t);
    *first_values = std::move(first);
    *second_values = std::move(second);
    *status = 0;
}

// Both transforms are ignored. The entity number comes first because the pick, the psol and the
// edge search are all tied to it.
void read_chamfer_feature(int32_t model, int32_t solid, int32_t primitive, const double*, const double*,
                          ReadIdMap gco_ids, gco_block* block, int32_t* gco_id, int32_t* status) {
    begin_feature_entity(block, gco_id);
    feature_pick* pick = append_feature_pick(KW_PICK_CHAMFER, *gco_id);
    int32_t n = 0, st = 0;
    std::vector<int32_t> types;
    std::vector<double> first, second;
    read_chamfer_record(model, primitive, &n, &types, &first, &second, &st);
    if (st != 0) {
        log_error("ERROR  : %d - reading chamfer values for chamfer %d\n", st, primitive);
        *status = st;
        return;
    }
    // The code below reads element 0 of the pick's lists, so at least one constraint is required
    // from here on.
    if (n == 0) {
        log_error("ERROR  : chamfer %d has no constraint\n", primitive);
        *status = KW_FEATURE_RECORD_MISSING;
        return;
    }
    int32_t kind = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = first[static_cast<size_t>(i)], b = second[static_cast<size_t>(i)];
        const bool distances = types[static_cast<size_t>(i)] == kChamferDistanceType;
        // The four lists grow together, one entry per constraint. Type 22 with values 2 and 3
        // stores offsets 2 and 3 with angle 0; another type with values 2 and 45 stores offsets 2
        // and 2 with angle 45.
        pick->offsets1.push_back(a);
        pick->offsets2.push_back(distances ? b : a);
        pick->angles.push_back(distances ? 0.0 : b);
        pick->group_sizes.push_back(1);
        // Overwritten on each pass, so the last constraint decides. The equality is exact: offsets
        // differing only by rounding count as a double offset.
        kind = !distances ? kChamferOffsetAngle : a == b ? kChamferSingleOffset : kChamferDoubleOffset;
        if (feature_debug_on()) {
            const char* line = kind == kChamferSingleOffset   ? "<FEAT> : Chamfer single offset %g %g %g\n"
                               : kind == kChamferDoubleOffset ? "<FEAT> : Chamfer double offset %g %g %g\n"
                                                              : "<FEAT> : Chamfer offset angle %g %g %g\n";
            log_debug(line, pick->offsets1.back(), pick->offsets2.back(), pick->angles.back());
        }
    }
    const double offset1 = pick->offsets1[0], offset2 = pick->offsets2[0], angle = pick->angles[0];
    const std::string t1 = feature_value_text(offset1), t2 = feature_value_text(offset2),
                      t3 = feature_value_text(angle);
    FeatureInfoPtr info = make_feature_info();
    pchmf* chamfer =
        info ? create_pchmf(2600, info.get(), kind, offset1, t1.c_str(), offset2, t2.c_str(), angle, t3.c_str())
             : nullptr;
    // A failed info or pchmf arrives here as null, and the short circuit keeps it from being
    // stored.
    if (!chamfer || !store_feature_psol(block, *gco_id, PSOL_CHAMFER, solid, chamfer, free_pchmf)) {
        *status = KW_FEATURE_NOT_STORED;
        return;
    }
    st = 0;
    // Runs last because it takes the filled pick. A non-zero status from it does not undo the psol
    // already stored.
    auto_pick_edges(model, KW_CATIA_CHAMFER_SUBTYPE, primitive, pick, gco_ids, block, *gco_id, &st);
    *status = st;
}

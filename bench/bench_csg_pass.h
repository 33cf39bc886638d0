// The CSG pass of the model reader run on its own by the CSG benchmarks:
// the id map and block of one read, made as the reader makes them before
// its passes, and the pass into them.
#ifndef KW_BENCH_BENCH_CSG_PASS_H
#define KW_BENCH_BENCH_CSG_PASS_H

#include <algorithm>
#include <cstdint>

#include "base/run_options.h"
#include "base/selection_masks.h"
#include "catia4/csg/csg_reader.h"
#include "catia4/model/model_state.h"
#include "catia4/model/read_id_map.h"
#include "gco/gco_block.h"

namespace bench_csg {

// The reader's compact map of the open model's Data block positions, the
// block sized for the given number of entities (and slot 0, the design).
struct ReadTarget {
    int32_t limit = 0;
    CompactIdMap gco_ids;
    gco_block block{nullptr, 0, 0, 1};

    explicit ReadTarget(int64_t entities) : limit(data_length()), gco_ids(limit) {
        grow_gco_block(&block, static_cast<int32_t>(entities + 16));
        block.num_ents = 1;
    }
    ~ReadTarget() { free_gco_block(&block); }
    ReadTarget(const ReadTarget&) = delete;
    ReadTarget& operator=(const ReadTarget&) = delete;

    static int32_t data_length() {
        int32_t n = 0;
        get_data_length(&n);
        return n;
    }
};

// The CSG pass of the open model into the target, with the run's type list;
// false when it failed.
inline bool read_csg_pass(ReadTarget& target) {
    int32_t saved[KW_ENTMASK_SIZE];
    std::copy(entmask, entmask + KW_ENTMASK_SIZE, saved);
    return read_csg_gco(run_options.model, target.limit, 0, saved, &target.gco_ids, &target.block) == 0;
}

}  // namespace bench_csg

#endif

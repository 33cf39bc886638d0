// The model reader's fastest path through a whole file, shared by the
// benchmarks that time it or compare with it: open the model and walk every
// entity (type, size, layer, visibility, colour) of the master workspace and,
// when asked, of every detail workspace its dittos place, copying each
// entity's data out (so that the walk touches what a plain read of the file
// touches: the Index and the Data), with the resident memory the open model
// adds.
#ifndef KW_BENCH_BENCH_MODEL_WALK_H
#define KW_BENCH_BENCH_MODEL_WALK_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "catia4/model/ditto_lookup.h"
#include "catia4/model/entity_walks.h"
#include "catia4/model/model_file.h"
#include "catia4/model/xmat.h"

namespace bench_models {

// Resident memory of the process in bytes.
inline int64_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// Resident memory of the process that is its own (not pages of mapped files), in bytes.
inline int64_t resident_anonymous_bytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return static_cast<int64_t>(kb) * 1024;
}

// Walks the current workspace from its first entity, copying each entity's
// data out. Workspaces that its space dittos place are added to `placed`
// (when not null). The entities walked, -1 on failure.
inline int64_t walk_current_workspace(std::vector<int32_t>* placed) {
    int32_t types[KW_ENTITY_TYPE_LIST_SIZE];
    int32_t flags[KW_ENTITY_TYPE_LIST_SIZE];
    const int n = default_entity_types(0, types, flags);
    int32_t model = 1;
    int32_t entity = 0;
    int64_t walked = 0;
    std::vector<XmatCell> xmat(5000);
    EntityWalk walk;
    while (entity >= 0) {
        int32_t type = 0, size = 0, layer = 0, shown = 0, colour = 0;
        if (next_entity_type(&model, &entity, types, n, &type, &size, &layer, &shown, &colour, &walk) != 0) break;
        if (entity < 0) break;
        ++walked;
        if (size > 0 && dr_cat_data_buffer(0, entity, size, xmat) != 0) return -1;
        if (placed && type == 28) {
            int32_t workspace = 0, status = 0;
            unsigned char values[96];
            read_ditto_wsp(0, &entity, &workspace, values, &status);
            if (status != 0) return -1;
            placed->push_back(workspace);
        }
    }
    return walked;
}

// Opens the model at path and walks every entity, copying its data out; with
// details, also walks each workspace that a space ditto places, once (as a
// reader of the model must). The number of entities walked (-1 on failure);
// model_rss and model_anon (when not null) receive the resident memory and
// the process's own memory that the open model added.
inline int64_t open_and_walk(const std::string& path, int64_t* model_rss = nullptr,
                             int64_t* model_anon = nullptr, bool details = false) {
    char title[81] = "";
    const int64_t before = resident_bytes();
    const int64_t anon_before = resident_anonymous_bytes();
    if (open_cat_model(title, path.c_str(), 0, 0) != 0) return -1;
    std::vector<int32_t> placed;
    int64_t walked = walk_current_workspace(details ? &placed : nullptr);
    std::unordered_set<int32_t> seen;
    for (size_t i = 0; i < placed.size() && walked >= 0; ++i) {
        if (!seen.insert(placed[i]).second) continue;
        int32_t model = 1, status = 0;
        set_current_wsp(&model, &placed[i], &status);
        const int64_t inside = status == 0 ? walk_current_workspace(&placed) : -1;
        walked = inside < 0 ? -1 : walked + inside;
    }
    if (details) {
        int32_t model = 1, status = 0;
        set_master_wsp(&model, &status);
    }
    if (model_rss) *model_rss = resident_bytes() - before;
    if (model_anon) *model_anon = resident_anonymous_bytes() - anon_before;
    close_cat_model(0);
    return walked;
}

}  // namespace bench_models

#endif

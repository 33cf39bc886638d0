// Drafts, views and background planes of a CATIA V4 model (see draft_table.h).
//
// Sections: record helpers; the draft table; draft and view iteration; view
// and plane data; model state and the draft-name filter.
#include "catia4/drafts/draft_table.h"

#include <climits>
#include <cmath>
#include <new>
#include <unordered_set>
#include <vector>

#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_masks.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_state.h"

namespace {

// ---- Record helpers ----

constexpr int kDraftType = 0;        // type byte of a draft ring head
constexpr int kViewType = 30;        // type byte of a view
constexpr int kWorkspaceKey = 80;    // pointer key of a view's workspace
constexpr int64_t kViewDataBytes = 112;

bool is_draft_subtype(int32_t subtype) { return subtype == 33 || subtype == 161; }

// Steps a ring walk may take: one per Index record at most, so a ring that
// never comes back is cut.
int64_t ring_step_limit() { return get_block_size(KW_INDEX_BLOCK) / 8 + 1; }

// Raw type byte and subtype of the Index record at byte a; false when unreadable.
bool record_kind(int32_t a, int32_t* type, int32_t* subtype) {
    int32_t view = 0;
    return get_index_type_fields(a, type, subtype, &view) == 0;
}

bool is_draft_record(int32_t a) {
    int32_t type = -1, subtype = -1;
    return record_kind(a, &type, &subtype) && type == kDraftType && is_draft_subtype(subtype);
}

// Entity number of the Index record at byte a (its Data address / 8 + 1);
// 0 when it has no data address or it cannot be read.
int32_t record_entity_number(int32_t a) {
    const int32_t d = get_index_data_pointer(a);
    return d > 0 ? d / 8 + 1 : 0;
}

// Index byte offset of an entity's own Index record, or -1.
int32_t entity_index_offset(int32_t entity) {
    const int32_t d = entity_data_offset(entity);
    if (d < 16) return -1;
    const int32_t a = data_pointer_at(d);
    return a >= 0 && index_record_inside(a / 4) ? a : -1;
}

// ---- The draft table ----

struct DraftTable {
    std::vector<int32_t> words;   // entries one after another (layout in draft_table.h)
    int32_t count = 0;            // drafts in the table
    bool built = false;           // set by the first build, failed or not
    int status = 0;               // result of that build
};
DraftTable table;

// The entry of a draft whose workspace is the current root; -1 when none.
int64_t entry_of_draft(int32_t draft) {
    int32_t root = 0;
    get_model_root_record(&root);
    int64_t at = 0;
    for (int32_t i = 0; i < table.count && at + 3 <= static_cast<int64_t>(table.words.size()); ++i) {
        const size_t s = static_cast<size_t>(at);
        if (table.words[s] == draft && table.words[s + 1] == root) return at;
        at += 3 + 2 * static_cast<int64_t>(table.words[s + 2]);
    }
    return -1;
}

// Adds the draft whose ring head is at Index byte a; 0 or the build's error.
int add_draft(int32_t a) {
    const int32_t draft = record_entity_number(a);
    if (draft <= 0) {
        report_model_damage(KW_INDEX_BLOCK, a, "draft record has no data address - its views are not read");
        return -3;
    }
    const size_t head = table.words.size();
    table.words.push_back(draft);
    table.words.push_back(0);
    table.words.push_back(0);
    table.count += 1;
    int32_t r = a;
    const int64_t limit = ring_step_limit();
    // The ring's records: one met again is a ring that does not come back.
    std::unordered_set<int32_t> seen{a};
    for (int64_t step = 0;; ++step) {
        if (step >= limit) {
            report_model_damage(KW_INDEX_BLOCK, a, "ring of draft catia id %d does not come back - cut", draft);
            return 0;
        }
        r = next_index_record(r);
        if (r < 0 || !index_record_inside(r / 4)) {
            report_model_damage(KW_INDEX_BLOCK, a, "ring of draft catia id %d leaves the Index block", draft);
            return 0;
        }
        if (!seen.insert(r).second) {
            if (r == a) return 0;
            report_model_damage(KW_INDEX_BLOCK, a, "ring of draft catia id %d does not come back - cut", draft);
            return 0;
        }
        int32_t type = -1, subtype = -1;
        if (!record_kind(r, &type, &subtype)) return -3;
        if (type == kDraftType && is_draft_subtype(subtype)) return 0;   // back at a draft head
        if (type != kViewType) continue;
        const int32_t view = record_entity_number(r);
        const int32_t plane = entity_index_word6(r);
        const int32_t member = find_nth_member_of_type(r, kWorkspaceKey, 1);
        if (view <= 0 || member < 0) {
            report_model_damage(KW_INDEX_BLOCK, r, "view of draft catia id %d has no %s", draft,
                                view <= 0 ? "data address" : "workspace member");
            return -3;
        }
        const int32_t workspace = member / 8 + 1;
        if (table.words[head + 1] == 0) {
            table.words[head + 1] = workspace;
        } else if (table.words[head + 1] != workspace) {
            report_model_damage(KW_INDEX_BLOCK, r, "views of draft catia id %d lie in two workspaces", draft);
            return -4;
        }
        table.words[head + 2] += 1;
        table.words.push_back(view);
        table.words.push_back(plane);
    }
}

}  // namespace

int end_of_index_data(int block, int64_t offset) {
    unsigned char a[2], b[2];
    int r = model_block_read(0, block, offset + 8, 2, a);
    if (r != 0) return r;
    r = model_block_read(0, block, offset + 16, 2, b);
    if (r != 0) return r;
    return load_be16(a) == 0x4040 || load_be16(b) == 0x4040 ? -2 : 0;
}

int build_draft_table() {
    if (table.built) return table.status;
    table.built = true;
    int status = 0;
    try {
        const int64_t size = get_block_size(KW_INDEX_BLOCK);
        for (int64_t at = 0; at + 8 <= size && at <= INT32_MAX;) {
            const unsigned char* p = block_bytes_at(KW_INDEX_BLOCK, at, 2);
            if (!p || end_of_index_data(KW_INDEX_BLOCK, at) != 0) break;
            const int32_t length = static_cast<int16_t>(load_be16(p));
            // A record of no length would stop the walk from advancing.
            if (length <= 0) break;
            if (is_draft_record(static_cast<int32_t>(at))) {
                status = add_draft(static_cast<int32_t>(at));
                if (status != 0) break;
            }
            at += 8 * static_cast<int64_t>(length);
        }
    } catch (const std::bad_alloc&) {
        status = -1;
    }
    table.status = status;
    return status;
}

void free_draft_table() { table = DraftTable(); }

// ---- Draft and view iteration ----

void next_draft(int32_t previous, int32_t* next, int32_t* end, int32_t* error) {
    *error = 0;
    *end = 0;
    if (!table.built && build_draft_table() != 0) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    int32_t root = 0;
    get_model_root_record(&root);
    bool searching = previous == 0;
    int64_t at = 0;
    for (int32_t i = 0; i < table.count && at + 3 <= static_cast<int64_t>(table.words.size()); ++i) {
        const size_t s = static_cast<size_t>(at);
        if (searching && table.words[s + 1] == root && table.words[s + 2] > 0) {
            *next = table.words[s];
            return;
        }
        if (!searching && table.words[s] == previous) searching = true;
        at += 3 + 2 * static_cast<int64_t>(table.words[s + 2]);
    }
    *end = 1;
}

void cisvi1(int32_t, int32_t, int32_t draft, int32_t previous, int32_t* next, int32_t* end, int32_t* error) {
    *error = 0;
    *end = 0;
    *next = 0;
    if (!table.built && build_draft_table() != 0) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    const int64_t at = entry_of_draft(draft);
    if (at < 0) {
        *end = 1;
        return;
    }
    const size_t s = static_cast<size_t>(at);
    const int32_t n = table.words[s + 2];
    if (n <= 0 || s + 3 + 2 * static_cast<size_t>(n) > table.words.size()) {
        *end = 1;
        return;
    }
    if (previous == 0) {
        *next = table.words[s + 3];
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        if (table.words[s + 3 + 2 * static_cast<size_t>(k)] != previous) continue;
        if (k + 1 >= n) {
            *end = 1;
        } else {
            *next = table.words[s + 3 + 2 * static_cast<size_t>(k + 1)];
        }
        return;
    }
    *error = KW_CATIA_NOT_A_VIEW;
}

// ---- View and plane data ----

namespace {

double view_float(const unsigned char* b, int word) {
    const unsigned char* p = b + 4 * word;
    return get_mvs_flag() == 1 ? ibm_float_to_ieee(p) : static_cast<double>(swap_float(p));
}

}  // namespace

void girvie(int32_t, int32_t view, ViewData* out, int32_t* error) {
    *error = 0;
    out->ityp = 1;
    out->isym = 0;
    out->jaxs = 0;
    out->jsht = 0;
    const int32_t a = view >= 1 ? entity_index_offset(view) : -1;
    int32_t address = 0, length = 0;
    unsigned char data[kViewDataBytes];
    if (a < 0 || find_sub_record(entity_data_offset(view), 6, 1, &address, &length) != 0) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    if (length < kViewDataBytes) {
        report_model_damage(KW_DATA_BLOCK, address, "view catia id %d data holds %d bytes, %d wanted", view, length,
                            static_cast<int>(kViewDataBytes));
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    if (model_block_read(0, KW_DATA_BLOCK, address, kViewDataBytes, data) != 0) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    // The draft: the draft head on the view's ring.
    int32_t r = a;
    const int64_t limit = ring_step_limit();
    bool found = false;
    for (int64_t step = 0; step < limit; ++step) {
        r = next_index_record(r);
        if (r < 0 || !index_record_inside(r / 4)) break;
        if (is_draft_record(r)) {
            found = true;
            break;
        }
        if (r == a) break;
    }
    if (!found) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    out->jsht = record_entity_number(r);
    const int32_t member = find_nth_member_of_type(a, kWorkspaceKey, 1);
    if (member < 0) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    out->jwsp = record_entity_number(member);
    const int32_t plane = entity_index_word6(a);
    if (plane < 0 && !block_bytes_at(KW_INDEX_BLOCK, a + 6, 2)) {
        out->npl = 0;
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    out->npl = plane;
    out->scale = view_float(data, 8);
    const double c = view_float(data, 2);
    const double s = view_float(data, 3);
    const double cc = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    const double ss = s < -1.0 ? -1.0 : (s > 1.0 ? 1.0 : s);
    double angle = 0.0;
    if (!(s < 0.0)) {
        angle = std::acos(cc);
    } else if (c < 0.0) {
        angle = -std::acos(cc);
    } else {
        angle = std::asin(ss);
    }
    out->angle = angle * 45.0 / std::atan(1.0);
    out->ishow = static_cast<signed char>(data[0]);
    out->tr[0] = view_float(data, 6);
    out->tr[1] = view_float(data, 7);
    out->clip[0] = view_float(data, 10);
    out->clip[1] = view_float(data, 11);
    out->clip[2] = view_float(data, 13);
    out->clip[3] = view_float(data, 12);
}

void gcrbpl(int32_t, int32_t plane, double pt[3], double v1[3], double v2[3], int32_t* error) {
    for (int i = 0; i < 3; ++i) pt[i] = v1[i] = v2[i] = 0.0;
    int32_t root = 0;
    get_model_root_record(&root);
    const int32_t a = (root - 1) * 8;
    int32_t type = 0, subtype = 0, view = 0;
    *error = get_index_type_fields(a, &type, &subtype, &view);
    if (*error != 0) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    const int32_t d = get_index_data_pointer(a);
    std::vector<unsigned char> data;
    int32_t status = 0;
    bool read = false;
    try {
        read = d > 0 && get_entity_dra(d, 9, 1, data, &status);
    } catch (const std::bad_alloc&) {
        *error = KW_CATIA_NO_MEMORY;
        return;
    }
    if (!read) {
        *error = status == -9999 ? KW_CATIA_NO_MEMORY : KW_CATIA_NO_RECORD;
        return;
    }
    // Plane 0 (no plane) and negative numbers have no values; a plane whose
    // nine values run past the sub-record is not read either.
    const int64_t doubles = static_cast<int64_t>(data.size()) / 8;
    int64_t start = (static_cast<int64_t>(plane) - 1) * 10 + 1;
    if (plane < 1) {
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    if (start > static_cast<int64_t>(data.size()) / 2) start = 0;
    if (start + 9 > doubles) {
        report_model_damage(KW_DATA_BLOCK, d, "background plane %d lies past the %lld plane values of the workspace",
                            plane, static_cast<long long>(doubles));
        *error = KW_CATIA_NO_RECORD;
        return;
    }
    double v[9];
    for (int i = 0; i < 9; ++i) v[i] = read_buffer_double(&data[static_cast<size_t>(8 * (start + i))]);
    for (int i = 0; i < 3; ++i) {
        pt[i] = v[3 * i];
        v1[i] = v[3 * i + 1];
        v2[i] = v[3 * i + 2];
    }
    *error = 0;
}

// ---- Model state and the draft-name filter ----

void get_model_state(int32_t, int32_t* root, int32_t* one, int32_t* ring_head, int32_t* view, int32_t* one2,
                     int32_t* layer, int32_t* error) {
    get_model_root_record(root);
    *one = 1;
    get_current_ring_head(ring_head);
    get_current_view(view);
    *one2 = 1;
    get_current_layer(layer);
    *error = 0;
}

int32_t get_cur_lay(int32_t model) {
    int32_t root = 0, one = 0, head = 0, view = 0, one2 = 0, layer = 0, error = 0;
    get_model_state(model, &root, &one, &head, &view, &one2, &layer, &error);
    return error != 0 ? -1 : layer;
}

int is_required_draft(const char* name) { return check_draft_mask(name) != 0 ? 1 : 0; }

// Entity walks over a CATIA V4 model (see entity_walks.h).
#include "catia4/model/entity_walks.h"

#include <cstring>

#include "base/message_log.h"
#include "catia4/model/block_store.h"
#include "catia4/model/codecs.h"
#include "catia4/model/data_records.h"
#include "catia4/model/entity_info.h"
#include "catia4/model/index_records.h"
#include "catia4/model/model_damage.h"
#include "catia4/model/model_sequencer.h"
#include "catia4/model/model_state.h"

// While this is above 0, each gisetl call answers from this entity's pointers, whatever its type
// list and previous entity say.
static int32_t member_walk_entity = 0;    // gisetl member walk: entity (0 off)
static int32_t member_walk_pointer = 3;   // gisetl member walk: next pointer to give
// Kept between calls because next_workspace returns at each workspace it finds; a count local to
// one call could not stop a chain that loops.
static int32_t workspace_steps = 0;       // steps of the current next_workspace walk
// Callers without a walk of their own share its visit count and marks, so two such walks taken in
// turns keep starting each other's count anew.
static EntityWalk shared_walk;            // the walk of gisetl callers that hold none

// The member walk stays on until this is called again with entity 0; running out of pointers does
// not switch it off.
void set_member_walk(int32_t entity, int32_t next_pointer) {
    member_walk_entity = entity;
    member_walk_pointer = next_pointer;
}

// ---- Helpers ----

static int32_t walk_limit() {
    // The loops below take this as their bound, so links damaged into a cycle end the search
    // instead of holding it for ever.
    int32_t limit = 0;
    get_entity_limit(&limit);
    return limit;
}

// Asked for afresh on each call, as set_current_wsp and set_master_wsp move the root.
static int32_t root_word() {
    int32_t root = 0;
    get_model_root_record(&root);
    return index_record_word(root);
}

// The Index record (word index) of an entity: the first word of its Data
// record; -1 when that cannot be read or names no record of the Index block.
static inline int32_t entity_record(int32_t entity) {
    // Entity 1 lies at byte 0 and entity 11 at byte 80. The product is formed in 64 bits because a
    // large entity number times 8 does not fit in 32.
    int64_t d = (static_cast<int64_t>(entity) - 1) * 8;
    if (entity < 1 || d > INT32_MAX) return -1;
    int32_t a = data_pointer_at(static_cast<int32_t>(d));
    if (a < 0 || !index_record_inside(a / 4)) return -1;
    return a / 4;
}

// Link 5 of a record as stored (the entity number).
static int32_t link5_word(int32_t w) {
    int32_t v = 0;
    // A word that cannot be read gives 0, the same answer as a stored 0, so callers cannot tell
    // the two apart.
    return index_word(w, 5, &v) ? v : 0;
}

static inline bool in_list(int32_t t, const int32_t* types, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (types[i] == t) return true;
    }
    return false;
}

static void ensure_model_read(const int32_t* model, int32_t* status) {
    int32_t current = 0;
    get_current_model_number(&current);
    if (*model >= 1 && *model == current) {
        *status = 0;   // loaded already: what cat_model_read would answer
        return;
    }
    cat_model_read(*model, nullptr, nullptr, 0, 0, status);
}

// ---- gisetl ----

// gisetl, compiled into next_entity_type as well (every walked entity
// passes both).
[[gnu::always_inline]] static inline void find_next_entity(const int32_t* model, const int32_t* type_count,
                                                            const int32_t* types, const int32_t* previous,
                                                            int32_t* next, int32_t* end, int32_t* status,
                                                            EntityWalk* walk) {
    if (!walk) walk = &shared_walk;
    *next = -9999;
    *end = 0;
    *status = 0;
    if (member_walk_entity > 0) {
        int32_t w = entity_record(member_walk_entity);
        // An unreadable record gets count -2, below any pointer number from 1 up, so the walk ends
        // with status 0 and not with an error. With 5 pointers and a start at 3, three calls give
        // pointers 3, 4 and 5 and the fourth reports the end.
        int32_t count = w < 0 ? -2 : index_word_count(w * 4);
        if (count < member_walk_pointer) {
            *next = 0;
            *end = 1;
            return;
        }
        int32_t named = index_pointer_n(w * 4, member_walk_pointer);
        // An empty pointer gives entity 0 with *end 0 and still uses up its place, so 0 alone does
        // not mean the end.
        int32_t d = named > 0 ? get_index_data_pointer(named) : -1;
        *next = d >= 0 ? d / 8 + 1 : 0;
        member_walk_pointer += 1;
        return;
    }
    ensure_model_read(model, status);
    const int32_t n = *type_count;
    // A count of 0 is valid and means no filter by type; only a negative count is refused.
    if (*status == 0 && n < 0) *status = 406;
    if (*status == 0) {
        // Curve kinds are checked when the list holds 3 or 20 to 23; the
        // list is looked at when the first record of type 3 is met.
        int check_kinds = -1;
        // check_kinds goes from -1 to 0 or 1 at the first use, so the list is scanned at most once
        // per call. An empty list gives 0, and type 3 then stays 3.
        auto kinds_checked = [&] {
            if (check_kinds < 0) {
                check_kinds = 0;
                for (int32_t i = 0; i < n && check_kinds == 0; ++i) {
                    check_kinds = types[i] == 3 || (types[i] >= 20 && types[i] <= 23);
                }
            }
            return check_kinds == 1;
        };
        // A walk continued from the entity the last call gave keeps counting
        // its visits; any other start begins a new count.
        if (*previous == 0 || *previous != walk->last_entity) {
            walk->visits = 0;
            walk->given.clear();
        }
        const int64_t index_bytes = get_block_size(KW_INDEX_BLOCK);
        // The bound follows the size of the Index: 8000 bytes allow 1001 visits. It holds over all
        // calls of one walk, where the step limit below covers a single call.
        const int64_t visit_bound = index_bytes / 8 + 1;
        const int32_t root = root_word();
        int32_t w;
        if (*previous != 0) {
            int32_t p = entity_record(*previous);
            w = p < 0 ? -1 : get_index_link(p, 7);
            // Coming back to the root means its ring is finished, so the walk goes by link 11 to
            // the next ring head and by link 7 to that ring's first member.
            if (w == root) {
                w = get_index_link(root, 11);
                set_current_ring_head(w);
                w = w < 0 ? -1 : get_index_link(w, 7);
            }
        } else {
            w = root;
            // The head is recorded whenever the walk enters a ring, because find_entity_set with
            // mode -1 uses the current ring head instead of searching for it.
            set_current_ring_head(w);
            w = get_index_link(w, 7);
        }
        if (w < 0) *status = 1992;
        const int32_t limit = walk_limit();
        bool stopped = *status != 0;
        for (int32_t step = 0; !stopped && step < limit - 1; ++step) {
            // Set first and cleared only at the end of the body, so every break leaves it true and
            // just a loop that ran out of steps gets status 1991.
            stopped = true;
            if (++walk->visits > visit_bound) {
                report_model_damage(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w),
                                    "the entity rings do not end within %lld records", static_cast<long long>(visit_bound));
                *status = 1991;
                break;
            }
            // Type, subtype and links 5 and 7 with one check of the record.
            const unsigned char* record = index_record_bytes(w, 32);
            int32_t t = record ? entity_type_of(w, record) : get_entity_type(w);
            int32_t s = record ? record[5] : get_entity_subtype(w);
            // Type 0 is a ring head, so the members of this ring are used up. w moves to the next
            // head by link 11, and arriving at the root means that all rings were walked.
            if (t == 0) {
                w = get_index_link(w, 11);
                record = nullptr;   // link 7 below is the new ring head's
                if (w < 0) {
                    *status = 1992;
                    break;
                }
                if (w == root) {
                    *end = 1;
                    break;
                }
                set_current_ring_head(w);
            } else if (t > 0 && !(t == 4 && s == 24)) {
                // With curve kinds in the list, the data kind takes the place of type 3 before the
                // comparison; a kind of 0 or less is passed over like a negative type.
                if (t == 3 && kinds_checked()) t = get_curve_data_kind(w);
                if (t > 0 && (n == 0 || in_list(t, types, n))) {
                    *next = record ? static_cast<int32_t>(load_be32(record + 20)) : link5_word(w);
                    // A record with 0 in link 5 has no entity number to give, so the walk goes on
                    // past it.
                    if (*next != 0) {
                        // A record met again: the ring loops back into
                        // itself, and the walk would give the same entities
                        // round and round until its visits ran out.
                        // (A record is marked by its first word, which
                        // lies in the Index: the marks never outgrow it.)
                        if (4 * static_cast<int64_t>(w) < index_bytes && !walk->given.mark(w)) {
                            report_model_damage(KW_INDEX_BLOCK, 4 * static_cast<int64_t>(w),
                                                "the entity rings do not end: record %d comes round again", w);
                            *next = -9999;
                            *status = 1991;
                            break;
                        }
                        if (record) prefetch_walk_ahead(record);
                        break;
                    }
                }
            }
            w = record ? index_link_of(record, 7) : get_index_link(w, 7);
            if (w < 0) {
                *status = 1992;
                break;
            }
            stopped = false;
        }
        // The steps were used up without a result or an error.
        if (!stopped) *status = 1991;
    }
    // While -9999 stands no entity was given, and a status set above is replaced by 1999.
    if (*next == -9999 && *end == 0) *status = 1999;
    // 0 after an error or at the end, so the next call cannot pass for a continuation and begins a
    // new count.
    walk->last_entity = (*status == 0 && *end == 0) ? *next : 0;
}

void gisetl(const int32_t* model, const int32_t* type_count, const int32_t* types, const int32_t* /*ignored*/,
            const int32_t* previous, int32_t* next, int32_t* end, int32_t* status, EntityWalk* walk) {
    find_next_entity(model, type_count, types, previous, next, end, status, walk);
}

// *entity carries the walk: 0 starts it, each call replaces it by the entity found, and -1 with
// result 0 marks the end. When the search fails it keeps its value and the result is the status.
int next_entity_type(const int32_t* model, int32_t* entity, const int32_t* types, int type_count, int32_t* type,
                     int32_t* size, int32_t* layer, int32_t* shown, int32_t* colour, EntityWalk* walk) {
    int32_t next = 0;
    int32_t end = 0;
    int32_t status = 0;
    int32_t count = type_count;
    find_next_entity(model, &count, types, entity, &next, &end, &status, walk);
    if (get_cat_debug_level() >= 25) {
        log_debug("Debug: in next_entity_type() ntyp %d jadp %d jadf %d ier %d\n", type_count, *entity, next, status);
    }
    if (status != 0) {
        log_error("Error: in next entity type search gisetl %d\n", status);
        return status;
    }
    if (end == 1) {
        *entity = -1;
        return 0;
    }
    int32_t subtype = 0;
    int32_t from_mode = 0;
    // *entity is set whatever this returns, so a caller can walk on past an entity whose
    // information could not be read.
    int r = entity_info(model, &next, type, &subtype, size, layer, shown, colour, &from_mode);
    *entity = next;
    return r;
}

// ---- Workspaces, sets and members ----

void next_workspace(const int32_t* model, int32_t* previous, int32_t* workspace, int32_t* end, int32_t* status) {
    *end = 0;
    ensure_model_read(model, status);
    if (*status != 0) return;
    const int32_t limit = walk_limit();
    if (*previous == 0) workspace_steps = 0;
    // Each round takes one step along link 7. A record of a type other than -5 is stepped over by
    // storing its entity number in *previous, so the caller's variable changes too.
    for (int32_t round = 0; round < limit; ++round) {
        int32_t start;
        if (*previous != 0) {
            if (++workspace_steps > limit - 1) {
                *status = 1991;
                return;
            }
            start = entity_record(*previous);
            if (start < 0) {
                *status = 1992;
                return;
            }
        } else {
            workspace_steps = 0;
            start = index_record_word(static_cast<int64_t>(get_model_ira(1)) + 1);
        }
        int32_t w = get_index_link(start, 7);
        if (w < 0) {
            *status = 1992;
            return;
        }
        // Word 0 is the record at the very start of the Index block; a link to it closes the
        // chain.
        if (w == 0) {
            *end = 1;
            return;
        }
        if (get_entity_type(w) == -5) {
            *workspace = link5_word(w);
            return;
        }
        *previous = link5_word(w);
        if (*previous == 0) {
            // A record without data cannot be stepped over by its entity.
            *status = 1992;
            return;
        }
    }
    *status = 1991;
}

void next_set_record(const int32_t* /*model*/, const int32_t* previous, int32_t* set, int32_t* end, int32_t* status) {
    *end = 0;
    *status = 0;
    // Link 11 joins the ring heads in a ring that closes at the root. The walk starts after the
    // root, so the root itself is never given as a set.
    const int32_t root = root_word();
    int32_t from = *previous != 0 ? entity_record(*previous) : root;
    int32_t w = from < 0 ? -1 : get_index_link(from, 11);
    if (w < 0) {
        *status = 1992;
        return;
    }
    if (w == root) {
        *end = 1;
        return;
    }
    *set = link5_word(w);
}

void next_set_member(int /*handle*/, const int32_t* set, const int32_t* previous, int32_t* member, int32_t* end,
                     int32_t* status) {
    *end = 0;
    *status = 0;
    // Without a previous member the walk starts at the set record itself, whose link 7 leads to
    // the first member.
    int32_t w = entity_record(*previous != 0 ? *previous : *set);
    const int32_t limit = walk_limit();
    for (int32_t step = 0; step < limit; ++step) {
        w = w < 0 ? -1 : get_index_link(w, 7);
        if (w < 0) {
            *status = 1992;
            return;
        }
        int32_t t = get_entity_type(w);
        // Negative types are stepped over without being given; type 0 is the head to which the
        // ring returns.
        if (t < 0) continue;
        if (t == 0) {
            *end = 1;
            return;
        }
        *member = link5_word(w);
        return;
    }
}

void next_volume_member(int /*handle*/, const int32_t* entity, const int32_t* previous, int32_t* member, int32_t* end,
                        int32_t* status) {
    *end = 0;
    *status = 0;
    int32_t w = entity_record(*entity);
    int32_t c = w < 0 ? -2 : index_word_count(w * 4);
    if (c <= 0) {
        *status = 1997;
        return;
    }
    if (*previous == 0) {
        for (int32_t k = 1; k <= c; ++k) {
            // Pointer k is word 9 + k of the record: with c = 3, words 10 to 12 are tried.
            int32_t r = get_index_link(w, 9 + k);
            if (r < 0) {
                *status = 1992;
                return;
            }
            int32_t t = get_entity_type(r);
            // The test r != w keeps a type 13 entity that points to itself from being given as its
            // own member.
            if (t == 6 || t == 12 || (t == 13 && r != w)) {
                *member = link5_word(r);
                return;
            }
        }
        *end = 1;
        return;
    }
    int32_t pw = entity_record(*previous);
    int32_t previous_record = 0;
    // The first word of the member's Data record is compared as stored with the entity's pointer
    // words, so no conversion is needed to find its place.
    const unsigned char* p = pw < 0 ? nullptr : block_bytes_at(KW_DATA_BLOCK, (static_cast<int64_t>(*previous) - 1) * 8, 4);
    if (p) previous_record = static_cast<int32_t>(load_be32(p));
    for (int32_t k = 1; k <= c; ++k) {
        int32_t word = 0;
        if (!index_word(w, 9 + k, &word)) {
            *status = 1992;
            return;
        }
        // A previous member that cannot be read matches nothing, so the loop runs out with status
        // 2061, as for an entity that is not among the pointers.
        if (word != previous_record || !p) continue;
        int32_t following = 0;
        // k == c is tested first, so that no word behind the last pointer is taken for a member. A
        // 0 word ends the list early.
        if (k == c || !index_word(w, 10 + k, &following) || following == 0) {
            *end = 1;
            return;
        }
        // Record numbers count from 1 in units of two words: number 11 is word 20. 64 bits keep a
        // damaged, very large number from overflowing before the range test.
        int64_t rw = (static_cast<int64_t>(following) - 1) * 2;
        if (following < 1 || !index_record_inside(rw)) {
            *status = 1992;
            return;
        }
        *member = link5_word(static_cast<int32_t>(rw));
        return;
    }
    *status = 2061;
}

void get_entity_child(int /*handle*/, const int32_t* entity, int32_t* child, int32_t* child_type, int32_t* status) {
    *status = 0;
    int32_t w = entity_record(*entity);
    if (w < 0 || get_entity_type(w) != 6) {
        *status = w < 0 ? 1992 : 1997;
        return;
    }
    // Link 10 of the type 6 record, then link 12 of the record it names, gives the start; from
    // there records of negative type are passed by link 10.
    int32_t r = get_index_link(w, 10);
    r = r < 0 ? -1 : get_index_link(r, 12);
    const int32_t limit = walk_limit();
    for (int32_t step = 0; step < limit; ++step) {
        if (r < 0) {
            *status = 1992;
            return;
        }
        int32_t t = get_entity_type(r);
        if (t >= 0) {
            *child = link5_word(r);
            *child_type = t;
            return;
        }
        r = get_index_link(r, 10);
    }
    *status = 1991;
}

// Follows link 11 through records of type 12 until another type turns up. Kind 0 means that a
// record links to itself or the chain came back to the entity, and *member is then not written;
// kind 2 stands for type 24 and kind 1 for the rest.
void cirmnp(const int32_t* /*model*/, const int32_t* entity, int32_t* member, int32_t* kind, int32_t* status) {
    *status = 0;
    const int32_t s = entity_record(*entity);
    if (s < 0) {
        *status = 1992;
        return;
    }
    int32_t c = s;
    const int32_t limit = walk_limit();
    for (int32_t step = 0; step < limit; ++step) {
        int32_t r = get_index_link(c, 11);
        if (r < 0) {
            *status = 1992;
            return;
        }
        if (r == c) {
            *kind = 0;
            return;
        }
        int32_t t = get_entity_type(r);
        if (t < 0) {
            // t is not read again after this step, so a record reached through link 10 ends the
            // search with kind 1.
            r = get_index_link(r, 10);
            if (r < 0) {
                *status = 1992;
                return;
            }
        }
        if (t == 12) {
            if (r == s) {
                *kind = 0;
                return;
            }
            c = r;
            continue;
        }
        *kind = t == 24 ? 2 : 1;
        *member = link5_word(r);
        return;
    }
    *status = 1991;
}

void cisedg(const int32_t* /*model*/, const int32_t* edge, const int32_t* start, int32_t* next, int32_t* is_edge,
            int32_t* end, int32_t* status) {
    *status = 0;
    *end = 0;
    *is_edge = 0;
    const int32_t e = entity_record(*edge);
    // A start of 0 begins at the edge itself, so that e and s are the same record.
    const int32_t s = *start != 0 ? entity_record(*start) : e;
    int32_t c = (e < 0 || s < 0) ? -1 : get_index_link(s, 11);
    const int32_t limit = walk_limit();
    for (int32_t step = 0; step < limit; ++step) {
        if (c < 0) {
            *status = 1992;
            return;
        }
        const int32_t t = get_entity_type(c);
        if (t >= 0) {
            *next = link5_word(c);
            // On coming back to the edge or the start, *next still gets that record's number, but
            // *is_edge stays 0.
            if (c == e || c == s)
                *end = 1;
            else
                *is_edge = t == 12 ? 1 : 0;
            return;
        }
        // Records of negative type are passed by link 10. When that leads back to the start, link
        // 13 is taken instead, and a record whose link 13 is itself ends the walk without writing
        // *next.
        int32_t n = get_index_link(c, 10);
        if (n == s) {
            n = get_index_link(c, 13);
            if (n == c) {
                *end = 1;
                return;
            }
        }
        c = n;
    }
    *status = 1991;
}

void cisbpl(const int32_t* /*model*/, const int32_t* previous, int32_t* next, int32_t* end, int32_t* status) {
    *next = 0;
    *end = 0;
    *status = 0;
    // With a previous view the search begins only after the record whose word 6 equals it; a view
    // that is not found runs through to *end 1.
    bool searching = *previous == 0;
    // root, w and d are byte offsets in this function, not word indexes. A failed lookup of -1
    // becomes -4, so the test for a negative value still holds.
    const int32_t root = root_word() * 4;
    if (root < 0) {
        *status = 1992;
        return;
    }
    int32_t w = root;
    const int32_t limit = walk_limit();
    for (int32_t step = 0; *next == 0 && *end == 0; ++step) {
        if (step >= limit) {
            *status = 1991;
            return;
        }
        int32_t d = next_index_record(w);
        if (d < 0 || !index_record_inside(d / 4)) {
            *status = 1992;
            return;
        }
        if (d == root) {
            *end = 1;
        } else if (get_entity_type_at(d) == 83) {
            int32_t s = get_entity_subtype_at(d);
            if (s == 128 || s == 129) {
                int32_t v = entity_index_word6(d);
                // A view word of 0 leaves *next at 0, so the loop simply goes on to the next
                // record.
                if (searching) {
                    *next = v;
                } else {
                    searching = v == *previous;
                }
            }
        }
        w = d;
    }
}

void find_workspace_view(int32_t workspace_record, int32_t* view) {
    *view = 0;
    int32_t w = index_record_word(workspace_record);
    if (w < 0 || get_entity_type(w) != 0) return;
    const int32_t limit = walk_limit();
    for (int32_t step = 0; step < limit; ++step) {
        w = get_index_link(w, 7);
        if (w < 0) return;
        int32_t t = get_entity_type(w);
        if (t == 0) return;
        if (t == 83) {
            // A negative word is turned into 0, which set_current_wsp takes as no view.
            int32_t v = entity_index_word6(w * 4);
            *view = v < 0 ? 0 : v;
            return;
        }
    }
}

void cicbpl(const int32_t* /*model*/, const int32_t* backplane, int32_t* status) {
    set_current_view(*backplane);
    *status = 0;
}

void set_master_wsp(const int32_t* /*model*/, int32_t* status) {
    *status = 0;
    // 648 is a byte offset, passed as item 162 of 4 bytes. The root goes back to the value held in
    // the Model block; the current view is left alone.
    int32_t root = block_read_one(KW_MODEL_BLOCK, 4, 648 / 4);
    set_model_root_record(swap_int32(root));
}

void set_current_wsp(const int32_t* /*model*/, const int32_t* workspace_record, int32_t* status) {
    *status = 0;
    // The walks above take their root from here, so they cover this workspace from now on. A
    // workspace without a view leaves the current view unchanged.
    set_model_root_record(*workspace_record);
    int32_t view = 0;
    find_workspace_view(*workspace_record, &view);
    if (view != 0) set_current_view(view);
}

int default_entity_types(int drawing, int32_t* types, int32_t* flags) {
    static const int32_t geometry[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 17, 20, 21, 22, 23, 24, 28, 46, 47, 14};
    static const int32_t drawings[] = {80, 81, 82, 83, 86, 87, 88, 89, 93, 100, 102,
                                       91, 99, 98, 90, 95, 182, 186, 187, 188, 188, 85, 92};
    static const int32_t others[] = {103, 117, 163, 317, 13, 35, 164, 165, 18};
    // Both arrays are cleared over their full size, so they need room for KW_ENTITY_TYPE_LIST_SIZE
    // values; all flags stay 0, and so do the types behind the returned count.
    for (int i = 0; i < KW_ENTITY_TYPE_LIST_SIZE; ++i) {
        types[i] = 0;
        flags[i] = 0;
    }
    int n = 0;
    for (int32_t t : geometry) types[n++] = t;
    if (drawing > 0) {
        for (int32_t t : drawings) types[n++] = t;
    }
    for (int32_t t : others) types[n++] = t;
    // 28 entries without the drawing types and 51 with them, so KW_ENTITY_TYPE_LIST_SIZE must not
    // be below 51.
    return n;
}

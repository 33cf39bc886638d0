// Assembly file bytes: loading, the header and directory, the reference
// lookup, the entity readers and the stream scan.
#include "catia4/read/assembly_stream.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/message_log.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_file.h"

namespace {

// The code text, N1 bytes long, starts at this file offset. The base from which the directory
// offsets count lies N1 + N2 + N3 bytes after it: lengths 8, 4 and 0 put the base at 56 + 12 = 68.
constexpr size_t kCodeOffset = 56;
constexpr size_t kCodeLimit = 1u << 20;   // N1, N2 and N3 beyond this are not an assembly header

// ---- Bounded reads ----

bool fits(const std::vector<unsigned char>& b, size_t at, size_t length) {
    // The subtraction comes after the size test, so neither a huge offset nor a huge length can
    // wrap round as at + length could. With 10 bytes, offset 8 and length 2 fit, length 3 does
    // not.
    return at <= b.size() && b.size() - at >= length;
}

bool be16_at(const std::vector<unsigned char>& b, size_t at, uint32_t* value) {
    // On failure *value is left as it was, so callers preset it to 0 or give up on false.
    if (!fits(b, at, 2)) return false;
    *value = load_be16(&b[at]);
    return true;
}

bool be32_at(const std::vector<unsigned char>& b, size_t at, uint32_t* value) {
    if (!fits(b, at, 4)) return false;
    *value = load_be32(&b[at]);
    return true;
}

// An entity's name at file offset at (25 0 0 L16 name); false when there is
// no entity token there or its name does not fit. *end is N, the end of the name.
bool entity_name(const std::vector<unsigned char>& b, size_t at, std::string* name, size_t* end) {
    uint32_t length = 0;
    if (!fits(b, at, 5) || b[at] != 25 || b[at + 1] != 0 || b[at + 2] != 0) return false;
    if (!be16_at(b, at + 3, &length) || !fits(b, at + 5, length)) return false;
    name->assign(reinterpret_cast<const char*>(&b[at + 5]), length);
    *end = at + 5 + length;
    return true;
}

// A name found in the stream matches a known name when it is not empty and
// the known name starts with it.
bool name_is(const std::string& found, const char* known) {
    // The comparison runs one way only: a shortened "shape_rep" in the stream matches
    // "shape_representation", while a found "product_definition" does not match the known
    // "product" because it is longer.
    return !found.empty() && found.size() <= std::strlen(known) && std::strncmp(found.data(), known, found.size()) == 0;
}

// The entity at file offset at when its name is the known one.
bool entity_is(const CatasmFile& file, size_t at, const char* known, size_t* end) {
    std::string name;
    // Offset 0 is what find_catasm_reference returns when it finds nothing, so its result can be
    // passed straight in and a missing reference fails here like a wrong entity.
    return at != 0 && entity_name(file.bytes, at, &name, end) && name_is(name, known);
}

// L16 text at file offset at, the text from at + 2.
bool text_at(const std::vector<unsigned char>& b, size_t at, std::string* text) {
    uint32_t length = 0;
    if (!be16_at(b, at, &length) || !fits(b, at + 2, length)) return false;
    text->assign(reinterpret_cast<const char*>(&b[at + 2]), length);
    return true;
}

}  // namespace

// ---- Loading ----

int load_file_bytes(const char* path, bool top_file, std::vector<unsigned char>* bytes) {
    (void)top_file;
    bytes->clear();
    // Only regular files: a device or a pipe named by an assembly could block the read.
    struct stat st {};
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) || get_cat_file_kind(path, 0) == KW_CAT_KIND_UNREADABLE) {
        log_error("Error failed to open file %s\n", path ? path : "");
        return 2;
    }
    std::FILE* in = std::fopen(path, "rb");
    if (!in) {
        log_error("Error failed to open file %s\n", path);
        return 2;
    }
    int status = 0;
    long size = -1;
    if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
    // A failed seek to the end leaves size at -1, so both seek failures and a failed ftell end as
    // status 5.
    if (size < 0 || std::fseek(in, 0, SEEK_SET) != 0) {
        status = 5;
    } else {
        try {
            bytes->resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            status = 3;
        }
        // An empty file is not an error here: status stays 0 with no bytes, and read_catasm_header
        // then rejects it because N1 cannot be read.
        if (status == 0 && size > 0) {
            const size_t got = std::fread(bytes->data(), 1, bytes->size(), in);
            if (got != bytes->size()) status = std::ferror(in) ? 5 : 4;
        }
    }
    std::fclose(in);
    if (status == 3) log_error("Error failed to allocate buffer memory for %s\n", path);
    if (status == 4) log_error("Error unexpected end of file occured reading %s\n", path);
    if (status == 5) log_error("Error unknown file error occured reading %s\n", path);
    // A short or failed read may have filled part of the buffer; clearing it means a nonzero
    // status always comes with empty bytes.
    if (status != 0) bytes->clear();
    return status;
}

// ---- Header and directory ----

int read_catasm_header(CatasmFile* file, int debug_level) {
    const std::vector<unsigned char>& b = file->bytes;
    uint32_t n1 = 0, n2 = 0, n3 = 0, e = 0;
    // The limit on the three lengths keeps the base below about 3 MB, so the sums built on it
    // further down cannot overflow through N1, N2 or N3.
    if (!be32_at(b, 32, &n1) || !be32_at(b, 36, &n2) || !be32_at(b, 40, &n3) || n1 > kCodeLimit || n2 > kCodeLimit ||
        n3 > kCodeLimit) {
        log_error("Error: assembly file %s has no readable header\n", file->path.c_str());
        return -1;
    }
    file->base = kCodeOffset + n1 + n2 + n3;
    // The code must lie wholly inside the file before it is copied, and e, the length that places
    // the directory, must be readable at base + 24.
    if (!fits(b, kCodeOffset, n1) || !be32_at(b, file->base + 24, &e)) {
        log_error("Error: assembly file %s ends inside its header\n", file->path.c_str());
        return -1;
    }
    file->code.assign(reinterpret_cast<const char*>(&b[kCodeOffset]), n1);
    file->stream_begin = file->base + 61;
    // The directory starts at base + e + 16 and the stream at base + 61, so e must be at least 45:
    // 44 would put the directory at base + 60, before the stream begins. A directory exactly at
    // the end of the file passes this test but then yields no entries and fails below.
    const size_t directory = file->base + static_cast<size_t>(e) + 16;
    if (directory > b.size() || directory < file->stream_begin) {
        log_error("Error: assembly file %s: its entity area (length %u) does not fit in the file\n",
                  file->path.c_str(), e);
        return -1;
    }
    file->stream_end = directory;
    file->keys.clear();
    file->entries = 0;
    // Each entry takes 16 bytes, of which the key (first four) and the offset from base (next
    // four) are kept. Fewer than 16 bytes left over at the end are ignored. The loop condition
    // already guarantees both reads, so their results are not tested.
    for (size_t at = directory; fits(b, at, 16); at += 16) {
        uint32_t key = 0, offset = 0;
        be32_at(b, at, &key);
        be32_at(b, at + 4, &offset);
        if (debug_level >= 2) log_debug("(b %d) %3d %3d %3d %3d\n", static_cast<int>(offset), b[at], b[at + 1], b[at + 2], b[at + 3]);
        file->keys.emplace(key, offset);
        ++file->entries;
    }
    if (file->entries == 0) {
        log_error("Error: assembly file %s has no directory entries\n", file->path.c_str());
        return -1;
    }
    return 0;
}

// ---- References ----

size_t find_catasm_reference(const CatasmFile& file, int n, size_t entity) {
    // Returns the file offset of the n-th reference that follows the entity's name, counting from
    // 1, or 0 when there is none. The walk starts right behind the name and goes on only while it
    // meets 27 or 28, so it ends at the 25 that opens the next entity. Each branch moves at least
    // one byte on, so it always terminates.
    const std::vector<unsigned char>& b = file.bytes;
    std::string name;
    size_t at = 0;
    if (n < 1 || !entity_name(b, entity, &name, &at)) return 0;
    int seen = 0;
    while (at < b.size() && (b[at] == 27 || b[at] == 28)) {
        if (b[at] == 27) {
            at += 1;
            continue;
        }
        if (at + 1 >= b.size()) break;
        const unsigned char kind = b[at + 1];
        uint32_t length = 0;
        // These tokens carry a 16-bit length at + 4 and that many bytes after it: length 5 makes
        // the token 11 bytes. They must be skipped whole, or bytes of their text would be taken
        // for tokens.
        if (kind == 25 || kind == 26) {
            if (!be16_at(b, at + 4, &length)) break;
            at += 6 + length;
        } else if (kind == 33) {
            at += 6;
        } else if (kind == 34) {
            uint32_t key = 0;
            if (!be32_at(b, at + 2, &key)) break;
            at += 6;
            const auto found = file.keys.find(key);
            if (found == file.keys.end()) continue;   // unknown key: passed over
            // Only keys present in the directory are counted. With references unknown, A, B,
            // asking for n = 2 gives B.
            if (++seen < n) continue;
            // Directory offsets count from base, not from the start of the file. An offset outside
            // the file gives 0 at once; later references are not tried in its place.
            const size_t target = file.base + found->second;
            return target < b.size() && target >= file.base ? target : 0;
        } else if (kind == 27) {
            if (at + 2 < b.size() && b[at + 2] == 25) {
                if (!be16_at(b, at + 5, &length)) break;
                at += 17 + length;
            } else {
                at += 2;
            }
        } else {
            at += 1;
        }
    }
    return 0;
}

// ---- Entity readers ----

int read_catasm_transformation(const CatasmFile& file, size_t entity, double rows[12]) {
    // The values are stored as a count at n + 15 followed by 9-byte items from n + 17, a double
    // behind one leading byte in each. Item 2 therefore has its double at n + 17 + 18 + 1 = n +
    // 36.
    const std::vector<unsigned char>& b = file.bytes;
    size_t n = 0;
    if (!entity_is(file, entity, "transformation", &n)) return -2;
    uint32_t count = 0;
    // The whole counted list must fit, even though at most 12 values are used.
    if (!be16_at(b, n + 15, &count) || !fits(b, n + 17, static_cast<size_t>(count) * 9)) {
        log_error("Error: transformation at offset %zu holds more values than the file\n", entity);
        return -3;
    }
    // These defaults are an identity matrix with a zero translation. A transformation with fewer
    // than 12 values keeps them for the rest, so a count of 9 gives no shift.
    double values[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const uint32_t used = count < 12 ? count : 12;
    for (uint32_t i = 0; i < used; ++i) {
        values[i] = read_buffer_double(&b[n + 17 + 9 * i + 1]);
        if (!std::isfinite(values[i])) {
            log_error("Error: transformation at offset %zu holds a value that is not a finite number\n", entity);
            return -4;
        }
    }
    // rows is written only once every value has passed, so a failed read leaves the caller's
    // placement untouched.
    std::memcpy(rows, values, sizeof values);
    return 0;
}

// name_offset is the distance from the end of the entity name to the length of the product name.
// It differs by kind of file: the occurrence path passes 5, the single-part path passes 4. Returns
// -2 for another entity and -3 for a name that does not fit.
int read_catasm_product_name(const CatasmFile& file, size_t entity, size_t name_offset, std::string* name) {
    size_t n = 0;
    if (!entity_is(file, entity, "product", &n)) return -2;
    if (!text_at(file.bytes, n + name_offset, name)) {
        log_error("Error: product name at offset %zu reaches past the end of the file\n", entity);
        return -3;
    }
    return 0;
}

// Form 1, used for single-part files, holds a bare file name. Form 2, used for occurrences, holds
// a longer text with the file name up to ';' and the code up to ':'. A wrong or missing entity
// returns -10 without a message, which the callers log themselves; -5 is logged here.
int read_ds_external_location(const CatasmFile& file, size_t entity, int form, CatasmOccurrence* record) {
    const std::vector<unsigned char>& b = file.bytes;
    size_t n = 0;
    if (!entity_is(file, entity, "DS_ExternalLocation", &n)) return -10;
    if (form == 1) {
        if (!text_at(b, n + 12, &record->file_name)) {
            log_error("Error: file name of the DS_ExternalLocation at offset %zu reaches past the end of the file\n",
                      entity);
            return -5;
        }
        record->code.clear();
        record->has_code = false;
        return 0;
    }
    uint32_t length = 0;
    if (!be16_at(b, n + 4, &length) || !fits(b, n + 6, length)) {
        log_error("Error: DS_ExternalLocation at offset %zu reaches past the end of the file\n", entity);
        return -5;
    }
    // The file name starts at n + 39 and its ';' must come before n + length, 6 bytes short of the
    // text's end. With length 60, a ';' at n + 50 gives an 11-character name, and a ':' at n + 56
    // gives a 5-character code. A length of 39 or less fails before any byte is compared.
    const size_t limit = n + length;
    const size_t text_end = n + 6 + length;
    size_t semicolon = n + 39;
    while (semicolon < limit && b[semicolon] != ';') ++semicolon;
    if (semicolon >= limit) {
        log_error("Error: DS_ExternalLocation at offset %zu names no file\n", entity);
        return -5;
    }
    record->file_name.assign(reinterpret_cast<const char*>(&b[n + 39]), semicolon - (n + 39));
    size_t colon = semicolon + 1;
    while (colon < text_end && b[colon] != ':') ++colon;
    // Without a ':' the code runs to the end of the text. An empty code counts as no code.
    record->code.assign(reinterpret_cast<const char*>(&b[semicolon + 1]), colon - (semicolon + 1));
    record->has_code = !record->code.empty();
    return 0;
}

// Follows the references from an occurrence's product definition: the first leads to the
// formation, whose own first leads to the product; the second leads to the file location. Any
// failure to read the product name becomes -4, while the location's status is passed on unchanged.
// The record may be partly filled on failure.
int read_catasm_product_reference(const CatasmFile& file, size_t entity, CatasmOccurrence* record) {
    size_t n = 0;
    if (!entity_is(file, entity, "product_definition_with_associated_documents", &n)) {
        log_error("Error offset returned is not for product_definition_with_associated_documents\n");
        return -2;
    }
    const size_t formation = find_catasm_reference(file, 1, entity);
    if (!entity_is(file, formation, "product_definition_formation_with_specified_source", &n)) {
        log_error("Error failed to find product_definition_formation_with_specified_source\n");
        return -3;
    }
    const size_t product = find_catasm_reference(file, 1, formation);
    if (read_catasm_product_name(file, product, 5, &record->product_name) != 0) {
        log_error("Error failed to find product\n");
        return -4;
    }
    const size_t location = find_catasm_reference(file, 2, entity);
    const int status = read_ds_external_location(file, location, 2, record);
    if (status == -10) log_error("Error failed to find DS_ExternalLocation\n");
    return status;
}

// ---- The scan ----

namespace {

// Reads one context_dependent_shape_representation at file offset entity
// into record: the status of the transformation (first) and the product
// (second) step.
void read_occurrence(const CatasmFile& file, size_t entity, CatasmOccurrence* record, int* first, int* second) {
    *first = 0;
    // The placement is reached through reference 1 and then that entity's reference 3; the names
    // and the file through reference 2. The second step runs even if the first failed, so both
    // problems are logged for one occurrence.
    const size_t rrwt = find_catasm_reference(file, 1, entity);
    size_t n = 0;
    if (rrwt == 0) {
        log_error("Error failed to get offset for rrwt\n");
        *first = -1;
    } else if (!entity_is(file, rrwt, "representation_relationship_with_transformation", &n)) {
        log_error("Error failed to find transformation block\n");
        *first = -2;
    } else {
        const size_t transformation = find_catasm_reference(file, 3, rrwt);
        if (transformation == 0) {
            log_error("Error failed to find transformation block offset\n");
            *first = -1;
        } else {
            const int status = read_catasm_transformation(file, transformation, record->rows);
            if (status == -2) log_error("Error offset returned is not for transformation\n");
            *first = status;
        }
    }
    const size_t nauo = find_catasm_reference(file, 2, entity);
    if (nauo == 0) {
        log_error("Error failed to find next_assembly_usage_occurrence offset\n");
        *second = -1;
        return;
    }
    if (!entity_is(file, nauo, "next_assembly_usage_occurrence", &n)) {
        log_error("Error failed to find next_assembly_usage_occurrence\n");
        *second = -2;
        return;
    }
    uint32_t l1 = 0;
    // Another text, l1 bytes long, precedes the instance name and is skipped together with the 4
    // bytes behind it. For l1 = 3 the name's length is at n + 14 and its characters start at n +
    // 16.
    if (!be16_at(file.bytes, n + 5, &l1) || !text_at(file.bytes, n + 11 + l1, &record->instance_name)) {
        log_error("Error: instance name at offset %zu reaches past the end of the file\n", nauo);
        *second = -3;
        return;
    }
    *second = read_catasm_product_reference(file, find_catasm_reference(file, 2, nauo), record);
}

void log_token_bytes(const std::vector<unsigned char>& b, size_t from, size_t count) {
    for (size_t i = 0; i < count && from + i < b.size(); ++i) log_debug(" %3d", b[from + i]);
    log_debug("\n");
}

}  // namespace

// Walks the stream token by token and appends one record for each occurrence that reads
// completely. Only when the stream holds no occurrence does it fall back to a single-part record.
// The caller's records are added to, not cleared.
int scan_catasm_entities(const CatasmFile& file, std::vector<CatasmOccurrence>* records, int debug_level) {
    const std::vector<unsigned char>& b = file.bytes;
    const size_t end = file.stream_end;
    const bool trace = debug_level >= 2;
    size_t at = file.stream_begin;
    size_t shape_representation = 0, product = 0;
    int occurrences = 0, kept = 0, last_status = -1;
    std::string name;
    while (at < end) {
        const unsigned char c = b[at];
        const unsigned char before = at > 0 ? b[at - 1] : 0;
        uint32_t length = 0;
        size_t next = at + 1;
        // A 25 right after a 28 is the kind byte of a two-byte token, not the start of an entity
        // name. The test against end also covers the length read on the next line.
        if (c == 25 && before != 28 && at + 5 <= end && b[at + 1] == 0 && b[at + 2] == 0) {
            be16_at(b, at + 3, &length);
            next = at + 5 + length;
            if (next > end) {
                log_error("Error: entity name of length %u at offset %zu reaches past the end of the stream in %s\n",
                          length, at, file.path.c_str());
                at += 1;
                continue;
            }
            name.assign(reinterpret_cast<const char*>(&b[at + 5]), length);
            if (trace) log_debug("%zu - 25 0 0 %u %s\n", at, length, name.c_str());
            // Since shortened names match, the order of these tests decides doubtful ones: a found
            // "shape_" is taken as shape_representation and never reaches the shape_part test that
            // stops the scan.
            if (name_is(name, "context_dependent_shape_representation")) {
                ++occurrences;
                CatasmOccurrence record;
                int first = 0, second = 0;
                read_occurrence(file, at, &record, &first, &second);
                // The placement status takes precedence over the product status. A failed
                // occurrence is dropped and the scan goes on to the next.
                last_status = first != 0 ? first : second;
                if (first == 0 && second == 0) {
                    records->push_back(std::move(record));
                    ++kept;
                }
            } else if (name_is(name, "shape_representation")) {
                // The first one met is kept, as for product below; the single-part fallback uses
                // these two offsets.
                if (shape_representation == 0) shape_representation = at;
            } else if (name_is(name, "product")) {
                if (product == 0) product = at;
            } else if (name_is(name, "shape_part")) {
                // Nothing behind a shape_part is scanned, so occurrences after it would not be
                // recorded.
                break;
            }
        } else if (c == 28 && at + 1 < end) {
            const unsigned char kind = b[at + 1];
            const bool zeros = at + 3 < end && b[at + 2] == 0 && b[at + 3] == 0;
            if (kind == 24 && zeros) {
                if (trace) log_debug("%zu -  28  24   0   0\n", at);
                next = at + 10;
            } else if ((kind == 25 || kind == 26) && zeros && be16_at(b, at + 4, &length)) {
                // The token is jumped whole so that a 25 or 28 inside its text is not read as a
                // new token. The length is tested against end at the bottom of the loop.
                next = at + 6 + length;
                if (trace && kind == 25 && next <= end) {
                    log_debug("%zu - 28 25 0 0 %u %.*s\n", at, length, static_cast<int>(length),
                              reinterpret_cast<const char*>(&b[at + 6]));
                }
                if (trace && kind == 26) {
                    log_debug("%zu -  28  26   0   0 %u", at, length);
                    log_token_bytes(b, at + 6, next <= end ? length : 0);
                }
            } else if (kind == 33) {
                if (trace) log_debug("%zu -  28  33", at), log_token_bytes(b, at + 2, 4);
                next = at + 6;
            } else if (kind == 34) {
                if (trace) log_debug("%zu -  28  34", at), log_token_bytes(b, at + 2, 4);
                next = at + 6;
            } else if (kind == 27) {
                if (trace) log_debug("%zu -  28  27\n", at);
                next = at + 2;
            }
        } else if (c == 23 && before != 28 && at + 5 <= end && b[at + 1] == 0 && b[at + 2] == 0) {
            be16_at(b, at + 3, &length);
            // The same 9-byte items as in a transformation: 12 values make a token of 5 + 108 =
            // 113 bytes.
            next = at + 5 + 9 * static_cast<size_t>(length);
            if (trace) log_debug("%zu -  23   0   0  %u\n", at, length);
        } else if (c == 27) {
            if (trace) log_debug("%zu -  27\n", at);
        }
        if (next > end) {
            // Not a token after all, or a damaged one: passed over by a byte.
            log_error("Error: length %u at offset %zu reaches past the end of the entity stream in %s\n", length, at,
                      file.path.c_str());
            next = at + 1;
        }
        at = next;
    }
    // One good occurrence is enough for 0, so failures beside it show only in the log. If none was
    // kept, the status of the last one is returned: failures -2, -3, -5 give -5.
    if (occurrences > 0) return kept > 0 ? 0 : last_status;
    // With neither occurrences nor a shape_representation the result is 0 and no record is added,
    // so callers must look at records as well as the status.
    if (shape_representation == 0) return 0;
    // A single-part file: one record for the model its shape_representation names.
    CatasmOccurrence record;
    record.single_part = true;
    // The product name is optional here: a failed read does not stop the file location from being
    // used. Only the location decides the status and whether the record is added.
    if (product != 0) read_catasm_product_name(file, product, 4, &record.product_name);
    const size_t location = find_catasm_reference(file, 1, shape_representation);
    const int status = read_ds_external_location(file, location, 1, &record);
    if (status == -10) log_error("Error failed to find DS_ExternalLocation\n");
    if (status == 0) records->push_back(std::move(record));
    return status;
}

// CATIA V4 session file reader: the opening (identification, section
// positions and header), the directory walk that collects the placements,
// and the build of details and dittos from the models they name.
#include "catia4/read/session_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "catia4/model/codecs.h"
#include "catia4/model/model_damage.h"
#include "catia4/read/assembly_reader.h"
#include "catia4/read/read_context.h"
#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/gco_block.h"
#include "gco/gco_types.h"
#include "gco/objects/assembly_objects.h"
#include "transform/entity_transforms.h"
#include "transform/transform_record.h"
#include "gco/well_known_attributes.h"

namespace {

constexpr int64_t kRecord = 80;
constexpr int kHeaderRecordsKind5 = 27;
constexpr int kHeaderRecordsOther = 25;
constexpr int kDirectoryEntryType = 16381;
constexpr int kPlacementType = 8385;
constexpr int kTraceLevel = 30;

// ---- The open session file ----

struct SessionFile {
    std::FILE* file = nullptr;
    int64_t size = 0;            // bytes in the file
    int kind = 0;                // session kind of the located block
    int64_t position = 0;        // P of the block search
    int64_t header = 0;          // H
    int64_t data = 0;            // D, first Data record
    int64_t data_end = 0;        // end of the Data section's content
    int64_t index = 0;           // X, first Index record
    int64_t index_end = 0;       // end of the Index section's content
    int64_t index_length = 0;    // rounded length of the Index section in bytes
    std::vector<unsigned char> header_records;   // the session header
    int32_t ira[10] = {};        // SES_IRA words
    bool trace = false;          // debug level 30
};

bool tracing(const SessionFile& s) { return s.trace; }

// Positioned read: 0; -1 at the end of the file (nothing or not all there);
// -2 on a read error.
int ses_read_cat_file(SessionFile& s, int64_t position, int64_t count, unsigned char* buffer) {
    if (tracing(s)) screen_print("ses_read_cat_file 0 addr %lld nbytes %lld\n", static_cast<long long>(position),
                                 static_cast<long long>(count));
    if (position < 0 || count < 0 || position > s.size || count > s.size - position) return -1;
    if (count == 0) return 0;
    if (fseeko(s.file, static_cast<off_t>(position), SEEK_SET) != 0) return -2;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), s.file);
    if (got != static_cast<size_t>(count)) return std::ferror(s.file) ? -2 : -1;
    return 0;
}

// A 32-bit big-endian word at position; false when it cannot be read.
bool read_word(SessionFile& s, int64_t position, int32_t* value) {
    unsigned char b[4];
    if (ses_read_cat_file(s, position, 4, b) != 0) return false;
    *value = static_cast<int32_t>(load_be32(b));
    return true;
}

// Bytes a section occupies with its length record: (len + 159) / 80 * 80.
int64_t rounded(int32_t length) { return (static_cast<int64_t>(length) + 159) / kRecord * kRecord; }

// ---- Identification ----

const unsigned char kAsciiCatia[6] = {'C', 'A', 'T', 'I', 'A', ' '};
const unsigned char kEbcdicCatia[6] = {0xC3, 0xC1, 0xE3, 0xC9, 0xC1, 0x40};
const unsigned char kAsciiBlanks[6] = {' ', ' ', ' ', ' ', ' ', ' '};
const unsigned char kEbcdicBlanks[6] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40};

bool same_groups(const unsigned char* text, const char* expected, int groups) {
    return std::memcmp(text, expected, static_cast<size_t>(2 * groups)) == 0;
}

int kind_from_environment() {
    const char* v = std::getenv("QOM_CATIA_FILE_TYPE");
    if (!v) return -1;
    if (std::strcmp(v, "model") == 0) return KW_SESSION_KIND_MODEL;
    if (std::strcmp(v, "mvs_model") == 0) return KW_SESSION_KIND_MVS_MODEL;
    if (std::strcmp(v, "session") == 0) return KW_SESSION_KIND_SESSION;
    if (std::strcmp(v, "export") == 0) return KW_SESSION_KIND_EXPORT;
    return -1;
}

}  // namespace

int classify_session_block(const unsigned char a[6], const unsigned char b[6], const unsigned char c[6]) {
    const int forced = kind_from_environment();
    if (forced >= 0) return forced;
    // A is compared in groups of two bytes; the comparison stops after the
    // first group that matches none of the four forms, and B and C are
    // compared over the groups seen.
    const unsigned char* forms[4] = {kAsciiCatia, kEbcdicCatia, kAsciiBlanks, kEbcdicBlanks};
    bool alive[4] = {true, true, true, true};
    int groups = 0;
    for (int g = 0; g < 3; ++g) {
        groups = g + 1;
        bool any = false;
        for (int f = 0; f < 4; ++f) {
            alive[f] = alive[f] && std::memcmp(a + 2 * g, forms[f] + 2 * g, 2) == 0;
            any = any || alive[f];
        }
        if (!any) break;
    }
    const bool modses = same_groups(c, "MODSES", groups);
    if (alive[0]) return modses ? KW_SESSION_KIND_SESSION : KW_SESSION_KIND_MODEL;
    if (alive[1]) return modses ? KW_SESSION_KIND_SESSION : KW_SESSION_KIND_MVS_MODEL;
    if (alive[2]) {
        if (modses && same_groups(b, "SPOOL ", groups)) return KW_SESSION_KIND_SESSION;
        return same_groups(b, "PROJEC", groups) ? KW_SESSION_KIND_EXPORT : 0;
    }
    return modses ? KW_SESSION_KIND_SESSION : 0;
}

namespace {

bool is_model_kind(int kind) {
    return kind == KW_SESSION_KIND_MODEL || kind == KW_SESSION_KIND_MVS_MODEL || kind == KW_SESSION_KIND_SESSION;
}

// Finds the block of model n: blocks follow one another, each a title and an
// identification record, a blank record and sections, and end with a record
// whose first word is -1 (two such records end the file). P stands on the
// length record of a block's first section while the block is classified.
// 0 with the session kind set and P on the first record of that section;
// a read status, -3 at the end of the file or 7 without the model.
int find_model_block(SessionFile& s, int model) {
    unsigned char a[6], b[6], c[6];
    int32_t len = 0;
    int64_t p = 240;
    if (ses_read_cat_file(s, 80, 6, a) != 0 || ses_read_cat_file(s, 136, 6, b) != 0 ||
        ses_read_cat_file(s, 320, 6, c) != 0 || !read_word(s, p, &len))
        return -1;
    int counter = 1;
    bool first = true;
    for (;;) {
        const int kind = classify_session_block(a, b, c);
        if (tracing(s)) screen_print("find_model_block 1 %lld %d %.6s\n", static_cast<long long>(p), kind, a);
        if (counter == model && is_model_kind(kind)) {
            s.kind = first ? kind
                           : (kind == KW_SESSION_KIND_MODEL ? 2 : kind == KW_SESSION_KIND_MVS_MODEL ? 4 : kind);
            s.position = p + kRecord;
            if (tracing(s)) screen_print("found_model_block %d\n", s.kind);
            return 0;
        }
        std::memset(a, 0, sizeof a);
        first = false;
        if (is_model_kind(kind)) ++counter;
        // A negative length other than the end mark would not move P forward.
        if (len < 0) return 7;
        p += rounded(len);
        if (!read_word(s, p, &len)) return -1;
        if (len == -1) {
            p += kRecord;
            int32_t next = 0;
            if (!read_word(s, p, &next)) return -1;
            if (next == -1) return -3;
            if (ses_read_cat_file(s, p + kRecord, 6, a) != 0) return -1;
            p += 3 * kRecord;
            if (!read_word(s, p, &len)) return -1;
        }
    }
}

// A section length at position that must be usable: not negative.
bool section_length(SessionFile& s, int64_t position, int32_t* len) {
    return read_word(s, position, len) && *len >= 0;
}

// The end of a section's content, reported and cut at the end of the file
// when its length reaches past it.
int64_t bounded_section_end(const SessionFile& s, int64_t start, int32_t len, const char* name) {
    if (start + len <= s.size) return start + len;
    log_error("Error: the %s section of the session is longer than the file - read to the end of the file\n", name);
    raise_read_error();
    return std::max<int64_t>(start, s.size);
}

// H, D and X of the located block. false when a length cannot be read or
// is negative.
bool ses_get_block_length(SessionFile& s) {
    int64_t p = s.position;
    s.header = p - 4 * kRecord;
    int32_t len = 0;
    if (s.kind == KW_SESSION_KIND_SESSION) {
        if (!section_length(s, p - kRecord, &len)) return false;
        p += rounded(len);
    }
    if (!section_length(s, p - kRecord, &len)) return false;
    s.data = p + rounded(len);
    if (!section_length(s, s.data - kRecord, &len)) return false;
    s.data_end = bounded_section_end(s, s.data, len, "Data");
    s.index = s.data + rounded(len);
    if (!section_length(s, s.index - kRecord, &len)) return false;
    s.index_end = bounded_section_end(s, s.index, len, "Index");
    s.index_length = rounded(len);
    if (tracing(s)) {
        screen_print("ses_get_block_length %lld %lld %lld\n", static_cast<long long>(s.header),
                     static_cast<long long>(s.data), static_cast<long long>(s.index));
        screen_print("data block length %lld %lld\n", static_cast<long long>(s.data),
                     static_cast<long long>(s.index - s.data));
        screen_print("index block length %lld %lld\n", static_cast<long long>(s.index),
                     static_cast<long long>(s.index_length));
    }
    return s.header >= 0;
}

int32_t header_word(const SessionFile& s, int record, int offset) {
    const size_t at = static_cast<size_t>((record - 1) * kRecord + offset);
    return static_cast<int32_t>(load_be32(&s.header_records[at]));
}

// Reads the header records and takes the SES_IRA words, reporting those that
// disagree with their check copies. 0, or 7 + the index of the record that
// could not be read.
int read_session_header(SessionFile& s) {
    const int count = s.kind == KW_SESSION_KIND_SESSION ? kHeaderRecordsKind5 : kHeaderRecordsOther;
    s.header_records.assign(static_cast<size_t>(count * kRecord), 0);
    for (int i = 0; i < count; ++i) {
        if (ses_read_cat_file(s, s.header + i * kRecord, kRecord, &s.header_records[static_cast<size_t>(i * kRecord)]) !=
            0) {
            s.header_records.clear();
            return 7 + i;
        }
    }
    const int r = s.kind == KW_SESSION_KIND_SESSION ? 14 : 12;
    s.ira[0] = header_word(s, r, 24);
    s.ira[3] = header_word(s, r, 32);
    s.ira[4] = header_word(s, r, 52);
    s.ira[5] = header_word(s, r, 68);
    s.ira[6] = header_word(s, r, 40);
    s.ira[7] = header_word(s, r, 44);
    s.ira[2] = header_word(s, r + 1, 8);
    s.ira[8] = header_word(s, r + 1, 60);
    s.ira[9] = header_word(s, r + 3, 40);
    s.ira[1] = header_word(s, r + 3, 72);
    const int32_t master = header_word(s, r + 1, 56);
    if (s.ira[2] != master) screen_print("Error master work space SES_IRA %d %d\n", s.ira[2], master);
    const int32_t draft1 = header_word(s, r + 1, 16), draft2 = header_word(s, r + 1, 64);
    if (s.ira[3] != draft1 || s.ira[3] != draft2) screen_print("Error draft SES_IRA %d %d %d\n", s.ira[3], draft1, draft2);
    const struct {
        const char* name;
        int word, record, offset;
    } checks[] = {{"axis", 6, r + 1, 72}, {"misc 2", 7, r + 1, 76}, {"view", 4, r + 2, 4}, {"set", 5, r + 2, 20}};
    for (const auto& c : checks) {
        const int32_t v = header_word(s, c.record, c.offset);
        if (s.ira[c.word] != v) screen_print("Error %s SES_IRA %d %d\n", c.name, s.ira[c.word], v);
    }
    return 0;
}

void close_session(SessionFile& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.header_records.clear();
}

// Opens, locates and checks the session. 1 for a session of kind 5; 0 for
// another kind and -1 after the message of a failure (the file is then
// closed again).
int open_session(SessionFile& s, const char* path) {
    s = SessionFile{};
    s.trace = get_cat_debug_level() == kTraceLevel;
    int status = 0;
    s.file = path ? std::fopen(path, "rb") : nullptr;
    if (!s.file) {
        status = 2;
    } else {
        if (fseeko(s.file, 0, SEEK_END) == 0) s.size = static_cast<int64_t>(ftello(s.file));
        if (s.size < 0) s.size = 0;
        if (find_model_block(s, 1) != 0) {
            status = 3;
        } else if (!ses_get_block_length(s)) {
            status = 4;
        } else {
            status = read_session_header(s);
        }
        // The trace belongs to the opening only.
        if (s.trace && run_options.debug_level == kTraceLevel) run_options.debug_level = 0;
        s.trace = false;
    }
    if (status != 0) {
        const char* name = path ? path : "";
        char line[512];
        switch (status) {
        case 2: std::snprintf(line, sizeof line, "Error failed to open CATIA session %s\n", name); break;
        case 3: std::snprintf(line, sizeof line, "Error failed to read CATIA session %s\n", name); break;
        case 7: std::snprintf(line, sizeof line, "Error failed to read CATIA session %d from %s\n", 1, name); break;
        case 8: std::snprintf(line, sizeof line, "Error CATIA session not valid option\n"); break;
        case 9: std::snprintf(line, sizeof line, "Error CATIA session number %d not valid\n", 1); break;
        default:
            if (path)
                std::snprintf(line, sizeof line, "Error reading CATIA session %s\n", name);
            else
                std::snprintf(line, sizeof line, "Error reading CATIA session\n");
            break;
        }
        screen_error("\n%s", line);
        log_error_progress_only("\n");
        log_error_progress_only("%s", line);
        raise_read_error();
        close_session(s);
        return -1;
    }
    if (s.kind != KW_SESSION_KIND_SESSION) {
        close_session(s);
        return 0;
    }
    return 1;
}

// ---- Index and Data records ----

struct IndexRecord {
    int32_t number = 0;        // record number (8-byte units from 1)
    std::vector<unsigned char> bytes;
    int32_t step = 0;          // units to the next record
    int32_t id = 0;
    int32_t extra_pointers = 0;
};

// Index record n, read whole (at least 44 bytes, for the first pointer).
// false when it lies outside the Index section or cannot be read.
bool read_session_index_record(SessionFile& s, int32_t n, IndexRecord* r) {
    if (n < 1) return false;
    const int64_t at = s.index + (static_cast<int64_t>(n) - 1) * 8;
    unsigned char head[40];
    if (at + 40 > s.index_end || ses_read_cat_file(s, at, 40, head) != 0) return false;
    int pointers = s.kind == KW_SESSION_KIND_SESSION ? head[33] : static_cast<int>(load_be16(head + 32));
    int64_t size = pointers > 0 ? (pointers + 1) / 2 * 8 + 40 : 40;
    if (size < 44) size = 44;
    if (at + size > s.index_end) return false;
    r->bytes.resize(static_cast<size_t>(size));
    if (ses_read_cat_file(s, at, size, r->bytes.data()) != 0) return false;
    const unsigned char* b = r->bytes.data();
    r->number = n;
    r->step = std::abs(b[1] - b[2]) * 256 + b[2];
    r->id = static_cast<int32_t>(load_be32(b + 36));
    r->extra_pointers = std::abs(b[33] - b[34]) * 256 + b[34];
    return true;
}

struct DataRecord {
    std::vector<unsigned char> bytes;
};

// Data record n (its low 24 bits), read whole by its length; false when it
// lies outside the Data section or cannot be read.
bool read_session_data_record(SessionFile& s, int32_t n, DataRecord* r) {
    n &= 0xFFFFFF;
    if (n < 1) return false;
    const int64_t at = s.data + (static_cast<int64_t>(n) - 1) * 8;
    unsigned char head[8];
    if (at + 8 > s.data_end || ses_read_cat_file(s, at, 8, head) != 0) return false;
    const int64_t units = static_cast<int32_t>(load_be32(head + 4));
    if (units < 2 || units > (s.data_end - at) / 8) return false;
    r->bytes.resize(static_cast<size_t>(units * 8));
    return ses_read_cat_file(s, at, units * 8, r->bytes.data()) == 0;
}

// The first sub-record of the type: its offset and its byte length (with the
// 8-byte header, cut at the record's end); false when there is none.
bool find_sub_record(const DataRecord& r, int type, size_t* offset, size_t* length) {
    const size_t size = r.bytes.size();
    const int count = load_be16(&r.bytes[10]);
    size_t o = 16;
    for (int i = 0; i < count && o + 8 <= size; ++i) {
        const int t = load_be16(&r.bytes[o + 2]);
        const int64_t units = static_cast<int32_t>(load_be32(&r.bytes[o + 4]));
        if (units < 1) return false;
        const size_t bytes = static_cast<size_t>(std::min<int64_t>(units * 8, static_cast<int64_t>(size - o)));
        if (t == type) {
            *offset = o;
            *length = bytes;
            return true;
        }
        o += bytes;
    }
    return false;
}

std::string drop_trailing_blanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The name text of a Data record: from byte 24 to its first zero byte, at
// most 8 times the word at byte 20 bytes, without trailing blanks.
std::string first_sub_record_text(const DataRecord& r) {
    if (r.bytes.size() <= 24) return std::string();
    const int64_t limit = static_cast<int64_t>(load_be32(&r.bytes[20])) * 8;
    const size_t end = static_cast<size_t>(std::min<int64_t>(24 + std::max<int64_t>(limit, 0),
                                                             static_cast<int64_t>(r.bytes.size())));
    size_t n = 24;
    while (n < end && r.bytes[n] != 0) ++n;
    return drop_trailing_blanks(std::string(reinterpret_cast<const char*>(&r.bytes[24]), n - 24));
}

// ---- The directory walk ----

struct DirectoryWalk {
    SessionFile& s;
    std::vector<int32_t> map;                            // id -> Index record number
    bool position_mode = false;
    std::unordered_map<int32_t, int32_t> data_of_index;  // Index record number -> first Data record
    std::vector<char> placement_seen;                    // per Index record number
    std::vector<SessionOccurrence>* out;
};

// Maps the ids of the Index records to their record numbers, walking from
// record 1 by their steps; from the first record of id 0 on, records map
// their own number to themselves (position mode). The table has an entry per
// byte of the Index section and 100 more, the section taken as far as the
// file holds it (a stored length past the file does not size the table).
void build_id_map(DirectoryWalk& w) {
    const int64_t bytes = std::min(w.s.index_length, w.s.index_end - w.s.index + kRecord);
    w.map.assign(static_cast<size_t>(std::max<int64_t>(bytes, 0) + 100), 0);
    IndexRecord r;
    for (int64_t n = 1; n <= INT32_MAX && read_session_index_record(w.s, static_cast<int32_t>(n), &r); n += r.step) {
        if (r.id == 0) w.position_mode = true;
        const int32_t key = w.position_mode ? r.number : r.id;
        if (key >= 0 && static_cast<size_t>(key) < w.map.size()) w.map[static_cast<size_t>(key)] = r.number;
        if (r.step <= 0) break;
    }
}

// Index record number -> first Data record that names it, walking the Data
// records from record 1 by their lengths.
void build_data_map(DirectoryWalk& w) {
    int64_t at = w.s.data;
    unsigned char head[8];
    while (at + 8 <= w.s.data_end && ses_read_cat_file(w.s, at, 8, head) == 0) {
        const int32_t owner = static_cast<int32_t>(load_be32(head));
        const int64_t units = static_cast<int32_t>(load_be32(head + 4));
        if (units < 1) break;
        w.data_of_index.emplace(owner, static_cast<int32_t>((at - w.s.data) / 8 + 1));
        at += units * 8;
    }
}

int32_t mapped(const DirectoryWalk& w, int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= w.map.size()) return 0;
    return w.map[static_cast<size_t>(id)];
}

int32_t first_pointer(const DirectoryWalk& w, const IndexRecord& r) {
    const int32_t f = load_be16(&r.bytes[42]);
    return w.position_mode ? f + r.bytes[42] : f;
}

int32_t ring_link(const DirectoryWalk& w, const IndexRecord& r) {
    return w.position_mode ? r.bytes[30] * 256 + r.bytes[32] : static_cast<int32_t>(load_be16(&r.bytes[30]));
}

// The Data record of an Index record; false when there is none.
bool data_record_of(DirectoryWalk& w, const IndexRecord& r, DataRecord* d) {
    int32_t n = 0;
    if (w.position_mode) {
        n = r.bytes[22] * 256 + r.bytes[24];
    } else {
        const auto it = w.data_of_index.find(r.number);
        if (it == w.data_of_index.end()) return false;
        n = it->second;
    }
    return read_session_data_record(w.s, n, d);
}

// The 16-bit length at length_at within data[0, e) and the text of that
// length at text_at; false when either reaches past the data.
bool entry_text(const unsigned char* data, size_t e, size_t length_at, size_t text_at, std::string* text,
                size_t* stored_length) {
    if (length_at + 2 > e) return false;
    const size_t n = load_be16(data + length_at);
    *stored_length = n;
    if (text_at > e || n > e - text_at) return false;
    *text = drop_trailing_blanks(std::string(reinterpret_cast<const char*>(data + text_at), n));
    return true;
}

// The instance name, values and ring link of placement k; false when its
// records cannot be read.
bool read_placement(DirectoryWalk& w, int32_t k, SessionOccurrence* occ, int32_t* next) {
    IndexRecord r;
    DataRecord d;
    if (!read_session_index_record(w.s, mapped(w, k), &r) || !data_record_of(w, r, &d)) return false;
    *next = ring_link(w, r);
    occ->instance_name = first_sub_record_text(d);
    size_t at = 0, length = 0;
    if (find_sub_record(d, kPlacementType, &at, &length)) {
        if (length < 8 + 40 + 96) {
            log_error("Error: placement %s of the session is too short for its transform - identity used\n",
                      occ->instance_name.c_str());
            raise_read_error();
            return true;
        }
        for (int i = 0; i < 12; ++i) occ->values[i] = read_buffer_double(&d.bytes[at + 48 + 8 * static_cast<size_t>(i)]);
    }
    return true;
}

// A placement the build can use: finite values and a first row of length
// above 0 (the ditto's scale).
bool usable_placement(const SessionOccurrence& occ) {
    for (double v : occ.values) {
        if (!std::isfinite(v)) return false;
    }
    const double scale = std::sqrt(occ.values[0] * occ.values[0] + occ.values[1] * occ.values[1] +
                                   occ.values[2] * occ.values[2]);
    return std::isfinite(scale) && scale > 0.0;
}

std::string model_file_name(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == ' ') c = static_cast<char>(0xB1);
        if (c == '/') c = static_cast<char>(0xB4);
    }
    return out;
}

// One directory entry (Index record map[f], ring link g): its model and the
// occurrences of its ring of placements.
void read_directory_entry(DirectoryWalk& w, const IndexRecord& entry, int32_t f, int32_t g) {
    DataRecord d;
    if (!data_record_of(w, entry, &d)) {
        log_error("Error: the data of session record %d cannot be read - skipped\n", entry.number);
        raise_read_error();
        return;
    }
    size_t at = 0, length = 0;
    if (!find_sub_record(d, kDirectoryEntryType, &at, &length) || length < 8) return;
    const unsigned char* data = &d.bytes[at + 8];
    const size_t e = length - 8;
    size_t o = 0;
    size_t nick = 0;
    bool nick_seen = false, spol_seen = false, file_end = false;
    size_t end = 0;
    while (o < e) {
        if (o + 6 < e && std::memcmp(data + o, "TYPEC1", 6) == 0) {
            if (o + 8 + 4 < e) {
                if (std::memcmp(data + o + 8, "FILE", 4) == 0) {
                    file_end = true;
                    end = o + 8;
                    break;
                }
                if (std::memcmp(data + o + 8, "SPOL", 4) == 0) {
                    spol_seen = true;
                    if (nick_seen) break;
                }
            }
        } else if (o + 4 < e && std::memcmp(data + o, "NICK", 4) == 0) {
            nick_seen = true;
            nick = o + 4;
            o += 4;
        }
        o += 4;
    }
    SessionOccurrence base;
    base.entry_name = first_sub_record_text(d);
    std::string model;
    bool bad_entry = false;
    if (nick_seen) {
        // A nickname names the model without a directory and takes precedence.
        size_t k = 0;
        bad_entry = !entry_text(data, e, nick + 2, nick + 4, &model, &k);
    } else if (file_end) {
        size_t h = 0, n = 0, m = 0;
        bad_entry = end + 16 > e;
        if (!bad_entry) h = load_be16(data + end + 14);
        bad_entry = bad_entry || !entry_text(data, e, end + 22 + h, end + 24 + h, &model, &n) ||
                    !entry_text(data, e, end + 30 + h + n, end + 32 + h + n, &base.directory, &m);
        base.has_directory = !bad_entry;
    }
    if (bad_entry) {
        log_error("Error: directory entry %s of the session reaches past its data - skipped\n", base.entry_name.c_str());
        raise_read_error();
        return;
    }
    if (!nick_seen && !file_end && spol_seen) {
        log_error("Error: Failed to locate filename in session\n");
        raise_read_error();
    }
    if (model.empty()) return;
    base.model_name = model_file_name(model);
    int32_t k = g;
    while (k != f) {
        const int32_t number = mapped(w, k);
        if (number <= 0) {
            log_error("Error failed to read record\n");
            raise_read_error();
            return;
        }
        if (static_cast<size_t>(number) >= w.placement_seen.size()) w.placement_seen.resize(static_cast<size_t>(number) + 1, 0);
        if (w.placement_seen[static_cast<size_t>(number)]) {
            log_error("Error: the placements of %s in the session do not come back to their entry - the rest is skipped\n",
                      base.model_name.c_str());
            raise_read_error();
            return;
        }
        w.placement_seen[static_cast<size_t>(number)] = 1;
        SessionOccurrence occ = base;
        int32_t next = 0;
        if (!read_placement(w, k, &occ, &next)) {
            log_error("Error failed to read record\n");
            raise_read_error();
            return;
        }
        if (usable_placement(occ)) {
            w.out->push_back(occ);
        } else {
            log_error("Error: placement %s of %s is not a finite transform with a scale - skipped\n",
                      occ.instance_name.c_str(), base.model_name.c_str());
            raise_read_error();
        }
        k = next;
    }
}

// Walks the directory from the master work space record.
void walk_directory(DirectoryWalk& w) {
    IndexRecord master;
    const int32_t start = w.s.ira[2];
    if (!read_session_index_record(w.s, start, &master)) {
        log_error("Error failed to read master work space record\n");
        raise_read_error();
        return;
    }
    if (master.extra_pointers < 2) {
        log_error("Error < 2 extra ptrs on mwsp record\n");
        raise_read_error();
        return;
    }
    std::vector<char> seen;
    int32_t f = first_pointer(w, master);
    while (f != start) {
        IndexRecord entry;
        const int32_t number = mapped(w, f);
        if (number <= 0 || !read_session_index_record(w.s, number, &entry)) {
            log_error("Error failed to read record\n");
            raise_read_error();
            return;
        }
        if (static_cast<size_t>(number) >= seen.size()) seen.resize(static_cast<size_t>(number) + 1, 0);
        if (seen[static_cast<size_t>(number)]) {
            log_error("Error: the session directory does not come back to its start - the rest is skipped\n");
            raise_read_error();
            return;
        }
        seen[static_cast<size_t>(number)] = 1;
        const int32_t g = ring_link(w, entry);
        read_directory_entry(w, entry, f, g);
        if (entry.extra_pointers < 2) {
            log_error("Error < 2 extra ptrs on record\n");
            raise_read_error();
        }
        f = first_pointer(w, entry);
    }
}

}  // namespace

int collect_session_occurrences(const char* path, std::vector<SessionOccurrence>* occurrences) {
    SessionFile s;
    const int opened = open_session(s, path);
    if (opened != 1) return opened;
    DirectoryWalk w{s, {}, false, {}, {}, occurrences};
    build_id_map(w);
    build_data_map(w);
    walk_directory(w);
    close_session(s);
    return 1;
}

// ---- The build ----

namespace {

// Search directories of the session read (KW_CATIA_SEARCH_PATH and the
// search path option), filled once per session file.
SearchPathList search_directories{0, 0, nullptr};

constexpr int kFreeSlotsWanted = 100;
constexpr int kGrowSlots = 1000;

bool room_for_structure(gco_block* block) {
    if (block->max_ents - block->num_ents >= kFreeSlotsWanted) return true;
    return grow_gco_block(block, kGrowSlots) == 0 && block->max_ents - block->num_ents >= kFreeSlotsWanted;
}

bool component_selected() { return run_options.component != 0; }

bool is_component(const std::string& name) {
    return run_options.component_name && name == run_options.component_name;
}

// The candidate paths of a model, in the order they are tried.
std::vector<std::string> model_candidates(const SessionOccurrence& occ) {
    std::vector<std::string> paths;
    const std::string file = occ.model_name + ".model";
    if (occ.has_directory && !run_options.only_use_search_path) paths.push_back(occ.directory + "/" + file);
    for (int i = 0; i < search_directories.count; ++i) {
        paths.push_back(std::string(search_directories.items[i]) + "/" + file);
    }
    if (!run_options.only_use_search_path) paths.push_back(file);
    return paths;
}

// Reads the occurrence's model into the block: the path read, or empty when
// every candidate failed (reported).
std::string read_occurrence_model(const SessionOccurrence& occ, std::vector<int32_t>* members, gco_block* block) {
    log_info(" Leaf node %s %s%s%s\n", occ.model_name.c_str(), occ.directory.c_str(), "/", occ.model_name.c_str());
    for (const std::string& path : model_candidates(occ)) {
        // The component selection is set aside while a model is read.
        const int32_t component = run_options.component;
        run_options.component = 0;
        members->clear();
        int32_t member_count = 0;
        const int status = read_leaf_model("dummy", path.c_str(), &member_count, members, block);
        run_options.component = component;
        if (get_cat_debug_level() > 0) log_debug("Info: Iret : %d %s\n", status, path.c_str());
        if (status == 0) return path;
    }
    log_error("Error: Failed to locate catia model\n");
    log_error("%s\n", occ.model_name.c_str());
    screen_print("    Error Locating: %s\n", occ.model_name.c_str());
    raise_read_error();
    return std::string();
}

// The detail of a model just read (or not found): its slot, or -1.
int32_t make_model_detail(const SessionOccurrence& occ, const std::string& path, const std::vector<int32_t>& members,
                          int32_t first, gco_block* block) {
    std::string line = "   containing " + std::to_string(members.size()) + " dittos ";
    for (int32_t id : members) line += std::to_string(id) + " ";
    log_read("Add detail %d %s\n", block->num_ents, occ.model_name.c_str());
    log_read("%s\n", line.c_str());
    if (!room_for_structure(block)) return -2;
    detail* object = create_detail(2700, static_cast<int>(members.size()), members.data());
    const int32_t id = place_structure_slot(block, object, GCO_DETAIL, 'g', first + 1);
    if (id < 0) return -1;
    set_tag_attribute(block->gco_data, id, occ.model_name.c_str());
    if (!path.empty()) {
        add_file_attributes(path.c_str(), block->gco_data, id);
        if (add_text_attribute_k_u(block->gco_data, id, 21101, "REFASSYNAME", path.c_str(), 'u') != 0)
            log_read("Error creating REFASSYNAME attribute for detail %s\n", occ.model_name.c_str());
    }
    if (add_text_attribute_k_u(block->gco_data, id, 21001, "MPARTNAME", occ.model_name.c_str(), 'u') != 0)
        log_read("Error creating MPARTNAME attribute for detail %s\n", occ.model_name.c_str());
    return id;
}

}  // namespace

int build_session_structure(std::vector<SessionOccurrence>& occurrences, gco_block* block) {
    bool searching = true;
    for (SessionOccurrence& occ : occurrences) {
        const int32_t first = block->num_ents;
        const bool selection = component_selected();
        const bool searched_for = selection && searching && is_component(occ.model_name);
        int32_t found = -1;
        if (selection)
            found = searched_for ? find_detail_by_name(block, occ.model_name.c_str()) : 0;
        else if (run_options.offditto)
            found = find_detail_by_name(block, occ.model_name.c_str());
        int32_t detail_id = found;
        if (found < 0) {
            std::vector<int32_t> members;
            const std::string path = read_occurrence_model(occ, &members, block);
            if (run_options.offditto && !selection) {
                detail_id = make_model_detail(occ, path, members, first, block);
                if (detail_id == -2) return -1;
            }
        }
        if (detail_id >= 0 && !selection) {
            const double* v = occ.values;
            if (get_cat_debug_level() > 0) {
                for (int row = 0; row < 4; ++row) log_debug("%lf %lf %lf\n", v[3 * row], v[3 * row + 1], v[3 * row + 2]);
            }
            if (run_options.offditto) {
                log_read("Add ditto %d %s inst detail %d %s in file %s\n", block->num_ents, occ.instance_name.c_str(),
                         detail_id, occ.entry_name.c_str(), occ.model_name.c_str());
                const double scale = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                double matrix[12];
                for (int i = 0; i < 9; ++i) matrix[i] = v[i] / scale;
                for (int i = 9; i < 12; ++i) matrix[i] = v[i];
                if (!room_for_structure(block)) return -1;
                ditto* object = create_ditto(2710, detail_id, scale, matrix);
                const int32_t id = place_structure_slot(block, object, GCO_DITTO, 'n', first + 1);
                if (id >= 0) set_tag_attribute(block->gco_data, id, occ.instance_name.c_str());
            } else {
                log_info("Explode detail %d of %s\n", detail_id, occ.model_name.c_str());
                const gco_transform transform = transform_from_values(v);
                transform_entity_range(block->gco_data, block->num_ents, first, block->num_ents, &transform);
            }
        } else if (detail_id < 0 && run_options.offditto && !selection) {
            log_error("Error failed to create ditto %s\n", occ.entry_name.c_str());
            raise_read_error();
        }
        if (searched_for) searching = false;
    }
    return 0;
}

int read_session(const char* path, gco_block* block) {
    std::vector<SessionOccurrence> occurrences;
    // Component selection 1 or 2 reads the component alone; 3 keeps its structure.
    if (run_options.component == 1 || run_options.component == 2) {
        run_options.offditto = 0;
        run_options.struct_read = 0;
    } else if (run_options.component == 3) {
        run_options.offditto = 1;
        run_options.struct_read = 1;
    }
    if (search_directories.count == 0) build_search_path("KW_CATIA_SEARCH_PATH", &search_directories);
    const int collected = collect_session_occurrences(path, &occurrences);
    if (collected != 1) return collected;
    if (!occurrences.empty() && build_session_structure(occurrences, block) != 0) {
        log_error("Error failed to malloc enough memory for gco block\n");
        raise_read_error();
    }
    return 0;
}

void forget_session_search_directories() { clear_search_path(&search_directories); }

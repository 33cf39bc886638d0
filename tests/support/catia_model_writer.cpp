// Test-only writer of CATIA V4 model files (layout in catia_model_writer.h).
#include "support/catia_model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

// ---- Encoders ----

void writer_store_be16(unsigned char* out, int value) {
    out[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
    out[1] = static_cast<unsigned char>(value & 0xFF);
}

void writer_store_be32(unsigned char* out, int64_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

void writer_encode_ieee(double value, unsigned char* out) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
}

void writer_encode_ibm(double value, unsigned char* out) {
    std::memset(out, 0, 8);
    if (value == 0.0) return;
    bool negative = value < 0;
    int e = 0;
    double m = std::frexp(std::fabs(value), &e);   // |value| = m * 2^e, m in [0.5, 1)
    int x = static_cast<int>(std::ceil(e / 4.0));    // |value| = f * 16^x, f in [1/16, 1)
    double f = std::ldexp(m, e - 4 * x);
    uint64_t fraction = static_cast<uint64_t>(std::ldexp(f, 56));
    out[0] = static_cast<unsigned char>((x + 64) | (negative ? 0x80 : 0));
    for (int i = 1; i < 8; ++i) out[i] = static_cast<unsigned char>(fraction >> (56 - 8 * i));
}

unsigned char writer_ascii_to_ebcdic(char c) {
    if (c >= 'A' && c <= 'I') return static_cast<unsigned char>(0xC1 + (c - 'A'));
    if (c >= 'J' && c <= 'R') return static_cast<unsigned char>(0xD1 + (c - 'J'));
    if (c >= 'S' && c <= 'Z') return static_cast<unsigned char>(0xE2 + (c - 'S'));
    if (c >= 'a' && c <= 'i') return static_cast<unsigned char>(0x81 + (c - 'a'));
    if (c >= 'j' && c <= 'r') return static_cast<unsigned char>(0x91 + (c - 'j'));
    if (c >= 's' && c <= 'z') return static_cast<unsigned char>(0xA2 + (c - 's'));
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(0xF0 + (c - '0'));
    static const char signs[] = ".<(+&!$*);-/,%_>?:#@'=\"";
    static const unsigned char codes[] = {0x4B, 0x4C, 0x4D, 0x4E, 0x50, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x61,
                                          0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};
    for (size_t i = 0; i < sizeof codes; ++i) {
        if (signs[i] == c) return codes[i];
    }
    return 0x40;
}

// ---- Sub-record builder ----

static CatiaWriterItem make_item(CatiaWriterItem::Kind kind) {
    CatiaWriterItem item;
    item.kind = kind;
    return item;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_double(double value) {
    CatiaWriterItem item = make_item(CatiaWriterItem::number);
    item.value = value;
    items.push_back(item);
    return *this;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_doubles(const std::vector<double>& values) {
    for (double v : values) add_double(v);
    return *this;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_int32(int32_t value) {
    CatiaWriterItem item = make_item(CatiaWriterItem::int32);
    item.integer = value;
    items.push_back(item);
    return *this;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_int16(int value) {
    CatiaWriterItem item = make_item(CatiaWriterItem::int16);
    item.integer = value;
    items.push_back(item);
    return *this;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_text(const std::string& text) {
    CatiaWriterItem item = make_item(CatiaWriterItem::text);
    item.characters = text;
    items.push_back(item);
    return *this;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_raw(const std::vector<unsigned char>& bytes) {
    CatiaWriterItem item = make_item(CatiaWriterItem::raw);
    item.bytes = bytes;
    items.push_back(item);
    return *this;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::add_zeros(int count) {
    CatiaWriterItem item = make_item(CatiaWriterItem::zeros);
    item.integer = count;
    items.push_back(item);
    return *this;
}

static size_t item_size(const CatiaWriterItem& item) {
    switch (item.kind) {
        case CatiaWriterItem::number: return 8;
        case CatiaWriterItem::int32: return 4;
        case CatiaWriterItem::int16: return 2;
        case CatiaWriterItem::text: return item.characters.size();
        case CatiaWriterItem::raw: return item.bytes.size();
        case CatiaWriterItem::zeros: return static_cast<size_t>(item.integer);
    }
    return 0;
}

CatiaWriterSubRecord& CatiaWriterSubRecord::pad_to_cell() {
    size_t n = 0;
    for (const CatiaWriterItem& item : items) n += item_size(item);
    if (n % 8) add_zeros(static_cast<int>(8 - n % 8));
    return *this;
}

static std::vector<unsigned char> encode_items(const std::vector<CatiaWriterItem>& items, CatiaForm form) {
    std::vector<unsigned char> out;
    for (const CatiaWriterItem& item : items) {
        size_t at = out.size();
        out.resize(at + item_size(item), 0);
        unsigned char* p = out.data() + at;
        switch (item.kind) {
            case CatiaWriterItem::number:
                if (form == CatiaForm::mvs) {
                    writer_encode_ibm(item.value, p);
                } else {
                    writer_encode_ieee(item.value, p);
                }
                break;
            case CatiaWriterItem::int32: writer_store_be32(p, item.integer); break;
            case CatiaWriterItem::int16: writer_store_be16(p, static_cast<int>(item.integer)); break;
            case CatiaWriterItem::text:
                for (size_t i = 0; i < item.characters.size(); ++i) {
                    p[i] = form == CatiaForm::mvs ? writer_ascii_to_ebcdic(item.characters[i])
                                                  : static_cast<unsigned char>(item.characters[i]);
                }
                break;
            case CatiaWriterItem::raw:
                if (!item.bytes.empty()) std::memcpy(p, item.bytes.data(), item.bytes.size());
                break;
            case CatiaWriterItem::zeros: break;
        }
    }
    out.resize((out.size() + 7) / 8 * 8, 0);
    return out;
}

// ---- Writing a model ----
//
// A model is written in walks over its entities, so that its entities need
// not all be held: the first walk lays out the records (each entity's Index
// record number, its Data record number and the next Index record of its
// ring, three words per entity), the next ones write the Data section and
// the Index section in file order, each record made when it is written.
// Continuation records, which follow all entities' records in both
// sections, take a walk of their own in each section when a model has any.

namespace {

// Where the file's bytes go: appended to a vector or written to a file.
class ByteSink {
  public:
    explicit ByteSink(std::vector<unsigned char>* bytes) : bytes_(bytes) {}
    explicit ByteSink(std::FILE* file) : file_(file) {}
    void write(const unsigned char* p, size_t n) {
        if (n == 0) return;
        if (bytes_) bytes_->insert(bytes_->end(), p, p + n);
        else if (ok_ && std::fwrite(p, 1, n, file_) != n) ok_ = false;
        position_ += static_cast<int64_t>(n);
    }
    void write(const std::vector<unsigned char>& b) { write(b.data(), b.size()); }
    void zeros(size_t n) {
        static const unsigned char none[4096] = {};
        while (n > 0) {
            const size_t k = std::min(n, sizeof none);
            write(none, k);
            n -= k;
        }
    }
    int64_t position() const { return position_; }
    bool ok() const { return ok_; }

  private:
    std::vector<unsigned char>* bytes_ = nullptr;   // in memory
    std::FILE* file_ = nullptr;                     // or to a file
    bool ok_ = true;                                // no write failed
    int64_t position_ = 0;                          // bytes written
};

// Ends the current 80-byte record: zeros up to the next multiple of 80.
void end_record(ByteSink& sink) {
    const int64_t rest = sink.position() % 80;
    if (rest != 0) sink.zeros(static_cast<size_t>(80 - rest));
}

void write_text_record(ByteSink& sink, const std::string& text, CatiaForm form) {
    unsigned char rec[80];
    for (int i = 0; i < 80; ++i) {
        char c = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
        rec[i] = form == CatiaForm::mvs ? writer_ascii_to_ebcdic(c) : static_cast<unsigned char>(c);
    }
    sink.write(rec, 80);
}

// A section's length record (blanks, or zeros, after the length).
void write_length_record(ByteSink& sink, int64_t length, bool zero_fill) {
    unsigned char rec[80];
    std::memset(rec, zero_fill ? 0x00 : 0x40, sizeof rec);
    writer_store_be32(rec, length);
    sink.write(rec, 80);
}

// An Index record of the given length in units, its length stored at 0.
std::vector<unsigned char> index_record(int length) {
    std::vector<unsigned char> rec(static_cast<size_t>(length) * 8, 0);
    writer_store_be16(rec.data(), length);
    return rec;
}

void store_word(std::vector<unsigned char>& rec, int n, int64_t value) { writer_store_be32(&rec[4 * static_cast<size_t>(n)], value); }

// Length in units of an entity's Index record: room for its highest link
// word (at least word 11), or more when asked.
int index_length_of(const CatiaWriterEntity& e) {
    int top_word = 11;
    for (const CatiaWriterLink& l : e.links) top_word = std::max(top_word, l.word);
    return std::max(top_word / 2 + 1, e.index_length);
}

// Bytes of the Data record of the sub-records (what encode_data_record makes).
size_t data_record_size(const std::vector<CatiaWriterSubRecord>& subs) {
    size_t n = 16;
    for (const CatiaWriterSubRecord& s : subs) {
        size_t data = 0;
        for (const CatiaWriterItem& item : s.items) data += item_size(item);
        n += 8 + (data + 7) / 8 * 8;
    }
    return n;
}

std::vector<unsigned char> encode_data_record(int32_t owner, const std::vector<CatiaWriterSubRecord>& subs,
                                              CatiaForm form) {
    std::vector<unsigned char> rec(16, 0);
    writer_store_be32(rec.data(), owner);
    writer_store_be16(rec.data() + 8, 1);
    writer_store_be16(rec.data() + 10, static_cast<int>(subs.size()));
    for (const CatiaWriterSubRecord& s : subs) {
        std::vector<unsigned char> data = encode_items(s.items, form);
        unsigned char header[8] = {};
        writer_store_be16(header + 2, s.type);
        int64_t units = static_cast<int64_t>(data.size() / 8 + 1);
        writer_store_be32(header + 4, s.length_override >= 0 ? s.length_override : units);
        rec.insert(rec.end(), header, header + 8);
        rec.insert(rec.end(), data.begin(), data.end());
    }
    writer_store_be32(rec.data() + 4, static_cast<int64_t>(rec.size() / 8));
    return rec;
}

// Calls f(index, entity) for every entity of a model, in order.
using EntityVisitor = std::function<void(size_t, const CatiaWriterEntity&)>;
using EntityWalk = std::function<void(const EntityVisitor&)>;

// The records of a model as the first walk lays them out.
struct ModelPlan {
    std::vector<int32_t> ring_next;        // per entity: its ring's next Index record (word 7), 0 on no ring
    std::vector<int32_t> ring_first;       // per ring (the root's own ring first): first entity's record, 0 none
    std::vector<int32_t> misc_records;     // the misc entities' Index records
    std::vector<int32_t> misc_data;        // their Data records
    std::vector<int32_t> ring_name_data;   // per ring head: the Data record of its name, 0 none
    int32_t project_record = 0;            // project record, 0 none
    int32_t project_data = 0;              // its Data record
    int32_t misc_head_data = 0;            // Data record of the misc ring head, 0 none
    int32_t root_data = 0;                 // Data record of the root record, 0 none
    int64_t continuations = 0;             // continuation records in all
    int64_t continuation_units = 0;        // units of their Data records
    int32_t first_continuation = 0;        // Index record of the first continuation
    int32_t first_continuation_data = 0;   // Data record of the first continuation
};

// The Data record of a ring head's name: the name as its identifier.
std::vector<CatiaWriterSubRecord> ring_name_record(const std::string& name) {
    CatiaWriterSubRecord ident;
    ident.type = 1;
    ident.add_text(name).pad_to_cell();
    return {ident};
}

// The entity's ring: 0 for the root's own ring (-2), h + 1 for ring h of the
// master workspace, -1 when it is on none.
int ring_slot(const CatiaWriterEntity& e, const CatiaWriterModel& model) {
    if (e.ring == -2) return 0;
    if (e.ring >= 0 && e.ring < std::max(model.rings, 0)) return e.ring + 1;
    return -1;
}

// First walk: record numbers of every record, the rings and the lengths.
ModelPlan plan_model(const CatiaWriterModel& model, const EntityWalk& walk, CatiaWriterLayout& layout) {
    ModelPlan plan;
    int32_t next_index = 1;
    auto add_index = [&](int length) {
        const int32_t r = next_index;
        next_index += length;
        return r;
    };
    layout.workspace_ring_record = add_index(6);
    layout.root_record = add_index(6);
    layout.ring_heads.clear();
    for (int r = 0; r < std::max(model.rings, 0); ++r) layout.ring_heads.push_back(add_index(6));
    layout.misc_record = add_index(6);
    layout.view_record = add_index(6);
    plan.project_record = model.project_subrecords.empty() ? 0 : add_index(6);
    for (size_t i = 0; i < model.misc_entities.size(); ++i) plan.misc_records.push_back(add_index(6));

    int32_t next_data = 3;   // after the 16 unused bytes
    layout.index_records.clear();
    layout.entity_numbers.clear();
    const size_t rings = layout.ring_heads.size() + 1;
    plan.ring_first.assign(rings, 0);
    std::vector<int64_t> last_on_ring(rings, -1);
    walk([&](size_t i, const CatiaWriterEntity& e) {
        const int32_t record = add_index(index_length_of(e));
        layout.index_records.push_back(record);
        layout.entity_numbers.push_back(0);
        plan.ring_next.push_back(0);
        if (e.has_data) {
            layout.entity_numbers[i] = next_data;
            next_data += static_cast<int32_t>(data_record_size(e.subrecords) / 8);
        }
        plan.continuations += static_cast<int64_t>(e.continuations.size());
        for (const auto& subs : e.continuations) plan.continuation_units += static_cast<int64_t>(data_record_size(subs) / 8);
        const int slot = ring_slot(e, model);
        if (slot < 0) return;
        if (last_on_ring[static_cast<size_t>(slot)] < 0) plan.ring_first[static_cast<size_t>(slot)] = record;
        else plan.ring_next[static_cast<size_t>(last_on_ring[static_cast<size_t>(slot)])] = record;
        last_on_ring[static_cast<size_t>(slot)] = static_cast<int64_t>(i);
    });
    for (size_t slot = 0; slot < rings; ++slot) {
        const int64_t last = last_on_ring[slot];
        if (last >= 0)
            plan.ring_next[static_cast<size_t>(last)] = slot == 0 ? layout.root_record : layout.ring_heads[slot - 1];
    }
    plan.first_continuation = next_index;
    next_index += static_cast<int32_t>(6 * plan.continuations);

    auto add_data = [&](const std::vector<CatiaWriterSubRecord>& subs) {
        const int32_t r = next_data;
        next_data += static_cast<int32_t>(data_record_size(subs) / 8);
        return r;
    };
    if (!model.misc_subrecords.empty()) plan.misc_head_data = add_data(model.misc_subrecords);
    for (const CatiaWriterEntity& e : model.misc_entities) plan.misc_data.push_back(add_data(e.subrecords));
    if (plan.project_record) plan.project_data = add_data(model.project_subrecords);
    plan.ring_name_data.assign(layout.ring_heads.size(), 0);
    for (size_t h = 0; h < model.ring_names.size() && h < layout.ring_heads.size(); ++h)
        if (!model.ring_names[h].empty()) plan.ring_name_data[h] = add_data(ring_name_record(model.ring_names[h]));
    if (!model.root_subrecords.empty()) plan.root_data = add_data(model.root_subrecords);
    plan.first_continuation_data = next_data;
    next_data += static_cast<int32_t>(plan.continuation_units);
    // The Data block reaches at least as far as the Index block.
    layout.index_length = next_index;
    layout.data_length = std::max(next_data, next_index);
    return plan;
}

// Second and third walks: the Data section (Data block from record 1).
void write_data_section(const CatiaWriterModel& model, const EntityWalk& walk, const ModelPlan& plan,
                        const CatiaWriterLayout& layout, ByteSink& sink) {
    const CatiaForm form = model.form;
    const int64_t start = sink.position();
    sink.zeros(16);
    walk([&](size_t i, const CatiaWriterEntity& e) {
        if (!e.has_data) return;
        std::vector<unsigned char> rec = encode_data_record(layout.index_records[i], e.subrecords, form);
        if (e.subrecord_count >= 0) writer_store_be16(rec.data() + 10, e.subrecord_count);
        sink.write(rec);
    });
    if (!model.misc_subrecords.empty()) sink.write(encode_data_record(layout.misc_record, model.misc_subrecords, form));
    for (size_t i = 0; i < model.misc_entities.size(); ++i)
        sink.write(encode_data_record(plan.misc_records[i], model.misc_entities[i].subrecords, form));
    if (plan.project_record) sink.write(encode_data_record(plan.project_record, model.project_subrecords, form));
    for (size_t h = 0; h < plan.ring_name_data.size(); ++h)
        if (plan.ring_name_data[h]) sink.write(encode_data_record(layout.ring_heads[h], ring_name_record(model.ring_names[h]), form));
    if (plan.root_data) sink.write(encode_data_record(layout.root_record, model.root_subrecords, form));
    if (plan.continuations > 0) {
        int32_t record = plan.first_continuation;
        walk([&](size_t, const CatiaWriterEntity& e) {
            for (const auto& subs : e.continuations) {
                sink.write(encode_data_record(record, subs, form));
                record += 6;
            }
        });
    }
    // Zeros up to the Data length.
    sink.zeros(static_cast<size_t>(start + 8 * static_cast<int64_t>(layout.data_length - 1) - sink.position()));
}

// The records before the entities' in the Index block: the workspace ring,
// the root, the ring heads, the misc ring head, the current view, the
// project record and the misc entities.
std::vector<unsigned char> head_records(const CatiaWriterModel& model, const ModelPlan& plan,
                                        const CatiaWriterLayout& layout) {
    const int32_t first = layout.workspace_ring_record;
    const int32_t end = layout.index_records.empty() ? plan.first_continuation : layout.index_records.front();
    std::vector<unsigned char> block(8 * static_cast<size_t>(end - first), 0);
    auto at = [&](int32_t record, int byte) { return &block[8 * static_cast<size_t>(record - first) + static_cast<size_t>(byte)]; };
    auto word = [&](int32_t record, int n, int64_t value) { writer_store_be32(at(record, 4 * n), value); };
    for (int32_t r = first; r < end; r += 6) writer_store_be16(at(r, 0), 6);
    // Type 0 for the workspace ring, the root and the heads: the zeros already there.
    word(layout.workspace_ring_record, 7, layout.workspace_ring_record);
    word(layout.workspace_ring_record, 11, layout.workspace_ring_record);
    const int32_t first_head = layout.ring_heads.empty() ? layout.root_record : layout.ring_heads.front();
    word(layout.root_record, 7, plan.ring_first[0] ? plan.ring_first[0] : layout.root_record);
    word(layout.root_record, 11, first_head);
    if (plan.project_record) word(layout.root_record, 6, plan.project_record);
    if (plan.root_data) word(layout.root_record, 5, plan.root_data);
    for (size_t h = 0; h < layout.ring_heads.size(); ++h) {
        const int32_t head = layout.ring_heads[h];
        const int32_t next_head = h + 1 < layout.ring_heads.size() ? layout.ring_heads[h + 1] : layout.root_record;
        word(head, 7, plan.ring_first[h + 1] ? plan.ring_first[h + 1] : head);
        word(head, 11, next_head);
        if (plan.ring_name_data[h]) {
            word(head, 5, plan.ring_name_data[h]);
            at(head, 5)[0] = 35;
        }
    }
    word(layout.misc_record, 7, plan.misc_records.empty() ? layout.misc_record : plan.misc_records.front());
    word(layout.misc_record, 11, layout.misc_record);
    if (plan.misc_head_data) word(layout.misc_record, 5, plan.misc_head_data);
    at(layout.view_record, 4)[0] = 83;
    writer_store_be16(at(layout.view_record, 10), model.current_view);
    if (plan.project_record) {
        at(plan.project_record, 4)[0] = 143;
        word(plan.project_record, 5, plan.project_data);
    }
    for (size_t i = 0; i < plan.misc_records.size(); ++i) {
        const int32_t r = plan.misc_records[i];
        at(r, 4)[0] = static_cast<unsigned char>(model.misc_entities[i].type_byte);
        at(r, 5)[0] = static_cast<unsigned char>(model.misc_entities[i].subtype);
        word(r, 5, plan.misc_data[i]);
        word(r, 7, i + 1 < plan.misc_records.size() ? plan.misc_records[i + 1] : layout.misc_record);
    }
    return block;
}

// The Index record of entity i.
std::vector<unsigned char> entity_index_record(const CatiaWriterEntity& e, size_t i, const ModelPlan& plan,
                                               const CatiaWriterLayout& layout, int32_t first_continuation) {
    std::vector<unsigned char> rec = index_record(index_length_of(e));
    unsigned char* p = rec.data();
    p[4] = static_cast<unsigned char>(e.type_byte);
    p[5] = static_cast<unsigned char>(e.subtype);
    writer_store_be16(p + 6, e.view);
    p[10] = static_cast<unsigned char>(e.layer);
    bool shown_in_bit6 = e.type_byte == 131 || e.type_byte == 253;
    unsigned char flags = 0;
    if (e.pickable) flags |= 0x02;
    if (e.shown) flags |= shown_in_bit6 ? 0x40 : 0x04;
    unsigned char colour = 0;
    if (e.colour_byte >= 0) {
        flags |= 0x80;
        colour = static_cast<unsigned char>(e.colour_byte & 0x7F);
    } else if (e.colour > 0) {
        flags |= 0x80;
        colour = static_cast<unsigned char>((e.colour - 1) & 0x7F);
    }
    if (e.blanked) colour |= 0x80;
    p[12] = flags;
    p[13] = colour;
    p[14] = static_cast<unsigned char>(e.thickness);
    p[15] = static_cast<unsigned char>(((e.line_type - 1) & 0x0F) << 4);
    store_word(rec, 5, layout.entity_numbers[i]);
    int top_pointer = 0;
    for (const CatiaWriterLink& l : e.links) {
        int32_t target = l.target;
        if (l.what == CatiaLinkTarget::index_record) target = layout.index_records.at(static_cast<size_t>(l.target));
        if (l.what == CatiaLinkTarget::data_record) target = layout.entity_numbers.at(static_cast<size_t>(l.target));
        store_word(rec, l.word, (static_cast<int64_t>(l.key & 0xFF) << 24) | (target & 0xFFFFFF));
        if (l.word >= 10) top_pointer = std::max(top_pointer, l.word - 9);
    }
    writer_store_be16(rec.data() + 32, e.pointer_count >= 0 ? e.pointer_count : top_pointer);
    // Then, as they override the links: the first continuation (link 11),
    // the next record on the entity's ring (link 7) and a link 7 made to
    // name another entity (a ring damaged into a loop).
    if (!e.continuations.empty()) store_word(rec, 11, first_continuation);
    if (plan.ring_next[i]) store_word(rec, 7, plan.ring_next[i]);
    if (e.ring_next >= 0) store_word(rec, 7, layout.index_records.at(static_cast<size_t>(e.ring_next)));
    return rec;
}

// Further walks: the Index section (Index block from record 1).
void write_index_section(const CatiaWriterModel& model, const EntityWalk& walk, const ModelPlan& plan,
                         const CatiaWriterLayout& layout, ByteSink& sink) {
    sink.write(head_records(model, plan, layout));
    int32_t continuation = plan.first_continuation;
    walk([&](size_t i, const CatiaWriterEntity& e) {
        sink.write(entity_index_record(e, i, plan, layout, continuation));
        continuation += static_cast<int32_t>(6 * e.continuations.size());
    });
    if (plan.continuations == 0) return;
    // Continuation records: type byte 254, link 5 their Data record, link 11
    // the next continuation of the same entity.
    int32_t record = plan.first_continuation;
    int32_t data = plan.first_continuation_data;
    walk([&](size_t, const CatiaWriterEntity& e) {
        for (size_t c = 0; c < e.continuations.size(); ++c) {
            std::vector<unsigned char> rec = index_record(6);
            rec[4] = 254;
            store_word(rec, 5, data);
            if (c + 1 < e.continuations.size()) store_word(rec, 11, record + 6);
            sink.write(rec);
            data += static_cast<int32_t>(data_record_size(e.continuations[c]) / 8);
            record += 6;
        }
    });
}

// The global header (section 1).
std::vector<unsigned char> global_header(const CatiaWriterModel& model, const CatiaWriterLayout& layout) {
    const CatiaForm form = model.form;
    std::vector<unsigned char> header(1280, 0);
    writer_store_be32(&header[40], layout.data_length);
    writer_store_be32(&header[44], layout.index_length);
    writer_store_be32(&header[584], layout.misc_record);
    writer_store_be32(&header[872], layout.workspace_ring_record);
    writer_store_be32(&header[648], layout.root_record);
    writer_store_be32(&header[612], layout.view_record);
    writer_store_be32(&header[888], model.current_layer);
    header[923] = static_cast<unsigned char>(model.visualisation_mode - 1);
    if (model.colour_table) header[892] = header[893] = 1;
    std::memcpy(&header[1024], model.layer_filter.data(), 32);
    auto put_double = [&](size_t offset, double v) {
        if (form == CatiaForm::mvs) {
            writer_encode_ibm(v, &header[offset]);
        } else {
            writer_encode_ieee(v, &header[offset]);
        }
    };
    put_double(1104, model.curve_tolerance);
    put_double(1112, model.point_tolerance);
    put_double(1208, model.unit);
    put_double(1216, model.dimension);
    return header;
}

// Writes one model whose entities `walk` visits (the settings and the misc,
// project and ring-name records are model's).
void write_one_model(const CatiaWriterModel& model, const EntityWalk& walk, ByteSink& sink, CatiaWriterLayout& layout) {
    const CatiaForm form = model.form;
    const ModelPlan plan = plan_model(model, walk, layout);
    layout.title_offset = sink.position();
    const CatiaForm other_form = form == CatiaForm::mvs ? CatiaForm::aix : CatiaForm::mvs;
    write_text_record(sink, model.title, model.title_in_other_form ? other_form : form);
    write_text_record(sink, "CATIA", form);
    write_text_record(sink, "", form);
    const int64_t lengths[3] = {1280, 8 * static_cast<int64_t>(layout.data_length - 1),
                                8 * static_cast<int64_t>(layout.index_length - 1)};
    for (int section = 0; section < 3; ++section) {
        layout.length_record_offsets[static_cast<size_t>(section)] = sink.position();
        write_length_record(sink, lengths[section], model.zero_filled_length_records);
        layout.section_offsets[static_cast<size_t>(section)] = sink.position();
        if (section == 0) sink.write(global_header(model, layout));
        if (section == 1) write_data_section(model, walk, plan, layout, sink);
        if (section == 2) write_index_section(model, walk, plan, layout, sink);
        end_record(sink);
    }
    write_text_record(sink, "", form);
}

// The walk over a model's own entities.
EntityWalk entities_of(const CatiaWriterModel& model) {
    return [&model](const EntityVisitor& visit) {
        for (size_t i = 0; i < model.entities.size(); ++i) visit(i, model.entities[i]);
    };
}

void write_end_record(ByteSink& sink) {
    unsigned char end[80] = {0xFF, 0xFF, 0xFF, 0xFF};
    sink.write(end, 80);
}

}  // namespace

std::vector<unsigned char> write_catia_models(const std::vector<CatiaWriterModel>& models,
                                              std::vector<CatiaWriterLayout>* layouts) {
    std::vector<unsigned char> file;
    ByteSink sink(&file);
    if (layouts) layouts->clear();
    for (const CatiaWriterModel& m : models) {
        CatiaWriterLayout layout;
        write_one_model(m, entities_of(m), sink, layout);
        if (layouts) layouts->push_back(layout);
    }
    write_end_record(sink);
    return file;
}

std::vector<unsigned char> write_catia_model(const CatiaWriterModel& model, CatiaWriterLayout* layout) {
    std::vector<CatiaWriterLayout> layouts;
    std::vector<unsigned char> file = write_catia_models({model}, &layouts);
    if (layout) *layout = layouts.front();
    return file;
}

bool save_catia_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int64_t save_catia_model_in_pieces(const std::string& path, const CatiaWriterModel& head, int64_t pieces,
                                   const std::function<void(CatiaWriterModel&, int64_t)>& add_piece) {
    // The head's entities, then each piece's made afresh at every walk, its
    // links moved from the piece's own indexes to the whole model's.
    const EntityWalk walk = [&](const EntityVisitor& visit) {
        size_t base = 0;
        for (const CatiaWriterEntity& e : head.entities) visit(base++, e);
        for (int64_t k = 0; k < pieces; ++k) {
            CatiaWriterModel piece;
            piece.rings = head.rings;
            add_piece(piece, k);
            const int first = static_cast<int>(base);
            for (CatiaWriterEntity& e : piece.entities) {
                for (CatiaWriterLink& l : e.links)
                    if (l.what != CatiaLinkTarget::value) l.target += first;
                if (e.ring_next >= 0) e.ring_next += first;
                visit(base++, e);
            }
        }
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    ByteSink sink(f);
    CatiaWriterLayout layout;
    write_one_model(head, walk, sink, layout);
    write_end_record(sink);
    const bool closed = std::fclose(f) == 0;
    return sink.ok() && closed ? sink.position() : -1;
}

// ---- Entities ----

CatiaWriterEntity catia_point(double x, double y, double z) {
    CatiaWriterEntity e;
    e.type_byte = 1;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles({x, y, z});
    e.subrecords.push_back(s);
    return e;
}

std::vector<CatiaWriterEntity> catia_points(int n, double x0) {
    std::vector<CatiaWriterEntity> list;
    for (int i = 0; i < n; ++i) list.push_back(catia_point(x0 + i, 1, 2));
    return list;
}

CatiaWriterEntity catia_line(const std::array<double, 3>& start, const std::array<double, 3>& end) {
    CatiaWriterEntity e;
    e.type_byte = 2;
    CatiaWriterSubRecord limits;
    limits.type = 3;
    limits.add_doubles({0.0, 1.0});
    CatiaWriterSubRecord line;
    line.type = 2;
    line.add_doubles({end[0] - start[0], end[1] - start[1], end[2] - start[2], start[0], start[1], start[2]});
    e.subrecords = {limits, line};
    return e;
}

CatiaWriterEntity catia_plane(const std::array<double, 3>& origin, const std::array<double, 3>& u,
                              const std::array<double, 3>& v) {
    CatiaWriterEntity e;
    e.type_byte = 4;
    CatiaWriterSubRecord s;
    s.type = 2;
    for (int i = 0; i < 3; ++i) s.add_doubles({origin[i], u[i], v[i]});
    e.subrecords.push_back(s);
    return e;
}

CatiaWriterEntity catia_curve(const std::vector<CatiaWriterSegment>& segments, double t0, double t1) {
    CatiaWriterEntity e;
    e.type_byte = 3;
    CatiaWriterSubRecord limits;
    limits.type = 3;
    limits.add_int16(1).add_int16(static_cast<int>(segments.size())).add_zeros(4).add_doubles({t0, t1});
    CatiaWriterSubRecord curve;
    curve.type = 2;
    curve.add_int16(static_cast<int>(segments.size())).add_zeros(6);
    for (const CatiaWriterSegment& s : segments) {
        int n = static_cast<int>(s.x.size());
        curve.add_int16(1 + 3 * n).add_int16(n).add_zeros(4);
        curve.add_doubles(s.x).add_doubles(s.y).add_doubles(s.z);
    }
    e.subrecords = {limits, curve};
    return e;
}

CatiaWriterEntity catia_conic(const std::array<double, 7>& values, int plane_entity) {
    CatiaWriterEntity e;
    e.type_byte = 3;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles(std::vector<double>(values.begin(), values.end()));
    e.subrecords.push_back(s);
    CatiaWriterLink plane;
    plane.word = 14;
    plane.target = plane_entity;
    e.links.push_back(plane);
    e.pointer_count = 0;
    return e;
}

CatiaWriterEntity catia_surface(int patches_u, int patches_v, const std::vector<CatiaWriterPatch>& patches) {
    CatiaWriterEntity e;
    e.type_byte = 5;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(patches_u).add_int16(patches_v).add_zeros(4).add_zeros(24);
    for (const CatiaWriterPatch& p : patches) {
        int n = p.mu * p.mv;
        s.add_int16(5 + 3 * n).add_int16(p.mu).add_int16(p.mv).add_zeros(2).add_zeros(32);
        s.add_doubles(p.x).add_doubles(p.y).add_doubles(p.z);
    }
    e.subrecords.push_back(s);
    return e;
}

void catia_set_identifier(CatiaWriterEntity& entity, const std::string& identifier) {
    CatiaWriterSubRecord s;
    s.type = 1;
    s.add_text(identifier).pad_to_cell();
    entity.subrecords.insert(entity.subrecords.begin(), s);
}

// Sub-record 3 of a chain of segments: first and last segment numbers (last
// below 0: the count), t0 and t1.
static CatiaWriterSubRecord segment_limits(int first, int last, int count, double t0, double t1) {
    CatiaWriterSubRecord limits;
    limits.type = 3;
    limits.add_int16(first).add_int16(last < 0 ? count : last).add_zeros(4).add_doubles({t0, t1});
    return limits;
}

CatiaWriterEntity catia_edge(const std::vector<CatiaWriterEdgeSegment>& segments, double t0, double t1, int first,
                             int last) {
    CatiaWriterEntity e;
    e.type_byte = 249;
    const int count = static_cast<int>(segments.size());
    CatiaWriterSubRecord limits = segment_limits(first, last, count, t0, t1);
    CatiaWriterSubRecord edge;
    edge.type = 2;
    edge.add_int16(count).add_zeros(6);
    for (const CatiaWriterEdgeSegment& g : segments) {
        int n = static_cast<int>(g.u.size());
        edge.add_int16(2 + 2 * n).add_int16(n).add_zeros(4).add_int16(g.iu).add_int16(g.iv).add_zeros(4);
        edge.add_doubles(g.u).add_doubles(g.v);
    }
    e.subrecords = {limits, edge};
    return e;
}

CatiaWriterEntity catia_constraint(const std::vector<CatiaWriterConstraintPoint>& points) {
    CatiaWriterEntity e;
    e.type_byte = 14;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(0).add_int16(static_cast<int>(points.size())).add_zeros(4);
    for (const CatiaWriterConstraintPoint& p : points) {
        int items = (p.first_kind ? 1 : 0) + (p.second_kind ? 1 : 0) + (p.has_curvature ? 1 : 0);
        s.add_int16(items).add_int16(0).add_int16(p.lock).add_int16(0);
        s.add_doubles({p.point[0], p.point[1], p.point[2]});
        if (p.first_kind) s.add_int16(p.first_kind).add_zeros(6).add_doubles({p.first[0], p.first[1], p.first[2]});
        if (p.second_kind) s.add_int16(p.second_kind).add_zeros(6).add_doubles({p.second[0], p.second[1], p.second[2]});
        if (p.has_curvature) s.add_int16(5).add_zeros(6).add_double(p.curvature);
    }
    e.subrecords.push_back(s);
    return e;
}

namespace {

// Multiplicities (16-bit each, padded to 8 bytes), then the distinct knots.
void add_knots(CatiaWriterSubRecord& s, const std::vector<double>& knots, const std::vector<int>& mults) {
    for (int m : mults) s.add_int16(m);
    s.pad_to_cell();
    s.add_doubles(knots);
}

}  // namespace

CatiaWriterEntity catia_nurbs_curve(int degree, const std::vector<std::array<double, 3>>& points,
                                    const std::vector<double>& weights, const std::vector<double>& knots,
                                    const std::vector<int>& multiplicities, double start, double end, int rational) {
    CatiaWriterEntity e;
    e.type_byte = 46;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(0).add_int16(0).add_int16(degree).add_int16(static_cast<int>(knots.size()));
    s.add_int16(static_cast<int>(points.size())).add_zeros(4).add_int16(rational);
    for (const auto& p : points) s.add_doubles({p[0], p[1], p[2]});
    add_knots(s, knots, multiplicities);
    s.add_doubles(weights);
    CatiaWriterSubRecord range;
    range.type = 3;
    range.add_zeros(8).add_doubles({start, end});
    e.subrecords = {s, range};
    return e;
}

CatiaWriterEntity catia_nurbs_surface(int degree_u, int degree_v, int nu, int nv,
                                      const std::vector<std::array<double, 3>>& points,
                                      const std::vector<double>& weights, const std::vector<double>& knots_u,
                                      const std::vector<int>& mults_u, const std::vector<double>& knots_v,
                                      const std::vector<int>& mults_v) {
    CatiaWriterEntity e;
    e.type_byte = 47;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(0).add_int16(0).add_int16(degree_u).add_int16(degree_v);
    s.add_int16(static_cast<int>(knots_u.size())).add_int16(static_cast<int>(knots_v.size()));
    s.add_int16(nu).add_int16(nv).add_zeros(4).add_int16(1).add_zeros(2);
    for (const auto& p : points) s.add_doubles({p[0], p[1], p[2]});
    add_knots(s, knots_u, mults_u);
    add_knots(s, knots_v, mults_v);
    s.add_doubles(weights);
    CatiaWriterSubRecord range;
    range.type = 3;
    range.add_zeros(8).add_doubles({knots_u.front(), knots_u.back(), knots_v.front(), knots_v.back()});
    e.subrecords = {s, range};
    return e;
}

void catia_add_bspline_description(CatiaWriterEntity& entity, const std::vector<CatiaWriterBsplinePart>& parts) {
    CatiaWriterSubRecord s;
    s.type = 75;
    int total = 0;
    for (const CatiaWriterBsplinePart& p : parts) total += 5 + (p.itype == 1 ? 0 : static_cast<int>(p.knots.size()));
    for (size_t k = 0; k < parts.size(); ++k) {
        const CatiaWriterBsplinePart& p = parts[k];
        s.add_int16(k == 0 ? total : 0).add_int16(p.npt).add_int16(p.ndeg).add_int16(0);
        s.add_int16(0).add_int16(p.irat).add_int16(0).add_int16(0);
        s.add_int16(p.itype).add_zeros(6);
        s.add_doubles({p.start, p.end});
        if (p.itype != 1) s.add_doubles(p.knots);
    }
    entity.subrecords.push_back(s);
}

CatiaWriterEntity catia_colour_entity(const std::vector<std::array<int, 3>>& rgb_levels,
                                      const std::vector<int>& mode_colours) {
    CatiaWriterEntity e;
    e.type_byte = 202;
    e.subtype = 1;
    e.ring = -1;
    std::vector<unsigned char> table(12 + 4 * 125, 0);
    for (size_t k = 0; k < rgb_levels.size() && k + 6 <= 125; ++k) {
        const size_t i = k + 6;
        table[10 + 4 * i] = static_cast<unsigned char>(rgb_levels[k][2]);
        table[11 + 4 * i] = static_cast<unsigned char>((rgb_levels[k][1] << 4) | (rgb_levels[k][0] & 0x0F));
    }
    CatiaWriterSubRecord colours;
    colours.type = 17;
    colours.add_raw(table);
    e.subrecords.push_back(colours);
    if (!mode_colours.empty()) {
        CatiaWriterSubRecord modes;
        modes.type = 15;
        std::vector<unsigned char> bytes;
        for (int m : mode_colours) bytes.push_back(static_cast<unsigned char>(m));
        modes.add_raw(bytes);
        e.subrecords.push_back(modes);
    }
    return e;
}

// ---- Facetted solids and pipes ----

CatiaWriterEntity catia_facetted_solid(const std::vector<std::array<double, 3>>& points,
                                       const std::vector<CatiaWriterFace>& faces,
                                       const std::vector<std::array<int, 2>>& edges, std::array<int, 3> counts) {
    CatiaWriterEntity e;
    e.type_byte = 17;
    e.subrecords.push_back(catia_facetted_body(points, faces, edges, counts));
    return e;
}

CatiaWriterPipeSegment catia_pipe_bend_segment(int first_end, int second_end) {
    CatiaWriterPipeSegment s;
    s.kind = 2;
    s.first_end = first_end;
    s.second_end = second_end;
    CatiaWriterSubRecord other;
    other.type = 7;
    other.add_zeros(8);
    s.subrecords = {other};
    return s;
}

int catia_add_pipe(CatiaWriterModel& model, const CatiaWriterPipe& pipe) {
    const int base = static_cast<int>(model.entities.size());
    const int head = base + 1;
    const int first_segment = base + 2;
    const int first_node = first_segment + static_cast<int>(pipe.segments.size());
    const int first_end = first_node + static_cast<int>(pipe.nodes.size());
    CatiaWriterEntity p;
    p.type_byte = 131;
    p.layer = pipe.layer;
    if (!pipe.identifier.empty()) catia_set_identifier(p, pipe.identifier);
    p.links = {{10, head}, {11, head}, {12, head}};
    model.entities.push_back(p);
    CatiaWriterEntity h;
    h.type_byte = 23;
    h.ring = -1;
    h.has_data = false;
    h.pointer_count = 0;
    h.links = {{11, pipe.segments.empty() ? head : first_segment}};
    model.entities.push_back(h);
    for (size_t i = 0; i < pipe.segments.size(); ++i) {
        const CatiaWriterPipeSegment& seg = pipe.segments[i];
        CatiaWriterEntity s;
        s.type_byte = 24;
        s.subtype = seg.kind;
        s.ring = -1;
        s.colour = seg.colour;
        s.subrecords = seg.subrecords;
        if (!seg.identifier.empty()) catia_set_identifier(s, seg.identifier);
        const int next = i + 1 < pipe.segments.size() ? first_segment + static_cast<int>(i) + 1 : head;
        s.links = {{11, next}, {12, first_end + seg.first_end}, {13, first_end + seg.second_end}};
        if (seg.node >= 0) s.links.push_back({14, first_node + seg.node});
        model.entities.push_back(s);
    }
    for (size_t i = 0; i < pipe.nodes.size(); ++i) {
        CatiaWriterEntity n;
        n.type_byte = 24;
        n.subtype = 4;
        n.ring = -1;
        if (i < pipe.node_colours.size()) n.colour = pipe.node_colours[i];
        if (!pipe.nodes[i].empty()) catia_set_identifier(n, pipe.nodes[i]);
        if (n.subrecords.empty()) {
            CatiaWriterSubRecord d;
            d.type = 5;
            d.add_zeros(8);
            n.subrecords.push_back(d);
        }
        model.entities.push_back(n);
    }
    for (const CatiaWriterPipeEnd& end : pipe.ends) {
        CatiaWriterEntity r;
        r.type_byte = 21;
        r.ring = -1;
        if (end.has_point) {
            CatiaWriterSubRecord d;
            d.type = 2;
            d.add_doubles({end.point[0], end.point[1], end.point[2], end.direction[0], end.direction[1],
                           end.direction[2]});
            r.subrecords.push_back(d);
        }
        CatiaWriterSubRecord diameter;
        diameter.type = 41;
        diameter.add_doubles({0.0, 0.0, end.diameter, 0.0});
        r.subrecords.push_back(diameter);
        model.entities.push_back(r);
    }
    return base;
}

CatiaWriterEntity catia_gpr(const std::vector<CatiaWriterSegment>& segments, double diameter) {
    CatiaWriterEntity e = catia_curve(segments);
    e.type_byte = 24;
    e.subtype = 103;
    CatiaWriterSubRecord s;
    s.type = 41;
    s.add_doubles({0.0, diameter, 0.0});
    e.subrecords.push_back(s);
    return e;
}

// ---- Sweep entities ----

// Filler of the data doubles that no reader takes: any misplaced read shows.
static constexpr double kSweepFiller = -777.0;

CatiaWriterEntity catia_str_sweep(const std::array<double, 3>& origin, const std::array<double, 3>& end,
                                  const std::array<double, 3>& u, const std::vector<std::array<double, 2>>& vertices,
                                  int count_override) {
    CatiaWriterEntity e;
    e.type_byte = 18;
    CatiaWriterSubRecord frame;
    frame.type = 2;
    for (int k = 0; k < 6; ++k) frame.add_double(kSweepFiller);
    for (const auto* p : {&origin, &end, &u}) frame.add_doubles({(*p)[0], (*p)[1], (*p)[2]});
    for (int k = 15; k < 21; ++k) frame.add_double(kSweepFiller);
    CatiaWriterSubRecord section;
    section.type = 41;
    section.add_zeros(32);
    section.add_int16(count_override >= 0 ? count_override : static_cast<int>(vertices.size()));
    section.add_zeros(6);
    for (const auto& xy : vertices) section.add_doubles({xy[0], xy[1]});
    e.subrecords = {frame, section};
    return e;
}

CatiaWriterEntity catia_gpr_sweep(int kind, const std::array<double, 3>& origin, const std::array<double, 3>& u,
                                  const std::array<double, 3>& second, double half_width, double half_height,
                                  double sweep, double centre_distance) {
    CatiaWriterEntity e;
    e.type_byte = 22;
    e.subtype = 101;
    CatiaWriterSubRecord s;
    s.type = kind == 1 ? 11886 : 11915;
    s.add_doubles({kSweepFiller, kSweepFiller});
    for (const auto* p : {&origin, &u, &second}) s.add_doubles({(*p)[0], (*p)[1], (*p)[2]});
    s.add_doubles({half_width, half_height, sweep});
    if (kind != 1) s.add_double(centre_distance);
    e.subrecords = {s};
    return e;
}

// ---- Drawing elements, space texts, composite curves and axis systems ----

CatiaWriterEntity catia_data_entity(int type_byte, const std::vector<double>& values) {
    CatiaWriterEntity e;
    e.type_byte = type_byte;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_doubles(values);
    e.subrecords = {s};
    return e;
}

static CatiaWriterEntity draw_element(int type_byte, const std::vector<double>& values, int view) {
    CatiaWriterEntity e = catia_data_entity(type_byte, values);
    e.view = view;
    return e;
}

CatiaWriterEntity catia_draw_point(double x, double y, int view) { return draw_element(80, {x, y}, view); }

CatiaWriterEntity catia_draw_line(double a, double b, double c, double t0, double t1, int view) {
    return draw_element(81, {a, b, c, t0, t1}, view);
}

CatiaWriterEntity catia_draw_circle(double x, double y, double radius, double start, double end, int view) {
    return draw_element(82, {x, y, radius, start, end}, view);
}

CatiaWriterEntity catia_draw_ellipse(double e, double x, double y, double a, double axis, double start, double end,
                                     int view) {
    return draw_element(86, {e, x, y, a, axis, start, end}, view);
}

CatiaWriterEntity catia_draw_parabola(double x, double y, double p, double axis, double start, double end, int view) {
    return draw_element(87, {0.0, x, y, p, axis, start, end}, view);
}

CatiaWriterEntity catia_draw_hyperbola(double e, double x, double y, double a, double axis, double v0, double v1,
                                       int view) {
    return draw_element(88, {e, x, y, a, axis, v0, v1}, view);
}

CatiaWriterEntity catia_draw_curve(const std::vector<CatiaWriterSegment2>& segments, int first, int last, double t0,
                                   double t1, int view) {
    CatiaWriterEntity e;
    e.type_byte = 89;
    e.view = view;
    const int count = static_cast<int>(segments.size());
    CatiaWriterSubRecord limits = segment_limits(first, last, count, t0, t1);
    CatiaWriterSubRecord curve;
    curve.type = 2;
    curve.add_int16(count).add_zeros(6);
    for (const CatiaWriterSegment2& s : segments) {
        const int n = static_cast<int>(s.x.size());
        curve.add_int16(1 + 2 * n).add_int16(n).add_zeros(4);
        curve.add_doubles(s.x).add_doubles(s.y);
    }
    e.subrecords = {limits, curve};
    return e;
}

void catia_add_texts(CatiaWriterEntity& entity, const std::vector<CatiaWriterText>& texts) {
    CatiaWriterSubRecord s;
    s.type = 4;
    for (const CatiaWriterText& t : texts) {
        const int q = static_cast<int>(t.chars.size());
        const int char_cells = (q + 7) / 8;
        const int units = 5 + char_cells + (t.attributes ? 8 : 0);
        s.add_int16(0).add_int16(t.length_override >= 0 ? t.length_override : units).add_zeros(4);
        s.add_doubles({t.position[0], t.position[1], t.position[2]});
        s.add_int16(0).add_int16(t.count_override >= 0 ? t.count_override : q).add_int32(t.angle);
        if (t.raw) {
            s.add_raw(std::vector<unsigned char>(t.chars.begin(), t.chars.end()));
        } else {
            s.add_text(t.chars);
        }
        s.pad_to_cell();
        if (!t.attributes) continue;
        const int colour_byte = t.colour_byte >= 0 ? t.colour_byte : (t.colour > 0 ? t.colour - 1 : 0);
        const unsigned char flags4 = static_cast<unsigned char>((t.colour == 0 ? 0x80 : 0) | (t.centred ? 1 : 0));
        const unsigned char flags6 = static_cast<unsigned char>((t.fixed ? 1 : 0) | (t.shown ? 2 : 0));
        s.add_raw({0, static_cast<unsigned char>(colour_byte), static_cast<unsigned char>(t.size - 1),
                   static_cast<unsigned char>(t.thickness - 1), flags4, 0, flags6,
                   static_cast<unsigned char>(t.italic ? 1 : 0)});
        std::string font = t.font;
        font.resize(8, ' ');
        s.add_text(font);
        s.add_doubles({t.base[0], t.base[1], t.base[2], t.up[0], t.up[1], t.up[2]});
    }
    entity.subrecords.push_back(s);
}

CatiaWriterEntity catia_axis_system(const std::array<double, 3>& x, const std::array<double, 3>& y,
                                    const std::array<double, 3>& z, const std::array<double, 3>& origin) {
    return catia_data_entity(8, {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2], origin[0], origin[1], origin[2]});
}

CatiaWriterEntity catia_composite_curve(const std::vector<int>& members, int count_override) {
    CatiaWriterEntity e;
    e.type_byte = 12;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(count_override >= 0 ? count_override : static_cast<int>(members.size())).add_zeros(6);
    e.subrecords = {s};
    if (!members.empty()) {
        CatiaWriterLink first;
        first.word = 11;
        first.target = members[0];
        e.links.push_back(first);
    }
    e.pointer_count = 0;
    return e;
}

CatiaWriterEntity catia_composite_member(CatiaWriterEntity curve) {
    curve.type_byte = curve.type_byte == 2 ? 246 : 247;   // -10 line, -9 curve
    curve.ring = -1;
    curve.pointer_count = 0;
    return curve;
}

void catia_chain_composite(CatiaWriterModel& model, const std::vector<int>& members) {
    for (size_t i = 0; i + 1 < members.size(); ++i) {
        CatiaWriterLink next;
        next.word = 11;
        next.target = members[i + 1];
        model.entities[static_cast<size_t>(members[i])].links.push_back(next);
    }
}

int catia_add_composite(CatiaWriterModel& model, const std::vector<CatiaWriterEntity>& members) {
    const int composite = static_cast<int>(model.entities.size());
    std::vector<int> indexes;
    for (size_t k = 0; k < members.size(); ++k) indexes.push_back(composite + 1 + static_cast<int>(k));
    model.entities.push_back(catia_composite_curve(indexes));
    for (const CatiaWriterEntity& m : members) model.entities.push_back(catia_composite_member(m));
    catia_chain_composite(model, indexes);
    return composite;
}

// ---- Detail workspaces and space dittos ----

int catia_add_workspace(CatiaWriterModel& model, const std::vector<CatiaWriterEntity>& members,
                        const std::string& name) {
    const int w = static_cast<int>(model.entities.size());
    const int n = static_cast<int>(members.size());
    CatiaWriterEntity record;
    record.type_byte = 0;
    record.ring = -1;
    record.has_data = !name.empty();
    if (!name.empty()) catia_set_identifier(record, name);
    record.links = {{7, w}, {11, w + 1}};
    record.pointer_count = 0;
    model.entities.push_back(record);
    CatiaWriterEntity head;
    head.type_byte = 0;
    head.ring = -1;
    head.has_data = false;
    head.links = {{7, n > 0 ? w + 2 : w + 1}, {11, w}};
    head.pointer_count = 0;
    model.entities.push_back(head);
    for (int i = 0; i < n; ++i) {
        CatiaWriterEntity e = members[static_cast<size_t>(i)];
        e.ring = -1;
        e.links.push_back({7, i + 1 < n ? w + 3 + i : w + 1});
        model.entities.push_back(e);
    }
    return w;
}

CatiaWriterEntity catia_space_ditto(int workspace, const std::array<double, 12>& values) {
    CatiaWriterEntity d = catia_data_entity(28, std::vector<double>(values.begin(), values.end()));
    d.links = {{10, workspace, 0}};
    return d;
}

// ---- Faces ----

CatiaWriterEntity catia_face(const std::vector<int>& domain_counts, int domain_word_count) {
    CatiaWriterEntity e;
    e.type_byte = 6;
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(domain_word_count >= 0 ? domain_word_count : static_cast<int>(domain_counts.size()));
    for (int c : domain_counts) s.add_int16(c);
    s.pad_to_cell();
    e.subrecords.push_back(s);
    return e;
}

void catia_add_mass_props(CatiaWriterEntity& entity, const std::array<double, 11>& values) {
    CatiaWriterSubRecord s;
    s.type = 13;
    s.add_zeros(8);
    s.add_doubles(std::vector<double>(values.begin(), values.end()));
    entity.subrecords.push_back(s);
}

void catia_add_transparency(CatiaWriterEntity& entity, int32_t word) {
    CatiaWriterSubRecord s;
    s.type = 173;
    s.add_zeros(24).add_int32(word).add_zeros(4);
    entity.subrecords.push_back(s);
}

int catia_add_face(CatiaWriterModel& model, const CatiaWriterBrepFace& brep_face) {
    const int f = static_cast<int>(model.entities.size());
    std::vector<int> counts = brep_face.domain_counts;
    if (counts.empty())
        for (const auto& loop : brep_face.loops) counts.push_back(static_cast<int>(loop.size()));
    CatiaWriterEntity face = catia_face(counts);
    face.layer = brep_face.layer;
    if (!brep_face.identifier.empty()) catia_set_identifier(face, brep_face.identifier);
    face.links.push_back({10, f + 1});
    int word = 11;
    int next = f + 2;
    for (const auto& loop : brep_face.loops)
        for (size_t k = 0; k < loop.size(); ++k) face.links.push_back({word++, next++});
    model.entities.push_back(face);
    CatiaWriterEntity connector;
    connector.type_byte = 250;
    connector.ring = -1;
    connector.has_data = false;
    if (brep_face.link_surface) connector.links.push_back({12, brep_face.surface});
    connector.pointer_count = 0;
    model.entities.push_back(connector);
    int e = f + 2;
    for (const auto& loop : brep_face.loops)
        for (const CatiaWriterEntity& edge : loop) {
            CatiaWriterEntity x = edge;
            x.ring = -1;
            x.layer = brep_face.layer;
            x.links.push_back({11, e});
            x.pointer_count = 0;
            model.entities.push_back(x);
            ++e;
        }
    return f;
}

void catia_link_support_ring(CatiaWriterModel& model, const std::vector<int>& members) {
    for (size_t k = 0; k < members.size(); ++k) {
        CatiaWriterEntity& e = model.entities.at(static_cast<size_t>(members[k]));
        int next = members[(k + 1) % members.size()];
        bool set = false;
        for (CatiaWriterLink& l : e.links)
            if (l.word == 11) {
                l = {11, next};
                set = true;
            }
        if (!set) e.links.push_back({11, next});
    }
}

// ---- Volumes ----

CatiaWriterSubRecord catia_shell_record(int type, const std::vector<int>& shell_counts,
                                        const std::vector<int>& orientations) {
    CatiaWriterSubRecord s;
    s.type = type;
    const size_t n = shell_counts.size();
    s.add_int16(static_cast<int>(n));
    for (int c : shell_counts) s.add_int16(c);
    const size_t start = 8 * ((n + 1) / 4) + 8;
    s.add_zeros(static_cast<int>(start - 2 * (n + 1)));
    std::vector<unsigned char> bytes;
    for (int o : orientations) bytes.push_back(static_cast<unsigned char>(o));
    s.add_raw(bytes);
    s.pad_to_cell();
    return s;
}

CatiaWriterEntity catia_volume(const std::vector<int>& faces, const std::vector<int>& shell_counts,
                               const std::vector<int>& orientations) {
    CatiaWriterEntity v;
    v.type_byte = 7;
    v.subrecords = {catia_shell_record(2, shell_counts, orientations)};
    int word = 10;
    for (int f : faces) v.links.push_back({word++, f});
    return v;
}

namespace {

std::array<double, 3> side_point(const CatiaWriterPlanarSide& s, const std::array<double, 2>& c) {
    return {s.origin[0] + s.u[0] * c[0] + s.v[0] * c[1], s.origin[1] + s.u[1] * c[0] + s.v[1] * c[1],
            s.origin[2] + s.u[2] * c[0] + s.v[2] * c[1]};
}

std::vector<std::array<double, 2>> uv_square(double u0, double v0, double u1, double v1) {
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}

}  // namespace

std::vector<int> catia_add_planar_faces(CatiaWriterModel& model, const std::vector<CatiaWriterPlanarSide>& sides) {
    using Key = std::array<long, 3>;
    std::map<std::pair<Key, Key>, std::vector<int>> rings;
    // Points within 0.001, or within the model's identical-point tolerance
    // when that is finer (a part smaller than 0.001), are one.
    const double step = std::min(0.001, model.point_tolerance);
    auto key = [step](const std::array<double, 3>& p) {
        return Key{std::lround(p[0] / step), std::lround(p[1] / step), std::lround(p[2] / step)};
    };
    std::vector<int> faces;
    for (const CatiaWriterPlanarSide& s : sides) {
        const int plane = static_cast<int>(model.entities.size());
        model.entities.push_back(catia_plane(s.origin, s.u, s.v));
        CatiaWriterBrepFace f;
        f.surface = plane;
        for (const auto& loop : s.loops) {
            std::vector<CatiaWriterEntity> edges;
            for (size_t k = 0; k < loop.size(); ++k) {
                const auto& a = loop[k];
                const auto& b = loop[(k + 1) % loop.size()];
                edges.push_back(catia_edge({CatiaWriterEdgeSegment{{a[0], b[0] - a[0]}, {a[1], b[1] - a[1]}, 1, 1}}));
            }
            f.loops.push_back(edges);
        }
        const int face = catia_add_face(model, f);
        faces.push_back(face);
        int edge = face + 2;
        for (const auto& loop : s.loops)
            for (size_t k = 0; k < loop.size(); ++k, ++edge) {
                Key a = key(side_point(s, loop[k])), b = key(side_point(s, loop[(k + 1) % loop.size()]));
                if (b < a) std::swap(a, b);
                rings[{a, b}].push_back(edge);
            }
    }
    for (const auto& r : rings)
        if (r.second.size() > 1) catia_link_support_ring(model, r.second);
    return faces;
}

int catia_add_planar_volume(CatiaWriterModel& model, const std::vector<CatiaWriterPlanarSide>& sides,
                            const std::vector<int>& orientations, std::vector<int>* face_indexes,
                            std::vector<int> shell_counts) {
    const std::vector<int> faces = catia_add_planar_faces(model, sides);
    if (shell_counts.empty()) shell_counts = {static_cast<int>(faces.size())};
    model.entities.push_back(catia_volume(faces, shell_counts, orientations));
    if (face_indexes) *face_indexes = faces;
    return static_cast<int>(model.entities.size()) - 1;
}

std::vector<CatiaWriterPlanarSide> catia_box_sides(double L, const std::array<double, 3>& o) {
    const auto sq = uv_square(0, 0, L, L);
    return {
        {{o[0], o[1], o[2]}, {0, 1, 0}, {1, 0, 0}, {sq}},
        {{o[0], o[1], o[2] + L}, {1, 0, 0}, {0, 1, 0}, {sq}},
        {{o[0], o[1], o[2]}, {1, 0, 0}, {0, 0, 1}, {sq}},
        {{o[0], o[1] + L, o[2]}, {0, 0, 1}, {1, 0, 0}, {sq}},
        {{o[0], o[1], o[2]}, {0, 0, 1}, {0, 1, 0}, {sq}},
        {{o[0] + L, o[1], o[2]}, {0, 1, 0}, {0, 0, 1}, {sq}},
    };
}

std::vector<CatiaWriterPlanarSide> catia_holed_box_sides() {
    std::vector<CatiaWriterPlanarSide> s = catia_box_sides(10);
    const std::vector<std::array<double, 2>> hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};   // clockwise in (u,v)
    s[0].loops.push_back(hole);
    s[1].loops.push_back(hole);
    s.push_back({{3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {uv_square(3, 0, 7, 10)}});
    s.push_back({{7, 0, 0}, {0, 0, 1}, {0, 1, 0}, {uv_square(0, 3, 10, 7)}});
    s.push_back({{0, 3, 0}, {0, 0, 1}, {1, 0, 0}, {uv_square(0, 3, 10, 7)}});
    s.push_back({{0, 7, 0}, {1, 0, 0}, {0, 0, 1}, {uv_square(3, 0, 7, 10)}});
    return s;
}

std::array<std::vector<double>, 2> arc_coefficients(double r, double a0, double a1, bool reversed) {
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0);
    std::array<std::array<double, 2>, 4> p = {{{r * std::cos(a0), r * std::sin(a0)},
                                               {r * (std::cos(a0) - k * std::sin(a0)), r * (std::sin(a0) + k * std::cos(a0))},
                                               {r * (std::cos(a1) + k * std::sin(a1)), r * (std::sin(a1) - k * std::cos(a1))},
                                               {r * std::cos(a1), r * std::sin(a1)}}};
    if (reversed) std::reverse(p.begin(), p.end());
    std::array<std::vector<double>, 2> c;
    for (int i = 0; i < 2; ++i)
        c[static_cast<size_t>(i)] = {p[0][i], 3.0 * (p[1][i] - p[0][i]), 3.0 * (p[0][i] - 2.0 * p[1][i] + p[2][i]),
                                     -p[0][i] + 3.0 * p[1][i] - 3.0 * p[2][i] + p[3][i]};
    return c;
}

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// The four quarter-circle edges of radius r about the point `centre` (x, y
// from the plane's origin) of a plane whose (u,v) run along (x,y) (swap
// false) or (y,x) (swap true): arcs 0 to 3 counter-clockwise about +z, or
// arcs 3 to 0 backwards (clockwise).
std::vector<CatiaWriterEntity> circle_edges(double r, bool swap, bool clockwise,
                                            const std::array<double, 2>& centre = {0, 0}) {
    std::vector<CatiaWriterEntity> edges;
    for (int j = 0; j < 4; ++j) {
        const int k = clockwise ? 3 - j : j;
        auto c = arc_coefficients(r, kQuarterTurn * k, kQuarterTurn * (k + 1), clockwise);
        c[0][0] += centre[0];
        c[1][0] += centre[1];
        edges.push_back(catia_edge({CatiaWriterEdgeSegment{swap ? c[1] : c[0], swap ? c[0] : c[1], 1, 1}}));
    }
    return edges;
}

// A patch of mu x mv coefficients per coordinate, all 0.
CatiaWriterPatch zero_patch(int mu, int mv) {
    CatiaWriterPatch p;
    p.mu = mu;
    p.mv = mv;
    const size_t n = static_cast<size_t>(mu) * static_cast<size_t>(mv);
    p.x.assign(n, 0.0);
    p.y.assign(n, 0.0);
    p.z.assign(n, 0.0);
    return p;
}

// Appends a polynomial surface of the patches (two in u, one in v) and a
// face on it whose one loop has an edge of each segment, in order; the
// face's index.
int add_two_patch_face(CatiaWriterModel& model, const std::vector<CatiaWriterPatch>& patches,
                       const std::vector<CatiaWriterEdgeSegment>& loop) {
    const int surface = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_surface(2, 1, patches));
    CatiaWriterBrepFace face;
    face.surface = surface;
    face.loops.emplace_back();
    for (const CatiaWriterEdgeSegment& segment : loop) face.loops.back().push_back(catia_edge({segment}));
    return catia_add_face(model, face);
}

// The two half-cylinder side faces of radius r and height h about the axis
// through base along +z (see catia_add_cylinder_volume), their straight
// edges sharing support rings; their indexes.
std::array<int, 2> add_half_cylinders(CatiaWriterModel& model, double r, double h, const std::array<double, 3>& base) {
    std::array<int, 2> sides{};
    for (int s = 0; s < 2; ++s) {
        std::vector<CatiaWriterPatch> patches;
        for (int i = 0; i < 2; ++i) {
            const auto c = arc_coefficients(r, kQuarterTurn * (2 * s + i), kQuarterTurn * (2 * s + i + 1), false);
            CatiaWriterPatch p = zero_patch(4, 2);
            for (int a = 0; a < 4; ++a) {
                p.x[static_cast<size_t>(a)] = c[0][static_cast<size_t>(a)];
                p.y[static_cast<size_t>(a)] = c[1][static_cast<size_t>(a)];
            }
            p.x[0] += base[0];
            p.y[0] += base[1];
            p.z[0] = base[2];
            p.z[4] = h;   // u^0 v^1
            patches.push_back(p);
        }
        sides[static_cast<size_t>(s)] = add_two_patch_face(model, patches,
                                                           {{{0, 1}, {0, 0}, 1, 1},
                                                            {{0, 1}, {0, 0}, 2, 1},
                                                            {{1, 0}, {0, 1}, 2, 1},
                                                            {{1, -1}, {1, 0}, 2, 1},
                                                            {{1, -1}, {1, 0}, 1, 1},
                                                            {{0, 0}, {1, -1}, 1, 1}});
    }
    // Edge m of face f is at f + 2 + m.
    catia_link_support_ring(model, {sides[0] + 2 + 2, sides[1] + 2 + 5});
    catia_link_support_ring(model, {sides[1] + 2 + 2, sides[0] + 2 + 5});
    return sides;
}

// Links arc k of the circle at the bottom (z = base) and at the top of the
// half-cylinders with their edges: bottom_arc(k) and top_arc(k) give the
// index of the other edge of arc k.
template <typename Bottom, typename Top>
void link_circle_rings(CatiaWriterModel& model, const std::array<int, 2>& sides, Bottom bottom_arc, Top top_arc) {
    for (int k = 0; k < 4; ++k) {
        const int side = sides[static_cast<size_t>(k / 2)], i = k % 2;
        catia_link_support_ring(model, {bottom_arc(k), side + 2 + i});
        catia_link_support_ring(model, {top_arc(k), side + 2 + 4 - i});
    }
}

}  // namespace

int catia_add_cylinder_volume(CatiaWriterModel& model, double r, double h, const std::array<double, 3>& base,
                              std::vector<int>* face_indexes) {
    // Caps: the plane's (u,v) are the distances along its vectors from the
    // centre. Bottom: u = +y, v = +x (normal -z), arcs 3 to 0 backwards;
    // top: u = +x, v = +y (normal +z), arcs 0 to 3.
    const int bottom_plane = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_plane(base, {0, 1, 0}, {1, 0, 0}));
    CatiaWriterBrepFace bottom;
    bottom.surface = bottom_plane;
    bottom.loops = {circle_edges(r, true, true)};
    const int bottom_face = catia_add_face(model, bottom);
    const int top_plane = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_plane({base[0], base[1], base[2] + h}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterBrepFace top;
    top.surface = top_plane;
    top.loops = {circle_edges(r, false, false)};
    const int top_face = catia_add_face(model, top);
    const std::array<int, 2> sides = add_half_cylinders(model, r, h, base);
    link_circle_rings(
        model, sides, [&](int k) { return bottom_face + 2 + 3 - k; }, [&](int k) { return top_face + 2 + k; });
    const std::vector<int> faces = {bottom_face, top_face, sides[0], sides[1]};
    model.entities.push_back(catia_volume(faces, {4}, {1, 1, 1, 1}));
    if (face_indexes) *face_indexes = faces;
    return static_cast<int>(model.entities.size()) - 1;
}

int catia_add_capped_cone_volume(CatiaWriterModel& model, double r, double h, double cap_radius,
                                 const std::array<double, 3>& base, std::vector<int>* face_indexes) {
    // The bottom as the cylinder's: u = +y, v = +x (normal -z), arcs 3 to 0
    // backwards.
    const int bottom_plane = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_plane(base, {0, 1, 0}, {1, 0, 0}));
    CatiaWriterBrepFace bottom;
    bottom.surface = bottom_plane;
    bottom.loops = {circle_edges(r, true, true)};
    const int bottom_face = catia_add_face(model, bottom);
    // The half cones: x = A_x(u) r (1 - v), y = A_y(u) r (1 - v), z = h v,
    // closing to the apex at v = 1; the loop stops at v1, where the cone's
    // radius is cap_radius.
    const double v1 = 1.0 - cap_radius / r;
    std::array<int, 2> sides{};
    for (int s = 0; s < 2; ++s) {
        std::vector<CatiaWriterPatch> patches;
        for (int i = 0; i < 2; ++i) {
            const auto c = arc_coefficients(r, kQuarterTurn * (2 * s + i), kQuarterTurn * (2 * s + i + 1), false);
            CatiaWriterPatch p = zero_patch(4, 2);
            for (size_t a = 0; a < 4; ++a) {
                p.x[a] = c[0][a];
                p.y[a] = c[1][a];
                p.x[a + 4] = -c[0][a];
                p.y[a + 4] = -c[1][a];
            }
            p.x[0] += base[0];
            p.y[0] += base[1];
            p.z[0] = base[2];
            p.z[4] = h;
            patches.push_back(p);
        }
        const int surface = static_cast<int>(model.entities.size());
        model.entities.push_back(catia_surface(2, 1, patches));
        // Loop in (u, v) counter-clockwise: the two bottom arcs, the line at
        // the half's end angle up to v1, the top as one edge of two segments
        // backwards, the line at its start angle down.
        CatiaWriterBrepFace face;
        face.surface = surface;
        face.loops = {{catia_edge({CatiaWriterEdgeSegment{{0, 1}, {0, 0}, 1, 1}}),
                       catia_edge({CatiaWriterEdgeSegment{{0, 1}, {0, 0}, 2, 1}}),
                       catia_edge({CatiaWriterEdgeSegment{{1, 0}, {0, v1}, 2, 1}}),
                       catia_edge({CatiaWriterEdgeSegment{{1, -1}, {v1, 0}, 2, 1},
                                   CatiaWriterEdgeSegment{{1, -1}, {v1, 0}, 1, 1}}),
                       catia_edge({CatiaWriterEdgeSegment{{0, 0}, {v1, -v1}, 1, 1}})}};
        sides[static_cast<size_t>(s)] = catia_add_face(model, face);
    }
    // The cap: a plane at the loop's top, u = +x, v = +y (normal +z), two
    // half circles of two quarter arcs each, counter-clockwise.
    const int cap_plane = static_cast<int>(model.entities.size());
    model.entities.push_back(catia_plane({base[0], base[1], base[2] + h * v1}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterBrepFace cap;
    cap.surface = cap_plane;
    cap.loops.emplace_back();
    for (int half = 0; half < 2; ++half) {
        std::vector<CatiaWriterEdgeSegment> segments;
        for (int i = 0; i < 2; ++i) {
            const auto c = arc_coefficients(cap_radius, kQuarterTurn * (2 * half + i), kQuarterTurn * (2 * half + i + 1),
                                            false);
            segments.push_back(CatiaWriterEdgeSegment{c[0], c[1], 1, 1});
        }
        cap.loops.back().push_back(catia_edge(segments));
    }
    const int cap_face = catia_add_face(model, cap);
    // Edge m of face f is at f + 2 + m.
    for (int k = 0; k < 4; ++k) {
        const int side = sides[static_cast<size_t>(k / 2)], i = k % 2;
        catia_link_support_ring(model, {bottom_face + 2 + 3 - k, side + 2 + i});
    }
    catia_link_support_ring(model, {sides[0] + 2 + 2, sides[1] + 2 + 4});
    catia_link_support_ring(model, {sides[1] + 2 + 2, sides[0] + 2 + 4});
    for (int s = 0; s < 2; ++s) catia_link_support_ring(model, {cap_face + 2 + s, sides[static_cast<size_t>(s)] + 2 + 3});
    const std::vector<int> faces = {bottom_face, sides[0], sides[1], cap_face};
    model.entities.push_back(catia_volume(faces, {4}, {1, 1, 1, 1}));
    if (face_indexes) *face_indexes = faces;
    return static_cast<int>(model.entities.size()) - 1;
}

int catia_add_sphere_volume(CatiaWriterModel& model, double r, const std::array<double, 3>& centre,
                            std::vector<int>* face_indexes) {
    // The profile from the equator to the pole: a cubic quarter arc of
    // radius r, (c(v), s(v)); each patch is that profile swept by a cubic
    // quarter arc of radius 1 about z, x = A_x(u) c(v), y = A_y(u) c(v),
    // z = s(v) (or -s(v) below the equator): bicubic, degenerate at v = 1.
    const auto profile = arc_coefficients(r, 0.0, kQuarterTurn, false);
    std::array<int, 4> faces{};   // upper from angle 0, upper from pi, lower from 0, lower from pi
    for (int f = 0; f < 4; ++f) {
        const int half = f % 2;
        const double zsign = f < 2 ? 1.0 : -1.0;
        std::vector<CatiaWriterPatch> patches;
        for (int i = 0; i < 2; ++i) {
            const auto a =
                arc_coefficients(1.0, kQuarterTurn * (2 * half + i), kQuarterTurn * (2 * half + i + 1), false);
            CatiaWriterPatch p = zero_patch(4, 4);
            for (size_t j = 0; j < 4; ++j) {
                for (size_t k = 0; k < 4; ++k) {
                    p.x[k + 4 * j] = a[0][k] * profile[0][j];
                    p.y[k + 4 * j] = a[1][k] * profile[0][j];
                }
                p.z[4 * j] = zsign * profile[1][j];
            }
            p.x[0] += centre[0];
            p.y[0] += centre[1];
            p.z[0] += centre[2];
            patches.push_back(p);
        }
        // Loop in (u,v) counter-clockwise about the surface's normal: the two
        // equator arcs, the meridian at the half's end angle up to the pole,
        // the meridian at its start angle back down (the pole side has no
        // edge: it is a point).
        faces[static_cast<size_t>(f)] = add_two_patch_face(
            model, patches,
            {{{0, 1}, {0, 0}, 1, 1}, {{0, 1}, {0, 0}, 2, 1}, {{1, 0}, {0, 1}, 2, 1}, {{0, 0}, {1, -1}, 1, 1}});
    }
    // Edge m of face f is at f + 2 + m. The equator arcs are shared by the
    // upper and lower face of a half; the meridians by the two halves of a
    // hemisphere (the end of one half is the start of the other).
    for (int half = 0; half < 2; ++half)
        for (int m = 0; m < 2; ++m)
            catia_link_support_ring(
                model, {faces[static_cast<size_t>(half)] + 2 + m, faces[static_cast<size_t>(2 + half)] + 2 + m});
    for (int hemi = 0; hemi < 2; ++hemi) {
        const int a = faces[static_cast<size_t>(2 * hemi)], b = faces[static_cast<size_t>(2 * hemi + 1)];
        catia_link_support_ring(model, {a + 2 + 2, b + 2 + 3});
        catia_link_support_ring(model, {b + 2 + 2, a + 2 + 3});
    }
    // Below the equator the surfaces' normals point inwards: those faces are
    // reversed in the volume.
    const std::vector<int> members(faces.begin(), faces.end());
    model.entities.push_back(catia_volume(members, {4}, {1, 1, 0, 0}));
    if (face_indexes) *face_indexes = members;
    return static_cast<int>(model.entities.size()) - 1;
}

int catia_add_box_with_round_hole(CatiaWriterModel& model, double L, double r, std::vector<int>* face_indexes) {
    const std::vector<int> box = catia_add_planar_faces(model, catia_box_sides(L));
    const std::array<double, 3> axis = {L / 2, L / 2, 0};
    // The holes in the bottom (u = y, v = x) and top (u = x, v = y) faces,
    // about the box's centre line: a second loop running against the outer
    // one, its edges appended to the model and named by the face after its
    // outer edges.
    int arcs[2] = {0, 0};
    for (int cap = 0; cap < 2; ++cap) {
        CatiaWriterEntity& face = model.entities.at(static_cast<size_t>(box[static_cast<size_t>(cap)]));
        face.subrecords.back() = catia_face({4, 4}).subrecords.back();
        arcs[cap] = static_cast<int>(model.entities.size());
        std::vector<CatiaWriterEntity> loop = circle_edges(r, cap == 0, cap == 1, {L / 2, L / 2});
        for (size_t m = 0; m < loop.size(); ++m) {
            model.entities.at(static_cast<size_t>(box[static_cast<size_t>(cap)])).links.push_back(
                {15 + static_cast<int>(m), arcs[cap] + static_cast<int>(m)});
            CatiaWriterEntity x = loop[m];
            x.ring = -1;
            x.links.push_back({11, arcs[cap] + static_cast<int>(m)});
            x.pointer_count = 0;
            model.entities.push_back(x);
        }
    }
    const std::array<int, 2> sides = add_half_cylinders(model, r, L, axis);
    link_circle_rings(
        model, sides, [&](int k) { return arcs[0] + k; }, [&](int k) { return arcs[1] + 3 - k; });
    std::vector<int> faces = box;
    faces.push_back(sides[0]);
    faces.push_back(sides[1]);
    model.entities.push_back(catia_volume(faces, {8}, {1, 1, 1, 1, 1, 1, 0, 0}));
    if (face_indexes) *face_indexes = faces;
    return static_cast<int>(model.entities.size()) - 1;
}

int catia_add_solide(CatiaWriterModel& model, const std::vector<CatiaWriterBody>& bodies) {
    const int solide = static_cast<int>(model.entities.size());
    CatiaWriterEntity solid;
    solid.type_byte = 17;
    solid.links.push_back({10, solide + 1});
    solid.pointer_count = 0;
    solid.subrecords.clear();
    model.entities.push_back(solid);
    CatiaWriterEntity container;
    container.type_byte = 254;
    container.subtype = 1;
    container.ring = -1;
    container.has_data = false;
    container.pointer_count = 0;
    for (size_t k = 0; k < bodies.size(); ++k) container.links.push_back({10 + static_cast<int>(k), solide + 2 + static_cast<int>(k)});
    model.entities.push_back(container);
    for (const CatiaWriterBody& b : bodies) {
        CatiaWriterEntity body;
        body.type_byte = 254;
        body.subtype = 0;
        body.ring = -1;
        body.subrecords = {catia_shell_record(59, b.shell_counts, b.orientations)};
        int word = 10;
        for (int f : b.faces) body.links.push_back({word++, f});
        model.entities.push_back(body);
    }
    return solide;
}

// ---- Isolated solids: facetted bodies ----

CatiaWriterSubRecord catia_facetted_body(const std::vector<std::array<double, 3>>& points,
                                         const std::vector<CatiaWriterFace>& faces,
                                         const std::vector<std::array<int, 2>>& edges, std::array<int, 3> counts) {
    CatiaWriterSubRecord s;
    s.type = 2;
    s.add_int16(counts[0] >= 0 ? counts[0] : static_cast<int>(points.size()));
    s.add_int16(counts[1] >= 0 ? counts[1] : static_cast<int>(faces.size()));
    s.add_int16(counts[2] >= 0 ? counts[2] : static_cast<int>(edges.size()));
    s.add_int16(0).add_zeros(32);
    for (const auto& p : points) s.add_doubles({p[0], p[1], p[2]});
    for (const CatiaWriterFace& f : faces) {
        s.add_int16(0).add_int16(f.facet_count >= 0 ? f.facet_count : static_cast<int>(f.facets.size()));
        s.add_int16(f.colour_word).add_zeros(10);
        for (const CatiaWriterFacet& facet : f.facets) {
            int values = 0;
            for (const auto& loop : facet.loops) values += 1 + static_cast<int>(loop.size());
            const int length = 4 + (values + 3) / 4;
            s.add_int16(facet.length >= 0 ? facet.length : length);
            s.add_int16(facet.loop_count >= 0 ? facet.loop_count : static_cast<int>(facet.loops.size()));
            s.add_zeros(4);
            s.add_doubles({facet.normal[0], facet.normal[1], facet.normal[2]});
            for (const auto& loop : facet.loops) {
                s.add_int16(static_cast<int>(loop.size()));
                for (int v : loop) s.add_int16(v);
            }
            s.pad_to_cell();
        }
    }
    for (const auto& edge : edges) s.add_int16(edge[0]).add_int16(edge[1]).add_int16(0);
    s.pad_to_cell();
    return s;
}

// ---- Skins ----

CatiaWriterEntity catia_skin(const std::vector<int>& faces, const std::vector<double>& sides, int scale) {
    CatiaWriterEntity k;
    k.type_byte = 13;
    k.subrecords.clear();
    if (!sides.empty()) {
        CatiaWriterSubRecord s;
        if (scale < 0) {
            s.type = 59;
            s.add_zeros(8);
            std::vector<unsigned char> bytes;
            for (double v : sides) bytes.push_back(v > 0 ? 1 : 0);
            s.add_raw(bytes);
        } else {
            s.type = 31;
            s.add_int16(scale).add_zeros(6);
            CatiaWriterItem item;
            for (double v : sides) {
                // 32-bit floats: written as the raw bytes of the model's form by the caller's choice of form.
                const float f = static_cast<float>(v);
                uint32_t bits = 0;
                std::memcpy(&bits, &f, 4);
                s.add_raw({static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
                           static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)});
            }
        }
        s.pad_to_cell();
        k.subrecords.push_back(s);
    }
    int word = 10;
    for (int f : faces) k.links.push_back({word++, f});
    return k;
}

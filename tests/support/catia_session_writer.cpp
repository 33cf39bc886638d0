// Test-only writer of CATIA V4 session files (layout in the header).
#include "support/catia_session_writer.h"

#include <cstring>

namespace {

// Sections are padded to whole records of this size, and the fixed offsets written further down
// are multiples of it or lie inside such a record.
constexpr int kRecord = 80;
// Has to agree with the pointer count of 2 stored at byte 33 of every Index record: (2 + 1) / 2 *
// 8 + 40 = 48.
constexpr int kIndexRecordBytes = 48;   // 40 bytes and two pointers
constexpr int kHeaderSectionBytes = 1680;
constexpr int kMasterWorkSpaceRecord = 1;

// Overwrites bytes in place without growing the buffer or adding a terminator, so the caller must
// have sized it to hold offset + text.size() bytes.
void put_text(std::vector<unsigned char>& bytes, int64_t offset, const std::string& text) {
    std::memcpy(&bytes[static_cast<size_t>(offset)], text.data(), text.size());
}

// Appends a section length record for len bytes and the section's records
// (content padded with zeros to whole records).
void append_section(std::vector<unsigned char>& file, const std::vector<unsigned char>& content) {
    // The length record keeps the unpadded byte count, while the section itself fills whole
    // records: 100 bytes of content store 100 and take up 160. Empty content leaves just the
    // length record, and the copy is skipped because start is then the end of the file.
    const int64_t at = static_cast<int64_t>(file.size());
    file.resize(file.size() + kRecord, 0);
    session_put32(file, at, static_cast<int64_t>(content.size()));
    const size_t records = (content.size() + kRecord - 1) / kRecord;
    const size_t start = file.size();
    file.resize(start + records * kRecord, 0);
    if (!content.empty()) std::memcpy(&file[start], content.data(), content.size());
}

// A sub-record: 8-byte header (type at bytes 2-3, length in units with the
// header at 4-7) and the data padded to 8 bytes.
std::vector<unsigned char> sub_record(int type, const std::vector<unsigned char>& data) {
    const size_t padded = (data.size() + 7) / 8 * 8;
    std::vector<unsigned char> out(8 + padded, 0);
    session_put16(out, 2, type);
    // The unit count covers the header and the padding, so it is exact: 5 data bytes pad to 8,
    // making 16 bytes and a count of 2.
    session_put32(out, 4, static_cast<int64_t>(out.size() / 8));
    if (!data.empty()) std::memcpy(&out[8], data.data(), data.size());
    return out;
}

std::vector<unsigned char> name_sub_record(const std::string& text) {
    std::vector<unsigned char> data(text.begin(), text.end());
    data.push_back(0);
    return sub_record(1, data);
}

// With h = 4 and t = 8 the name length lies at 34, the name at 36, the directory length at 42 + n
// and the directory at 44 + n. For n = 5 and m = 10 that puts the lengths at 34 and 47 and the
// directory at 49 to 58, in 67 bytes. Gaps stay blank, and the 8 spare bytes keep the directory's
// offset inside the buffer even when it is empty.
std::vector<unsigned char> file_entry_data(const CatiaSessionEntry& e) {
    const int h = 4;
    const int n = static_cast<int>(e.model_name.size());
    const int m = static_cast<int>(e.directory.size());
    const int t = 8;
    std::vector<unsigned char> d(static_cast<size_t>(t + 32 + h + n + m + 8), ' ');
    put_text(d, 0, "TYPEC1");
    put_text(d, t, "FILE");
    session_put16(d, t + 14, h);
    session_put16(d, t + 22 + h, n);
    put_text(d, t + 24 + h, e.model_name);
    session_put16(d, t + 30 + h + n, m);
    put_text(d, t + 32 + h + n, e.directory);
    return d;
}

std::vector<unsigned char> nickname_entry_data(const CatiaSessionEntry& e) {
    const int k = static_cast<int>(e.model_name.size());
    // Rounds the end of the name up to a multiple of 4 and leaves 4 more blanks: k = 5 ends at 13,
    // rounds to 16 and puts TYPEC1 at 20 and SPOL at 28.
    const int typec = (8 + k + 3) / 4 * 4 + 4;
    std::vector<unsigned char> d(static_cast<size_t>(typec + 16), ' ');
    put_text(d, 0, "NICK");
    session_put16(d, 6, k);
    put_text(d, 8, e.model_name);
    put_text(d, typec, "TYPEC1");
    put_text(d, typec + 8, "SPOL");
    return d;
}

// Only the encoding of the 12 doubles depends on the form; both encodings take 8 bytes per value,
// so the offsets stay the same.
std::vector<unsigned char> placement_data(const CatiaSessionPlacement& p, CatiaForm form) {
    std::vector<unsigned char> d(40 + 96, 0);
    for (int i = 0; i < 12; ++i) {
        unsigned char* at = &d[static_cast<size_t>(40 + 8 * i)];
        if (form == CatiaForm::mvs)
            writer_encode_ibm(p.values[static_cast<size_t>(i)], at);
        else
            writer_encode_ieee(p.values[static_cast<size_t>(i)], at);
    }
    return d;
}

// One record of the session model: its Index record fields and the
// sub-records of its Data record.
struct SessionRecord {
    int32_t id = 0;
    // Both links hold ids of other records, not Index record numbers or positions in the vector.
    int ring_link = 0;
    int first_pointer = 0;
    std::vector<std::vector<unsigned char>> subrecords;
    int entry = -1, placement = -1;   // what it is (directory entry, placement), for the layout
    int64_t directory_data = -1;      // offset of sub-record 16381's data in the Data record
    int64_t values_data = -1;         // offset of the first double in the Data record
};

}  // namespace

void session_put16(std::vector<unsigned char>& bytes, int64_t offset, int value) {
    writer_store_be16(&bytes[static_cast<size_t>(offset)], value);
}

void session_put32(std::vector<unsigned char>& bytes, int64_t offset, int64_t value) {
    writer_store_be32(&bytes[static_cast<size_t>(offset)], value);
}

// Works in passes: collect the records, give them ids and link them, write the Data and Index
// sections in the same record order, then join the sections into the file. The positions noted on
// the way fill the layout at the end.
std::vector<unsigned char> write_catia_session(const CatiaSession& session, CatiaSessionLayout* layout) {
    // Records: the master work space, then each directory entry with its placements.
    std::vector<SessionRecord> records(1);
    for (size_t i = 0; i < session.entries.size(); ++i) {
        const CatiaSessionEntry& e = session.entries[i];
        SessionRecord dir;
        dir.entry = static_cast<int>(i);
        dir.subrecords.push_back(name_sub_record(e.entry_name));
        // Skips the 16-byte Data record header, the whole name sub-record and the 8-byte header of
        // sub-record 16381. For the name "ENTRY" this is 16 + 16 + 8 = 40.
        dir.directory_data = 16 + static_cast<int64_t>(dir.subrecords[0].size()) + 8;
        dir.subrecords.push_back(sub_record(16381, e.nickname ? nickname_entry_data(e) : file_entry_data(e)));
        records.push_back(dir);
        for (size_t k = 0; k < e.placements.size(); ++k) {
            SessionRecord p;
            p.entry = static_cast<int>(i);
            p.placement = static_cast<int>(k);
            p.subrecords.push_back(name_sub_record(e.placements[k].instance_name));
            if (e.placements[k].has_matrix) {
                // As for the directory data, plus the 40 zero bytes ahead of the doubles; stays -1
                // for a placement without a matrix.
                p.values_data = 16 + static_cast<int64_t>(p.subrecords[0].size()) + 8 + 40;
                p.subrecords.push_back(sub_record(8385, placement_data(e.placements[k], session.form)));
            }
            records.push_back(p);
        }
    }
    const int n = static_cast<int>(records.size());
    const int step = kIndexRecordBytes / 8;
    // Index record numbers count 8-byte units from 1, so 48-byte records are numbered 1, 7, 13 and
    // so on.
    auto record_number = [&](int k) { return 1 + step * k; };
    records[0].id = kMasterWorkSpaceRecord;
    // Starts above the number that a record after the last would have, so no id equals a record
    // number except the master's. With n = 3 the numbers are 1, 7 and 13 and the ids 20 and 21.
    for (int k = 1; k < n; ++k) records[static_cast<size_t>(k)].id = record_number(n) + k;
    // Links: the master's first pointer names the first directory record, each
    // directory record the next, the last the master; a directory's ring link
    // names its first placement, each placement the next, the last the directory.
    std::vector<int> directory_records;
    // Starts at 1 because the master also has a negative placement and would otherwise be taken
    // for a directory record.
    for (int k = 1; k < n; ++k) {
        if (records[static_cast<size_t>(k)].placement < 0) directory_records.push_back(k);
    }
    int previous = 0;
    // Example: entry A with two placements and entry B with none give n = 5 and the ids 32 (A),
    // 33, 34 and 35 (B). The first pointers run 1 to 32 to 35 to 1; A's ring runs 32 to 33 to 34
    // to 32, and B's ring link names B itself.
    for (int k : directory_records) {
        records[static_cast<size_t>(previous)].first_pointer = records[static_cast<size_t>(k)].id;
        previous = k;
        int ring_previous = k;
        int j = k + 1;
        // Relies on the placements standing directly after their directory record; the next
        // directory record ends the ring.
        for (; j < n && records[static_cast<size_t>(j)].placement >= 0; ++j) {
            records[static_cast<size_t>(ring_previous)].ring_link = records[static_cast<size_t>(j)].id;
            ring_previous = j;
        }
        records[static_cast<size_t>(ring_previous)].ring_link = records[static_cast<size_t>(k)].id;
    }
    // Without entries, previous is still 0 and the master points to itself.
    records[static_cast<size_t>(previous)].first_pointer = records[0].id;

    // Data section: one Data record per record (the master work space too).
    std::vector<unsigned char> data;
    std::vector<int64_t> data_offsets;
    for (int k = 0; k < n; ++k) {
        const SessionRecord& r = records[static_cast<size_t>(k)];
        const int64_t at = static_cast<int64_t>(data.size());
        data_offsets.push_back(at);
        size_t length = 16;
        for (const auto& s : r.subrecords) length += s.size();
        data.resize(data.size() + length, 0);
        // Ties this Data record to the Index record at the same position k, so both sections must
        // be written in the same order.
        session_put32(data, at, record_number(k));
        // The division is exact, since the header and every sub-record are multiples of 8 bytes.
        // The master has no sub-records and gets a length of 2 units.
        session_put32(data, at + 4, static_cast<int64_t>(length / 8));
        session_put16(data, at + 8, 1);
        session_put16(data, at + 10, static_cast<int>(r.subrecords.size()));
        size_t o = static_cast<size_t>(at) + 16;
        for (const auto& s : r.subrecords) {
            std::memcpy(&data[o], s.data(), s.size());
            o += s.size();
        }
    }
    // Index section.
    std::vector<unsigned char> index(static_cast<size_t>(n) * kIndexRecordBytes, 0);
    for (int k = 0; k < n; ++k) {
        const SessionRecord& r = records[static_cast<size_t>(k)];
        const int64_t at = static_cast<int64_t>(k) * kIndexRecordBytes;
        // Equal bytes make the |b1 - b2| * 256 part zero, leaving a step of 6 units, or 48 bytes.
        index[static_cast<size_t>(at + 1)] = static_cast<unsigned char>(step);
        index[static_cast<size_t>(at + 2)] = static_cast<unsigned char>(step);
        session_put16(index, at + 30, r.ring_link);
        index[static_cast<size_t>(at + 33)] = 2;
        index[static_cast<size_t>(at + 34)] = 2;
        session_put32(index, at + 36, r.id);
        session_put16(index, at + 42, r.first_pointer);
    }

    std::vector<unsigned char> file(5 * kRecord, ' ');
    // Cut to one record so that a long title can't run into the identification record.
    std::string title = session.title.substr(0, kRecord);
    put_text(file, 0, title);
    put_text(file, 136, "SPOOL ");
    // This first length record is written by hand, as its section is already part of the
    // blank-filled buffer; it is zeroed to match those of append_section.
    std::memset(&file[240], 0, kRecord);
    session_put32(file, 240, kRecord);
    put_text(file, 320, "MODSES");
    std::vector<unsigned char> header(kHeaderSectionBytes, 0);
    // Header record 15 (from H = 0) lies at 1120, that is at 640 in this section.
    const int64_t record15 = 14 * kRecord - 480;
    session_put32(header, record15 + 8, record_number(0));
    session_put32(header, record15 + 56, record_number(0));
    append_section(file, header);
    // Taken before the append, when the file's end is where the section's length record will go;
    // the content starts one record later.
    const int64_t data_length_record = static_cast<int64_t>(file.size());
    append_section(file, data);
    const int64_t index_length_record = static_cast<int64_t>(file.size());
    append_section(file, index);
    const int64_t end = static_cast<int64_t>(file.size());
    file.resize(file.size() + 2 * kRecord, ' ');
    session_put32(file, end, -1);
    session_put32(file, end + kRecord, -1);

    if (layout) {
        *layout = CatiaSessionLayout{};
        layout->data_length_record = data_length_record;
        layout->data_start = data_length_record + kRecord;
        layout->index_length_record = index_length_record;
        layout->index_start = index_length_record + kRecord;
        layout->master_index_offset = layout->index_start;
        layout->end_offset = end;
        // Sized for all entries up front, so an entry without placements still has its own empty
        // list.
        layout->placement_index_offsets.resize(session.entries.size());
        layout->placement_value_offsets.resize(session.entries.size());
        // Skips the master, whose entry of -1 can't serve as an index. Directory records come in
        // entry order, so the pushed offsets line up with session.entries.
        for (int k = 1; k < n; ++k) {
            const SessionRecord& r = records[static_cast<size_t>(k)];
            const int64_t index_at = layout->index_start + static_cast<int64_t>(k) * kIndexRecordBytes;
            const int64_t data_at = layout->data_start + data_offsets[static_cast<size_t>(k)];
            const size_t e = static_cast<size_t>(r.entry);
            if (r.placement < 0) {
                layout->entry_index_offsets.push_back(index_at);
                layout->entry_data_offsets.push_back(data_at);
                layout->entry_directory_offsets.push_back(data_at + r.directory_data);
            } else {
                layout->placement_index_offsets[e].push_back(index_at);
                // Offset 0 can stand for "no matrix" because the title record is there, never a
                // placement value.
                layout->placement_value_offsets[e].push_back(r.values_data >= 0 ? data_at + r.values_data : 0);
            }
        }
    }
    return file;
}

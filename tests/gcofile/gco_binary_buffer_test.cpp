// The binary form's buffer: every record writes the same bytes wherever it
// falls in the buffer — wholly inside it (the records that encode in one go),
// or across its end (value by value, the buffer written in between) — and the
// file gets whole buffers of 64 KiB, then of 1 MiB.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_header.h"
#include "gco/relations.h"
#include "gco/objects/brep_solid.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/psurface.h"
#include "gco/objects/topology.h"
#include "gcofile/gco_file.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"
#include "support/test_files.h"
#include "support/test_output_dir.h"

namespace {

using RecordWrite = std::function<void(GcoWriteStream&, int32_t*)>;

// The bytes a binary stream writes for write behind lead filler bytes (after
// the magic), gathered in memory; the status the write left in status.
std::string written_behind(size_t lead, const RecordWrite& write, int32_t* status) {
    GcoWriteStream s;
    if (open_gco_file("/dev/null", 0, s) != 0) return "<not opened>";
    std::fclose(s.file);
    char* memory = nullptr;
    size_t size = 0;
    s.file = open_memstream(&memory, &size);
    if (s.file == nullptr) return "<no memory stream>";
    std::string filler(lead, '\x5a');
    if (lead > 0) {
        EXPECT_EQ(gco_put_bytes(s, filler.data(), filler.size()), 0);
    }
    *status = 0;
    write(s, status);
    EXPECT_EQ(close_gco_file(s), 0);
    std::string all(memory, size);
    std::free(memory);
    const size_t skip = 8 + lead;
    if (all.size() < skip || all.compare(0, 8, "kwc gco ") != 0 || all.compare(8, lead, filler) != 0)
        return "<the magic or the filler was not written whole>";
    return all.substr(skip);
}

int binary_capacity() {
    GcoWriteStream s;
    EXPECT_EQ(open_gco_file("/dev/null", 0, s), 0);
    const int capacity = s.capacity;
    close_gco_file(s);
    return capacity;
}

// Writes the record at the start of the file, then at every place where it
// ends near the buffer's end: just before it (in one go), on it (the value
// that fills the buffer) and across it (value by value, the buffer written
// in between). Every place gives the same bytes and the same status.
void expect_same_bytes_everywhere(const char* name, const RecordWrite& write) {
    int32_t status = 0;
    const std::string alone = written_behind(0, write, &status);
    ASSERT_EQ(status, 0) << name;
    ASSERT_FALSE(alone.empty()) << name;
    const size_t room = static_cast<size_t>(binary_capacity()) - 8;  // the magic fills the first 8 bytes
    const size_t length = alone.size();
    const size_t first = room > length + 2 ? room - length - 2 : 0;
    for (size_t lead = first; lead <= room + 2; ++lead) {
        // A long record: every place within 300 bytes of the two ends of the
        // sweep, and every 61st between them.
        if (lead > first + 300 && lead + 300 < room + 2 && (lead - first) % 61 != 0) continue;
        int32_t at_status = 0;
        const std::string there = written_behind(lead, write, &at_status);
        ASSERT_EQ(at_status, 0) << name << " behind " << lead << " bytes";
        ASSERT_EQ(there, alone) << name << " behind " << lead << " bytes (" << room - lead
                                << " bytes of room)";
    }
}

std::vector<double> numbered(size_t n, double scale) {
    std::vector<double> values(n);
    for (size_t i = 0; i < n; ++i) values[i] = scale * static_cast<double>(i + 1) - 0.5;
    return values;
}

gco_pcurve test_pcurve(char type, int16_t degree, int16_t npoints, double* points, double* knots) {
    gco_pcurve c{};
    c.gco_type = 6;
    c.type = type;
    c.degree = degree;
    c.npoints = npoints;
    c.trim_flag = -2;
    c.points = points;
    c.knots = knots;
    c.origin[0] = 1.5;
    c.origin[1] = -2.5;
    c.origin[2] = 3.25;
    c.extents[0] = 0.125;
    c.extents[1] = 0.875;
    c.uniform = 1;
    c.rational = 2;
    c.closed = -3;
    c.iges_type = 126;
    c.planar = 1;
    return c;
}

TEST(GcoBinaryBuffer, PcurvesWriteTheSameBytesWhereverTheyFall) {
    std::vector<double> points = numbered(4 * 5, 0.75);
    std::vector<double> knots = numbered(5 + 3 - 1, 0.1);
    gco_pcurve bezier = test_pcurve('z', 3, 4, points.data(), nullptr);
    gco_pcurve nurbs = test_pcurve('n', 3, 5, points.data(), knots.data());
    gco_pcurve empty = test_pcurve(0, 0, 0, nullptr, nullptr);
    expect_same_bytes_everywhere("bezier", [&](GcoWriteStream& s, int32_t* st) { gco_put_pcurve(s, &bezier, st); });
    expect_same_bytes_everywhere("nurbs", [&](GcoWriteStream& s, int32_t* st) { gco_put_pcurve(s, &nurbs, st); });
    expect_same_bytes_everywhere("empty", [&](GcoWriteStream& s, int32_t* st) { gco_put_pcurve(s, &empty, st); });
    // The Bezier curve's bytes: version, kind, degree, count, 16 doubles.
    int32_t status = 0;
    const std::string bytes = written_behind(0, [&](GcoWriteStream& s, int32_t* st) { gco_put_pcurve(s, &bezier, st); },
                                             &status);
    EXPECT_EQ(bytes.size(), 16u + 16u * 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\1\0\0\0z", 8));
}

TEST(GcoBinaryBuffer, PsurfacesWriteTheSameBytesWhereverTheyFall) {
    std::vector<double> net = numbered(4 * 4 * 3, 0.5);
    double* rows[3] = {net.data(), net.data() + 16, net.data() + 32};
    std::vector<double> uknots = numbered(4 + 3 - 1, 0.2);
    std::vector<double> vknots = numbered(3 + 2 - 1, 0.3);
    gco_psurface p{};
    p.gco_type = 7;
    p.type = 'n';
    p.udegree = 3;
    p.vdegree = 2;
    p.ncols = 4;
    p.nrows = 3;
    p.spare = 0.0625;
    p.rows = rows;
    p.uknots = uknots.data();
    p.vknots = vknots.data();
    p.origin[0] = 7.0;
    p.uniform_u = 1;
    p.uniform_v = -1;
    p.rational = 1;
    p.uclosed = 2;
    p.vclosed = 3;
    p.iges_type = 128;
    p.planar = -4;
    expect_same_bytes_everywhere("nurbs", [&](GcoWriteStream& s, int32_t* st) { gco_put_psurface(s, &p, st); });
    gco_psurface bezier = p;
    bezier.type = 'z';
    expect_same_bytes_everywhere("bezier", [&](GcoWriteStream& s, int32_t* st) { gco_put_psurface(s, &bezier, st); });
    // Rows without columns: the row array is never read.
    gco_psurface no_columns = p;
    no_columns.ncols = 0;
    no_columns.rows = nullptr;
    no_columns.type = 'z';
    expect_same_bytes_everywhere("no columns",
                                 [&](GcoWriteStream& s, int32_t* st) { gco_put_psurface(s, &no_columns, st); });
}

TEST(GcoBinaryBuffer, FacesAndSolidsWriteTheSameBytesWhereverTheyFall) {
    std::vector<double> points = numbered(4 * 2, 0.25);
    std::vector<double> knots = numbered(2, 0.5);
    std::vector<gco_pcurve> curves(7, test_pcurve('n', 1, 2, points.data(), knots.data()));
    std::vector<gco_pcurve*> curve_list;
    for (gco_pcurve& c : curves) curve_list.push_back(&c);
    int32_t counts[2] = {4, 3};
    int32_t edges[7] = {11, 12, -13, 14, 15, 16, 17};
    int32_t directions[7] = {1, -1, 1, 1, -1, 1, -1};
    gco_face face{25, 40, 41, 2, counts, edges, directions, curve_list.data(), -1};
    expect_same_bytes_everywhere("face", [&](GcoWriteStream& s, int32_t* st) { gco_put_face(s, &face, st); });
    // One missing curve: flag 0 and no curves.
    gco_face partial = face;
    std::vector<gco_pcurve*> holed = curve_list;
    holed[5] = nullptr;
    partial.curvelist = holed.data();
    expect_same_bytes_everywhere("face without a curve",
                                 [&](GcoWriteStream& s, int32_t* st) { gco_put_face(s, &partial, st); });
    // A negative domain count is written as held, with no uses.
    gco_face negative = face;
    negative.ndom = -2;
    expect_same_bytes_everywhere("negative domains",
                                 [&](GcoWriteStream& s, int32_t* st) { gco_put_face(s, &negative, st); });
    int32_t shells[1] = {6};
    int32_t faces[6] = {1, 2, 3, 4, 5, 6};
    gco_brep solid{};
    solid.gco_type = 26;
    solid.complet = 1;
    solid.nshells = 1;
    solid.nfaces = shells;
    solid.faceid = faces;
    expect_same_bytes_everywhere("solid", [&](GcoWriteStream& s, int32_t* st) { gco_put_solid(s, &solid, st); });
}

TEST(GcoBinaryBuffer, TheFrameWritesTheSameBytesWhereverItFalls) {
    entity_header header{25, -7, 'd', 3, 'y', 'n', 'g'};
    gco_relation rows[3] = {{'a', 1, -2}, {'b', 70000, 3}, {'\xf0', -1, 0}};
    gco_relations relations{3, rows};
    gco_attribute_value c[2], sh[1], in[3], fl[1], d[2], t[2], bits[2], vis[8], other[1];
    c[0].c = 'x';
    c[1].c = '\xff';
    sh[0].s = -3;
    in[0].i = 70000;
    in[1].i = -1;
    in[2].i = 0;
    fl[0].f = 0.25f;
    d[0].d = 1.0 / 3.0;
    d[1].d = -2.0;
    char text0[] = "first\nline";
    char text1[] = "";
    t[0].t = text0;
    t[1].t = text1;
    unsigned char mask[3] = {0x81, 0x7f, 0x01};
    bits[0].i = 17;
    bits[1].mask = mask;
    for (int k = 0; k < 8; ++k) vis[k].d = 0.0;
    vis[0].i = 5;
    vis[2].d = 2.5;
    vis[4].d = -0.5;
    vis[7].i = 9;
    other[0].i = 1;
    gco_attribute attributes[9] = {
        {'u', 10, "C", 'c', 2, c},      {'u', 11, "SHORT", 's', 1, sh}, {'k', 12, "COLOUR", 'i', 3, in},
        {'u', 13, "F", 'f', 1, fl},     {'u', 14, "D", 'd', 2, d},      {'u', 15, "NOTE", 't', 2, t},
        {'k', 1, "MASK", 'i', 2, bits}, {'k', 2, "VIS", 'i', 8, vis},   {'u', 16, "", 'z', 1, other},
    };
    // A name that fills its buffer without a terminator: 79 characters go.
    std::memset(attributes[3].name, 'n', sizeof attributes[3].name);
    gco_attribute_list list{9, 0, attributes};
    gco_relations no_relations{0, nullptr};
    expect_same_bytes_everywhere("frame", [&](GcoWriteStream& s, int32_t* st) {
        gco_put_id(s, 12345);
        gco_put_header(s, &header, st);
        gco_put_relations(s, &relations, st);
        gco_put_attributes(s, &list, st);
    });
    expect_same_bytes_everywhere("bare frame", [&](GcoWriteStream& s, int32_t* st) {
        gco_put_header(s, nullptr, st);
        gco_put_relations(s, &no_relations, st);
        gco_put_attributes(s, nullptr, st);
    });
}

TEST(GcoBinaryBuffer, ArraysWriteTheSameBytesWhereverTheyFall) {
    std::vector<double> doubles = numbered(9000, 1.0 / 7.0);  // 72,000 bytes: longer than the buffer
    std::vector<int32_t> ints(20000);
    for (size_t i = 0; i < ints.size(); ++i) ints[i] = static_cast<int32_t>(i * 2654435761u);
    for (size_t n : {1, 3, 31, 32, 33, 9000}) {
        expect_same_bytes_everywhere(("doubles " + std::to_string(n)).c_str(), [&](GcoWriteStream& s, int32_t* st) {
            if (gco_put_f64_array(s, doubles.data(), n) != 0) *st = -1;
        });
    }
    for (size_t n : {1, 32, 33, 20000}) {
        expect_same_bytes_everywhere(("ints " + std::to_string(n)).c_str(), [&](GcoWriteStream& s, int32_t* st) {
            if (gco_put_int_array(s, ints.data(), n) != 0) *st = -1;
        });
    }
    // The values as the one-value writers put them.
    int32_t status = 0;
    const std::string one_by_one = written_behind(0, [&](GcoWriteStream& s, int32_t*) {
        for (double v : doubles) gco_put_double(s, v);
        for (int32_t v : ints) gco_put_int(s, v);
    }, &status);
    const std::string as_arrays = written_behind(0, [&](GcoWriteStream& s, int32_t*) {
        gco_put_f64_array(s, doubles.data(), doubles.size());
        gco_put_int_array(s, ints.data(), ints.size());
    }, &status);
    EXPECT_EQ(as_arrays.size(), 8 * doubles.size() + 4 * ints.size());
    EXPECT_TRUE(as_arrays == one_by_one);
    // Absent values announced by a count fail and write nothing.
    GcoWriteStream s;
    ASSERT_EQ(open_gco_file("/dev/null", 0, s), 0);
    EXPECT_EQ(gco_put_f64_array(s, nullptr, 2), -1);
    EXPECT_EQ(gco_put_int_array(s, nullptr, 40), -1);
    EXPECT_EQ(gco_put_f64_array(s, nullptr, 0), 0);
    EXPECT_EQ(s.fill, 8);
    close_gco_file(s);
}

// The file gets whole buffers: nothing until the buffer is full, then its
// 64 KiB at once, then buffers of 1 MiB, the rest at the close.
TEST(GcoBinaryBuffer, TheFileGetsWholeBuffersOfSixtyFourKibibytesThenOfOneMebibyte) {
    const std::string path = std::string(KW_TEST_OUTPUT_DIR) + "/gco_binary_buffer_whole.bin";
    std::remove(path.c_str());
    GcoWriteStream s;
    ASSERT_EQ(open_gco_file(path.c_str(), 0, s), 0);
    EXPECT_EQ(s.capacity, 65536);
    auto file_size = [&]() {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1LL;
    };
    std::vector<double> values = numbered(8190, 0.5);  // 8 + 65,520 bytes
    ASSERT_EQ(gco_put_f64_array(s, values.data(), values.size()), 0);
    for (int k = 0; k < 7; ++k) ASSERT_EQ(gco_put_char(s, 'a'), 0);
    EXPECT_EQ(s.fill, 65535);
    EXPECT_EQ(file_size(), 0);
    ASSERT_EQ(gco_put_char(s, 'b'), 0);  // the byte that fills the buffer sends it
    EXPECT_EQ(file_size(), 65536);
    EXPECT_EQ(s.fill, 0);
    // The file took a whole buffer: the next ones are of 1 MiB.
    EXPECT_EQ(s.capacity, 1 << 20);
    ASSERT_EQ(gco_put_int(s, 7), 0);
    EXPECT_EQ(file_size(), 65536);
    std::string piece((1 << 20) - 5, 'p');
    ASSERT_EQ(gco_put_bytes(s, piece.data(), piece.size()), 0);
    EXPECT_EQ(file_size(), 65536);
    ASSERT_EQ(gco_put_bytes(s, "xy", 2), 0);  // the byte that fills it, and one behind
    EXPECT_EQ(file_size(), 65536 + (1 << 20));
    EXPECT_EQ(s.fill, 1);
    ASSERT_EQ(close_gco_file(s), 0);
    EXPECT_EQ(file_size(), 65536 + (1 << 20) + 1);
    std::remove(path.c_str());
}

// A piece of bytes, an array and records that cross the end of the first
// buffer and the end of the larger one behind it arrive whole and in order.
TEST(GcoBinaryBuffer, ValuesAcrossTheEndsOfBothBuffersArriveWhole) {
    std::vector<double> points = numbered(4 * 30, 0.5);
    gco_pcurve curve = test_pcurve('z', 3, 30, points.data(), nullptr);
    int32_t status = 0;
    const std::string alone = written_behind(0, [&](GcoWriteStream& s, int32_t* st) { gco_put_pcurve(s, &curve, st); },
                                             &status);
    ASSERT_EQ(status, 0);
    const std::vector<double> values = numbered(300000, 0.25);  // 2.4 MB
    std::string expected_values;
    for (double v : values) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 7; b >= 0; --b) expected_values.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
    }
    for (size_t lead : {size_t{0}, size_t{65521}, size_t{65528}, size_t{65533}}) {
        for (size_t tail : {size_t{0}, size_t{3}, size_t{500}}) {
            const std::string bytes = written_behind(lead, [&](GcoWriteStream& s, int32_t* st) {
                std::string piece(70000, 'q');
                if (gco_put_bytes(s, piece.data(), piece.size()) != 0) *st = -1;
                if (gco_put_f64_array(s, values.data(), values.size()) != 0) *st = -1;
                std::string filler(tail, 'r');
                if (tail > 0 && gco_put_bytes(s, filler.data(), filler.size()) != 0) *st = -1;
                for (int k = 0; k < 1200 && *st == 0; ++k) gco_put_pcurve(s, &curve, st);
            }, &status);
            ASSERT_EQ(status, 0) << lead << " " << tail;
            std::string expected(70000, 'q');
            expected += expected_values;
            expected += std::string(tail, 'r');
            for (int k = 0; k < 1200; ++k) expected += alone;
            ASSERT_EQ(bytes.size(), expected.size()) << lead << " " << tail;
            EXPECT_TRUE(bytes == expected) << lead << " " << tail;
        }
    }
}

// A record written into a buffer that the file refuses fails the status, as
// the value writers do.
TEST(GcoBinaryBuffer, ARefusedBufferFailsTheRecordThatFillsIt) {
    std::vector<double> points = numbered(4 * 30, 0.5);
    gco_pcurve curve = test_pcurve('z', 3, 30, points.data(), nullptr);
    GcoWriteStream s;
    ASSERT_EQ(open_gco_file("/dev/full", 0, s), 0);
    int32_t status = 0;
    int written = 0;
    for (; written < 100 && status == 0; ++written) gco_put_pcurve(s, &curve, &status);
    EXPECT_EQ(status, -1);
    EXPECT_LT(written, 100);
    EXPECT_GE(written * (16 + 30 * 32), 65536 - 8 - (16 + 30 * 32));
    close_gco_file(s);
}

}  // namespace

// The type records of vertices, edges, faces, B-rep solids, facetted solids
// and CSG solids in the GCO interchange file: the values and their order in
// both forms, the text lines of the facetted records, missing objects and
// arrays, the write status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gco/objects/brep_solid.h"
#include "gco/objects/facetted_solids.h"
#include "gco/objects/pcurve.h"
#include "gco/objects/primitive_solids.h"
#include "gco/objects/topology.h"
#include "gcofile/gco_record_test_support.h"
#include "gcofile/gco_records.h"
#include "gcofile/gco_write_stream.h"

namespace {

using Doubles = std::vector<double>;
using Ints = std::vector<int64_t>;

// Seven (u, v) lines, one per edge use of the two-domain face: line i runs
// from (i, 0) to (i, 1).
struct FaceCurves {
    // Eight doubles per curve hold two control points of four values each. The curves point into
    // this array and list points into curves, so a copied FaceCurves would still refer to the
    // storage of the object it was copied from; the tests build it in place and change it there.
    double points[7][8];
    gco_pcurve curves[7];
    gco_pcurve* list[7];
    FaceCurves() {
        for (int i = 0; i < 7; ++i) {
            // For i = 3 the two points are (3, 0, 0, 1) and (3, 1, 0, 1): u names the curve, so a
            // curve written out of order shows up in the values read back.
            const double p[8] = {double(i), 0, 0, 1, double(i), 1, 0, 1};
            for (int k = 0; k < 8; ++k) points[i][k] = p[k];
            curves[i] = gco_pcurve{};
            curves[i].gco_type = 6;
            // The letter reaches the record as a full integer, not as a one-byte field: the checks
            // read it with i32s and compare it with 'z', which is 122.
            curves[i].type = 'z';
            curves[i].degree = 1;
            curves[i].npoints = 2;
            curves[i].points = points[i];
            list[i] = &curves[i];
        }
    }
};

// A face of two domains, 4 and 3 edge uses (edge ids 11 to 14, then a vertex
// loop -20 and edges 15 and 16).
struct TwoDomainFace {
    // The counts add up to 7, the length that edgeptr, direction and the curve list share. The
    // domains have no separators in those arrays: entries 0 to 3 belong to the first domain and 4
    // to 6 to the second.
    int32_t nedges[2] = {4, 3};
    int32_t edgeptr[7] = {11, 12, 13, 14, -20, 15, 16};
    int32_t direction[7] = {1, -1, 1, 1, -1, 1, -1};
    FaceCurves curves;
    // The face holds pointers to its sibling members, so it is usable only while this object lives
    // and stays where it is. Tests alter a member after construction to get their special case.
    gco_face face{};
    TwoDomainFace() {
        // The value 25 does not appear among the values read back; the record starts with 1 and
        // goes on with solid and surfid.
        face.gco_type = 25;
        face.solid = 3;
        face.surfid = 9;
        face.ndom = 2;
        face.nedges = nedges;
        face.edgeptr = edgeptr;
        face.direction = direction;
        face.curvelist = curves.list;
        // A missing face is written with dirn 1, so -1 here tells a value taken from the face
        // apart from that default.
        face.dirn = -1;
    }
};

// Reads the 20 integers that come before the curve flag: 1, solid, surface, domain count and the
// two edge counts, then seven edge uses, then seven directions. The uses and the directions are
// two separate runs, not pairs. Afterwards the reader stands on the curve flag, where each calling
// test continues.
void expect_face_start(GcoRecordValues& v) {
    EXPECT_EQ(v.i32s(6), (Ints{1, 3, 9, 2, 4, 3}));
    EXPECT_EQ(v.i32s(7), (Ints{11, 12, 13, 14, -20, 15, 16}));
    EXPECT_EQ(v.i32s(7), (Ints{1, -1, 1, 1, -1, 1, -1}));
}

TEST(GcoTopologyRecords, VertexWritesPositionSolidAndEdges) {
    // 16777216 is 0x01000000, so only the first of its four big-endian bytes is not zero; a
    // swapped byte order or a dropped high byte would change it visibly.
    int32_t edges[3] = {4, 5, 16777216};
    const gco_vertex vertex{23, {1.5, -2.5, 3.5}, 7, 3, edges};
    int32_t status = 0;
    // The write function runs once for each form with the same status variable. Since a non-zero
    // status suppresses writing, a failure in the binary run would also leave the text run without
    // a record, and one check at the end covers both.
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_vertex(s, &vertex, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32(), 1);
                             EXPECT_EQ(v.f64s(3), (Doubles{1.5, -2.5, 3.5}));
                             EXPECT_EQ(v.i32s(5), (Ints{7, 3, 4, 5, 16777216}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, VertexWithoutObjectOrEdgeListWritesNoEdges) {
    // Announces four edges but holds no list, so the count cannot be written as it stands: a
    // reader would go on to take four ids that are not there.
    const gco_vertex no_list{23, {1, 2, 3}, -1, 4, nullptr};
    const gco_vertex negative{23, {0, 0, 0}, 2, -3, nullptr};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_vertex(s, &no_list, &status);
            gco_put_vertex(s, &negative, &status);
            // A null vertex still yields a complete record with zeros for position, solid and edge
            // count, and leaves the status at 0.
            gco_put_vertex(s, nullptr, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(3), (Doubles{1, 2, 3}));
            // The solid -1 is kept as held, while the announced count of 4 has become 0.
            EXPECT_EQ(v.i32s(2), (Ints{-1, 0}));
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(3), (Doubles{0, 0, 0}));
            EXPECT_EQ(v.i32s(2), (Ints{2, -3}));   // a negative count as held, no edges
            EXPECT_EQ(v.i32(), 1);
            EXPECT_EQ(v.f64s(3), (Doubles{0, 0, 0}));
            EXPECT_EQ(v.i32s(2), (Ints{0, 0}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, EdgeWritesElevenIntegersWithItsTrailingFields) {
    // The ten values behind the type differ from one another, so exchanged fields cannot pass
    // unnoticed, and the negative ones check that signs survive.
    const gco_edge edge{24, 8, 2, {30, 31}, {40, 41}, {1, -2, 3, -4}};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_edge(s, &edge, &status);
            gco_put_edge(s, nullptr, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32s(11), (Ints{1, 8, 2, 30, 31, 40, 41, 1, -2, 3, -4}));
            // A missing edge has the same length as a real one: the leading 1 and ten zeros.
            EXPECT_EQ(v.i32s(11), (Ints{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        });
    EXPECT_EQ(status, 0);
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_edge(s, &edge, &status);
    });
    // Eleven integers of four bytes make 44, which shows that the binary record has no padding or
    // framing. The text form is left out because its length depends on the digits.
    EXPECT_EQ(body.size(), 44u);
}

TEST(GcoTopologyRecords, FaceWithTwoDomainsWritesUsesDirectionsAndAllEdgeCurves) {
    TwoDomainFace f;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_face(s, &f.face, &status); },
                         [](GcoRecordValues& v) {
                             expect_face_start(v);
                             // Flag 1 announces the curves. Their number is not written; a reader
                             // gets it by adding the domain counts, here 4 + 3.
                             EXPECT_EQ(v.i32(), 1);
                             for (int i = 0; i < 7; ++i) {
                                 SCOPED_TRACE(i);
                                 // Each curve starts with 1, its type, its degree and its point
                                 // count; the count of 2 then tells that 2 * 4 = 8 doubles follow.
                                 EXPECT_EQ(v.i32s(4), (Ints{1, 'z', 1, 2}));
                                 EXPECT_EQ(v.f64s(8), (Doubles{double(i), 0, 0, 1, double(i), 1, 0, 1}));
                             }
                             // The face's dirn closes the record, behind the curves, so a wrong
                             // number of curve values would also misplace it.
                             EXPECT_EQ(v.i32(), -1);
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, EdgeIdsAreWrittenAsPlainIntegers) {
    // A face's edge uses may be negated vertex ids; they keep their sign and
    // carry no '#' marker.
    TwoDomainFace f;
    int32_t status = 0;
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_face(s, &f.face, &status);
    });
    // An assertion that ends the test, since the substr calls below need the bytes up to offset 44
    // and substr throws when its start lies past the end.
    ASSERT_GE(body.size(), 44u);
    // Six integers stand in front of the first edge use (1, solid, surface, domain count, two edge
    // counts), so it begins at 6 * 4 = 24. The explicit length of 4 is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(body.substr(24, 4), std::string("\x00\x00\x00\x0b", 4));    // edge 11
    // The fifth use begins at 24 + 4 * 4 = 40. In two's complement -20 is 0xffffffec.
    EXPECT_EQ(body.substr(40, 4), std::string("\xff\xff\xff\xec", 4));    // vertex loop -20
}

TEST(GcoTopologyRecords, FaceWithOneMissingEdgeCurveWritesFlagZeroAndNoCurves) {
    TwoDomainFace f;
    // Six of the seven curves remain usable, yet none is written: the single flag stands for the
    // whole list and cannot say which curve is absent.
    f.curves.list[5] = nullptr;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_face(s, &f.face, &status); },
                         [](GcoRecordValues& v) {
                             expect_face_start(v);
                             EXPECT_EQ(v.i32s(2), (Ints{0, -1}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, FaceWithAnUnwritableEdgeCurveWritesNoCurvesAndKeepsTheFileGood) {
    // A curve whose control points are absent cannot be written; the face is
    // written with none of its curves rather than failing the file.
    TwoDomainFace f;
    // The bad curve is the last one on purpose of position: a writer that found out only on
    // reaching it would already have put out flag 1 and six curves. The flag must therefore be
    // settled by looking at the whole list first.
    f.curves.curves[6].points = nullptr;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_face(s, &f.face, &status); },
                         [](GcoRecordValues& v) {
                             expect_face_start(v);
                             EXPECT_EQ(v.i32s(2), (Ints{0, -1}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, FaceWithoutCurveListWritesFlagZero) {
    TwoDomainFace f;
    // Without a list the result is the same as with an incomplete one: flag 0, followed at once by
    // dirn.
    f.face.curvelist = nullptr;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_face(s, &f.face, &status); },
                         [](GcoRecordValues& v) {
                             expect_face_start(v);
                             EXPECT_EQ(v.i32s(2), (Ints{0, -1}));
                         });
}

TEST(GcoTopologyRecords, FaceWithNoEdgesWritesZeroCountsFlagZeroAndDirn) {
    // Both domains are empty, so no edge uses are needed and the null edgeptr and direction do not
    // count as missing. The domain count stays 2 and both zero counts are written, unlike a face
    // whose counts ask for uses it does not hold.
    int32_t nedges[2] = {0, 0};
    gco_face face{};
    face.solid = 1;
    face.surfid = 2;
    face.ndom = 2;
    face.nedges = nedges;
    face.dirn = 1;
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_face(s, &face, &status); },
                         [](GcoRecordValues& v) { EXPECT_EQ(v.i32s(8), (Ints{1, 1, 2, 2, 0, 0, 0, 1})); });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, FaceWithNegativeDomainCountAddsNoUses) {
    // Domain counts 2, -5, 1: three uses follow, not -2.
    int32_t nedges[3] = {2, -5, 1};
    // Three entries are enough because the negative count adds nothing: 2 + 0 + 1 = 3.
    int32_t edgeptr[3] = {4, 5, 6};
    int32_t direction[3] = {1, 1, -1};
    gco_face face{25, 1, 2, 3, nedges, edgeptr, direction, nullptr, 1};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_face(s, &face, &status); },
                         [](GcoRecordValues& v) {
                             // The count -5 itself appears in the record unchanged, so a reader
                             // has to treat a negative count as zero when it adds up the uses.
                             EXPECT_EQ(v.i32s(7), (Ints{1, 1, 2, 3, 2, -5, 1}));
                             EXPECT_EQ(v.i32s(6), (Ints{4, 5, 6, 1, 1, -1}));
                             EXPECT_EQ(v.i32s(2), (Ints{0, 1}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, FaceWithMissingDomainArraysWritesNoDomains) {
    // Counts without edge uses, and domains without counts: written as a face
    // of no domains (solid, surface and dirn kept), never reading the arrays.
    int32_t nedges[1] = {3};
    // One domain of three uses, but no array of uses: the domain count drops to 0 and the count 3
    // is not written either.
    const gco_face no_uses{25, 4, 5, 1, nedges, nullptr, nullptr, nullptr, -1};
    const gco_face no_counts{25, 4, 5, 2, nullptr, nullptr, nullptr, nullptr, 1};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_face(s, &no_uses, &status);
            gco_put_face(s, &no_counts, &status);
            gco_put_face(s, nullptr, &status);
        },
        [](GcoRecordValues& v) {
            // Behind solid 4 and surface 5 come domain count 0, curve flag 0 and dirn -1. No
            // counts stand between the two zeros, as there are no domains.
            EXPECT_EQ(v.i32s(6), (Ints{1, 4, 5, 0, 0, -1}));
            EXPECT_EQ(v.i32s(6), (Ints{1, 4, 5, 0, 0, 1}));
            // A null face gives zeros for solid and surface, but dirn 1 rather than 0.
            EXPECT_EQ(v.i32s(6), (Ints{1, 0, 0, 0, 0, 1}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, SolidWritesShellCountsAndFaceIds) {
    int32_t nfaces[1] = {6};
    int32_t faceid[6] = {10, 11, 12, 13, 14, 15};
    const gco_brep solid{26, 1, 1, nfaces, faceid};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_solid(s, &solid, &status); },
                         [](GcoRecordValues& v) {
                             // The solid's record leads with 666999666 where vertices, edges and
                             // faces lead with 1. The field 26 is not written.
                             EXPECT_EQ(v.i32s(4), (Ints{666999666, 1, 1, 6}));
                             EXPECT_EQ(v.i32s(6), (Ints{10, 11, 12, 13, 14, 15}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, SolidOfTwoShellsWritesAllCountsThenAllFaces) {
    // The counts 2 and 3 split the one list of five face ids: 1 and 2 belong to the first shell, 3
    // to 5 to the second.
    int32_t nfaces[2] = {2, 3};
    int32_t faceid[5] = {1, 2, 3, 4, 5};
    const gco_brep solid{26, 0, 2, nfaces, faceid};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_solid(s, &solid, &status); },
                         [](GcoRecordValues& v) {
                             // Both counts come before the first face id, so a reader knows the
                             // total of 2 + 3 = 5 ids before it reads any of them.
                             EXPECT_EQ(v.i32s(5), (Ints{666999666, 0, 2, 2, 3}));
                             EXPECT_EQ(v.i32s(5), (Ints{1, 2, 3, 4, 5}));
                         });
}

TEST(GcoTopologyRecords, SolidWithMissingArraysWritesNoShells) {
    int32_t nfaces[1] = {4};
    // Four faces are announced but there is no id array, so the shell count falls to 0 and the 4
    // is left out too; the field in front of the shell count is kept.
    const gco_brep no_faces{26, 1, 1, nfaces, nullptr};
    const gco_brep no_counts{26, 1, 3, nullptr, nullptr};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_solid(s, &no_faces, &status);
            gco_put_solid(s, &no_counts, &status);
            gco_put_solid(s, nullptr, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32s(3), (Ints{666999666, 1, 0}));
            EXPECT_EQ(v.i32s(3), (Ints{666999666, 1, 0}));
            // A null solid has 0 in second place, where the two solids above keep their 1.
            EXPECT_EQ(v.i32s(3), (Ints{666999666, 0, 0}));
        });
    EXPECT_EQ(status, 0);
}

// Four points and two triangles.
struct TwoTriangleFsol {
    // The facets refer to these points by index from 0. Triangle 0, 1, 2 lies in the plane z = 0
    // and triangle 0, 1, 3 in y = 0, which fits the normals (0, 0, 1) and (0, -1, 0) given below.
    Avector points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // A polygon is stored as its vertex count followed by that many point indices, here 3 and then
    // 0, 1, 2.
    int32_t polys0[4] = {3, 0, 1, 2};
    int32_t polys1[4] = {3, 0, 1, 3};
    // A facet is its normal, its number of polygons, the polygon data and a colour. One facet has
    // colour 5 and the other none, so both cases appear in the record.
    fsol_facet facets[2] = {{{0, 0, 1}, 1, polys0, 5}, {{0, -1, 0}, 1, polys1, FSOL_NO_COLOUR}};
    fsol solid{28, 4, 2, points, facets};
};

TEST(GcoTopologyRecords, FsolTextFormPutsEachPointAndFacetOnALineOfItsOwn) {
    TwoTriangleFsol f;
    int32_t status = 0;
    const std::string body =
        gco_record_body(GCO_RECORD_TEXT, [&](GcoWriteStream& s) { gco_put_fsol(s, &f.solid, &status); });
    EXPECT_EQ(status, 0);
    // A facet's line puts the polygon count ahead of the normal, although the struct holds them
    // the other way round: "1,0,0,1,3,0,1,2,5" is one polygon, normal (0, 0, 1), the triangle
    // 3,0,1,2 and colour 5. No colour is written as 16777216. A last line without its line feed
    // would carry a marker and fail the comparison.
    EXPECT_EQ(gco_record_text_lines(body),
              (std::vector<std::string>{"666999667,4,2", "0,0,0", "1,0,0", "0,1,0", "0,0,1", "1,0,0,1,3,0,1,2,5",
                                        "1,0,-1,0,3,0,1,3,16777216"}));
}

TEST(GcoTopologyRecords, FsolBinaryFormWritesTheSameValues) {
    TwoTriangleFsol f;
    int32_t status = 0;
    // The 204 bytes are three integers (12), four points of three doubles (96) and two facets of
    // 48 each: the polygon count (4), the normal (24) and five integers for polygon and colour
    // (20). The fill is checked inside the callback, before closing the stream writes the block
    // out.
    const std::string body = gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) {
        gco_put_fsol(s, &f.solid, &status);
        // The binary form has no lines: the magic and the record's 204
        // bytes are still held for the 800-byte block.
        EXPECT_EQ(s.fill, 8 + 204);
    });
    EXPECT_EQ(status, 0);
    GcoRecordValues v(GCO_RECORD_BINARY, body);
    EXPECT_EQ(v.i32s(3), (Ints{666999667, 4, 2}));
    EXPECT_EQ(v.f64s(12), (Doubles{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(v.i32(), 1);
    EXPECT_EQ(v.f64s(3), (Doubles{0, 0, 1}));
    EXPECT_EQ(v.i32s(5), (Ints{3, 0, 1, 2, 5}));
    EXPECT_EQ(v.i32(), 1);
    EXPECT_EQ(v.f64s(3), (Doubles{0, -1, 0}));
    EXPECT_EQ(v.i32s(5), (Ints{3, 0, 1, 3, 16777216}));
    EXPECT_TRUE(v.at_end());
}

TEST(GcoTopologyRecords, FsolFacetWithSeveralPolygonsWalksTheirCounts) {
    Avector points[1] = {{0, 0, 0}};
    // The entries number (1 + 3) + (1 + 4) = 9. The second polygon's count is found at index 4
    // only by stepping over the first polygon, as no total length is stored.
    int32_t polys[9] = {3, 0, 1, 2, 4, 0, 2, 3, 1};   // a triangle, then a quadrilateral
    fsol_facet facets[1] = {{{1, 0, 0}, 2, polys, 7}};
    const fsol solid{28, 1, 1, points, facets};
    int32_t status = 0;
    // The indices go up to 3 although the solid has a single point: they are written as held,
    // without being compared with the point count.
    const std::string body =
        gco_record_body(GCO_RECORD_TEXT, [&](GcoWriteStream& s) { gco_put_fsol(s, &solid, &status); });
    EXPECT_EQ(gco_record_text_lines(body),
              (std::vector<std::string>{"666999667,1,1", "0,0,0", "2,1,0,0,3,0,1,2,4,0,2,3,1,7"}));
}

TEST(GcoTopologyRecords, FsolFacetWithoutPolygonsWritesItsCountAndNoColourMarker) {
    // A negative polygon count is written as held with no polygons; a facet
    // announcing polygons it does not hold writes a count of 0.
    Avector points[1] = {{1, 2, 3}};
    // The two facets differ in how their count fails: -2 asks for no polygons and stays, while 3
    // promises data that the null pointer does not provide and becomes 0.
    fsol_facet facets[2] = {{{0, 0, 1}, -2, nullptr, FSOL_NO_COLOUR}, {{0, 1, 0}, 3, nullptr, 4}};
    const fsol solid{28, 1, 2, points, facets};
    int32_t status = 0;
    const std::string body =
        gco_record_body(GCO_RECORD_TEXT, [&](GcoWriteStream& s) { gco_put_fsol(s, &solid, &status); });
    EXPECT_EQ(status, 0);
    // The last line reads as polygon count 0, normal (0, 1, 0) and colour 4: normal and colour
    // survive although the polygons are dropped.
    EXPECT_EQ(gco_record_text_lines(body),
              (std::vector<std::string>{"666999667,1,2", "1,2,3", "-2,0,0,1,16777216", "0,0,1,0,4"}));
}

TEST(GcoTopologyRecords, FsolWithMissingArraysWritesCountsOfZero) {
    // The counts 5 and 3 have no arrays behind them, so the record shrinks to its first line with
    // two zeros. It is still written, in contrast to a null solid.
    const fsol solid{28, 5, 3, nullptr, nullptr};
    int32_t status = 0;
    const std::string body =
        gco_record_body(GCO_RECORD_TEXT, [&](GcoWriteStream& s) { gco_put_fsol(s, &solid, &status); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(gco_record_text_lines(body), (std::vector<std::string>{"666999667,0,0"}));
}

// Null facetted solids are a case of their own: vertices, edges, faces and B-rep solids write a
// default record for null, and a null CSG solid sets the status to -1. Here nothing is written and
// the status stays 0.
TEST(GcoTopologyRecords, MissingFacettedSolidsWriteNoRecord) {
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        int32_t status = 0;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) {
            gco_put_fsol(s, nullptr, &status);
            gco_put_fsol2(s, nullptr, &status);
        });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(gco_record_body_empty(form, body)) << body;
    }
}

// Two points with normals, two facets, one face group of both facets.
struct SmallFsol2 {
    Avector points[2] = {{1, 2, 3}, {4, 5, 6}};
    Avector normals[2] = {{0, 0, 1}, {0, 1, 0}};
    int32_t polys0[4] = {3, 0, 1, 0};
    // The first four integers are written in the struct's order, then the polygon data, then the
    // colour. The second of them is 1 for the facet with one triangle and 0 for the facet without
    // polygon data.
    Facet2 facets[2] = {{3, 1, -7, 8, polys0, 9}, {-1, 0, -1, -1, nullptr, FSOL_NO_COLOUR}};
    int32_t group_facets[2] = {0, 1};
    Face_facets group{42, 2, group_facets};
    // Groups are reached through an array of pointers, so a single entry can be null without the
    // array being absent.
    Face_facets* groups[1] = {&group};
    fsol2 solid{47, 2, 2, points, normals, facets, 1, groups};
};

TEST(GcoTopologyRecords, Fsol2WritesPointsNormalsFacetsAndFaceGroupsOnLinesOfTheirOwn) {
    SmallFsol2 f;
    int32_t status = 0;
    const std::string body =
        gco_record_body(GCO_RECORD_TEXT, [&](GcoWriteStream& s) { gco_put_fsol2(s, &f.solid, &status); });
    EXPECT_EQ(status, 0);
    // The normals follow as a block behind all the points. The final 1 on the last facet's line is
    // the number of face groups: it gets no line of its own, and a line break comes only before
    // the group, which is id 42, facet count 2 and facets 0 and 1.
    EXPECT_EQ(gco_record_text_lines(body),
              (std::vector<std::string>{"666999667,2,2", "1,2,3", "4,5,6", "0,0,1", "0,1,0", "3,1,-7,8,3,0,1,0,9",
                                        "-1,0,-1,-1,16777216,1", "42,2,0,1"}));
}

TEST(GcoTopologyRecords, Fsol2BinaryFormWritesTheSameValues) {
    SmallFsol2 f;
    int32_t status = 0;
    const std::string body =
        gco_record_body(GCO_RECORD_BINARY, [&](GcoWriteStream& s) { gco_put_fsol2(s, &f.solid, &status); });
    GcoRecordValues v(GCO_RECORD_BINARY, body);
    EXPECT_EQ(v.i32s(3), (Ints{666999667, 2, 2}));
    EXPECT_EQ(v.f64s(6), (Doubles{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(v.f64s(6), (Doubles{0, 0, 1, 0, 1, 0}));
    // The facet is its four integers, the triangle 3, 0, 1, 0 and colour 9. It has no normal of
    // its own; the normals in this record belong to the points.
    EXPECT_EQ(v.i32s(9), (Ints{3, 1, -7, 8, 3, 0, 1, 0, 9}));
    EXPECT_EQ(v.i32s(5), (Ints{-1, 0, -1, -1, 16777216}));
    // The group count 1 directly follows the last colour, then comes the group itself.
    EXPECT_EQ(v.i32s(5), (Ints{1, 42, 2, 0, 1}));
    EXPECT_TRUE(v.at_end());
}

TEST(GcoTopologyRecords, Fsol2WithMissingArraysWritesThemAsNone) {
    // Points without normals, facets absent, a missing face group and a group
    // without its facet array.
    Avector points[1] = {{1, 1, 1}};
    Face_facets no_list{5, 3, nullptr};
    Face_facets* groups[2] = {nullptr, &no_list};
    // One point is present but its normals are not, and four facets are announced without an
    // array. Both counts become 0, since a reader expects as many normals as points.
    const fsol2 solid{47, 1, 4, points, nullptr, nullptr, 2, groups};
    // Three groups without a group array give a group count of 0, whereas a null entry inside an
    // existing array still takes its place as id 0 with count 0.
    const fsol2 no_groups{47, 0, 0, nullptr, nullptr, nullptr, 3, nullptr};
    int32_t status = 0;
    const std::string body = gco_record_body(GCO_RECORD_TEXT, [&](GcoWriteStream& s) {
        gco_put_fsol2(s, &solid, &status);
        // The flush ends the current text line, as the support code does behind the magic, so that
        // the second record starts on a line of its own.
        EXPECT_EQ(gco_flush(s), 0);
        gco_put_fsol2(s, &no_groups, &status);
    });
    EXPECT_EQ(status, 0);
    // With no facets the group count 2 ends up on the first line. The null group is written as
    // "0,0", and the group without facets keeps its id 5 with a count of 0.
    EXPECT_EQ(gco_record_text_lines(body),
              (std::vector<std::string>{"666999667,0,0,2", "0,0", "5,0", "666999667,0,0,0"}));
}

TEST(GcoTopologyRecords, CsolWritesOperationsStatesAndReferences) {
    // Three operations of three integers, written row by row as nine values. The rows include 0
    // and -1, so unusual operands are checked to pass through unchanged.
    int32_t ops[3][3] = {{1, 5, 6}, {2, 0, 7}, {3, -1, 8}};
    int32_t states[3] = {0, -1, -2};
    int32_t refs[2] = {20, 21};
    const csol solid{30, 3, ops, states, 2, refs};
    int32_t status = 0;
    gco_record_each_form([&](GcoWriteStream& s) { gco_put_csol(s, &solid, &status); },
                         [](GcoRecordValues& v) {
                             EXPECT_EQ(v.i32s(2), (Ints{4, 3}));
                             EXPECT_EQ(v.i32s(9), (Ints{1, 5, 6, 2, 0, 7, 3, -1, 8}));
                             EXPECT_EQ(v.i32s(3), (Ints{0, -1, -2}));
                             // The reference count stands behind the states, directly before the
                             // references, and not beside the operation count at the start.
                             EXPECT_EQ(v.i32s(3), (Ints{2, 20, 21}));
                         });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, CsolWithMissingArraysWritesNoneOfThem) {
    int32_t ops[1][3] = {{1, 2, 3}};
    // The operations are there but their states are not, and one without the other is not written:
    // the operation count becomes 0. The two references without an array become 0 in the same way.
    const csol no_states{30, 1, ops, nullptr, 2, nullptr};
    const csol negative{30, -2, nullptr, nullptr, -1, nullptr};
    int32_t status = 0;
    gco_record_each_form(
        [&](GcoWriteStream& s) {
            gco_put_csol(s, &no_states, &status);
            gco_put_csol(s, &negative, &status);
        },
        [](GcoRecordValues& v) {
            EXPECT_EQ(v.i32s(3), (Ints{4, 0, 0}));
            // Negative counts are written as held and nothing follows them, as with vertices and
            // facet polygons.
            EXPECT_EQ(v.i32s(3), (Ints{4, -2, -1}));
        });
    EXPECT_EQ(status, 0);
}

TEST(GcoTopologyRecords, MissingCsolFailsAndWritesNothing) {
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        // The status starts at 0 again for each form; otherwise the text run would begin with the
        // -1 of the binary run and pass without showing anything.
        int32_t status = 0;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) { gco_put_csol(s, nullptr, &status); });
        EXPECT_EQ(status, -1);
        EXPECT_TRUE(gco_record_body_empty(form, body)) << body;
    }
}

TEST(GcoTopologyRecords, NothingIsWrittenUnderANonZeroStatus) {
    TwoDomainFace f;
    TwoTriangleFsol fs;
    SmallFsol2 fs2;
    const gco_edge edge{24, 8, 2, {30, 31}, {40, 41}, {0, 0, 0, 0}};
    const csol solid{30, 0, nullptr, nullptr, 0, nullptr};
    for (int form : {GCO_RECORD_BINARY, GCO_RECORD_TEXT}) {
        // 10 is neither success nor the -1 that the writers set themselves, so finding it
        // afterwards shows that the earlier failure code was kept.
        int32_t status = 10;
        const std::string body = gco_record_body(form, [&](GcoWriteStream& s) {
            // The null vertex and the null solid matter here because under status 0 they would
            // write default records.
            gco_put_vertex(s, nullptr, &status);
            gco_put_edge(s, &edge, &status);
            gco_put_face(s, &f.face, &status);
            gco_put_solid(s, nullptr, &status);
            gco_put_fsol(s, &fs.solid, &status);
            gco_put_fsol2(s, &fs2.solid, &status);
            gco_put_csol(s, &solid, &status);
            // Under status 0 this call would set -1; here the status is looked at first, and the
            // 10 stays.
            gco_put_csol(s, nullptr, &status);
        });
        EXPECT_EQ(status, 10);
        EXPECT_TRUE(gco_record_body_empty(form, body)) << body;
    }
}

TEST(GcoTopologyRecords, RefusedWriteOfAFaceFailsTheStatus) {
    // A file that refuses every block: a face whose edge curves fill blocks
    // fails the status with -1 (the writes after the failure are skipped).
    TwoDomainFace f;
    // 200 points of four doubles take 6400 bytes, eight blocks of 800. The unchanged face needs
    // only 84 + 7 * 80 + 4 = 648 bytes, less than one block, and would not have to reach the
    // device.
    std::vector<double> points(4 * 200, 1.0);
    f.curves.curves[0].npoints = 200;
    f.curves.curves[0].points = points.data();
    // The stream is set up by hand instead of through open_gco_file, because its file is the
    // device and not a path in the output directory. Form 0 is the binary form.
    GcoWriteStream stream;
    stream.form = 0;
    stream.block_size = 800;
    stream.file = gco_record_open_full_device();
    if (stream.file == nullptr) GTEST_SKIP() << "no /dev/full device";
    // Unbuffered, so that the first full block meets the refusal.
    std::setvbuf(stream.file, nullptr, _IONBF, 0);
    int32_t status = 0;
    // The refusal comes while the first curve's points are being written, so the remaining curves
    // and dirn are attempted with the status already at risk; the result must still be -1.
    gco_put_face(stream, &f.face, &status);
    EXPECT_EQ(status, -1);
    // The test opened the handle itself, so it closes it directly and does not look at the result.
    std::fclose(stream.file);
}

}  // namespace

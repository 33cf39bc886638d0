#include "gco/objects/facetted_solids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gco/attribute_list.h"
#include "gco/entity_dispatch.h"
#include "gco/entity_header.h"
#include "gco/gco_error.h"
#include "gco/gco_types.h"
#include "gco/gco_test_support.h"

namespace {

const std::string dashes(49, '-');

int32_t* malloc_int_array(std::vector<int32_t> values) {
    auto array = static_cast<int32_t*>(std::malloc(values.size() * sizeof(int32_t)));
    std::memcpy(array, values.data(), values.size() * sizeof(int32_t));
    return array;
}

std::vector<int32_t> as_vector(const int32_t* array, size_t n) {
    return array ? std::vector<int32_t>(array, array + n) : std::vector<int32_t>{};
}

// An fsol of 6 points and two facet groups: two triangles, then one quad.
fsol* sample_fsol() {
    fsol* object = create_fsol(2851, 6, 2);
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c) object->points[i][c] = i * 10 + c;
    object->facets[0].npoly = 2;
    object->facets[0].polys = malloc_int_array({3, 0, 1, 2, 3, 3, 4, 5});
    object->facets[0].normal[2] = 1.0;
    object->facets[0].colour = 5;
    object->facets[1].npoly = 1;
    object->facets[1].polys = malloc_int_array({4, 0, 1, 4, 5});
    return object;
}

// An fsol2 of 4 points, 2 facets and 3 faces (the middle one without facets).
fsol2* sample_fsol2() {
    fsol2* object = create_fsol2(2861, 4, 2);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) {
            object->points[i][c] = i + c * 0.5;
            object->normals[i][c] = c == 2 ? 1.0 : 0.0;
        }
    object->facets[0] = {3, 1, 7, 8, malloc_int_array({3, 0, 1, 2}), 11};
    object->facets[1] = {1, 2, 9, 10, malloc_int_array({3, 0, 2, 3, 3, 1, 2, 3}), 12};
    object->nfaces = 3;
    object->ffac = static_cast<Face_facets**>(std::calloc(3, sizeof(Face_facets*)));
    for (int f = 0; f < 3; ++f) object->ffac[f] = static_cast<Face_facets*>(std::calloc(1, sizeof(Face_facets)));
    *object->ffac[0] = {100, 2, malloc_int_array({0, 1})};
    *object->ffac[1] = {101, 0, nullptr};
    *object->ffac[2] = {102, 1, malloc_int_array({1})};
    return object;
}

}  // namespace

// ======================================================================= fsol

TEST(CreateFsol, CodesGiveEmptyOrFilledObjects) {
    struct Case {
        int code;
        int npts, nfac;
        int expect_npts, expect_nfac;
        bool report;   // gco_error 2 expected
    };
    const Case cases[] = {
        {0, 5, 5, 0, 0, false},       {-1, 5, 5, 0, 0, false},     {2851, 4, 3, 4, 3, false},
        {2851 + 65536, 2, 1, 2, 1, false},   // the code is taken as 16 bits
        {2851, 0, 0, 0, 0, false},    {1, 4, 3, 0, 0, true},       {-2, 4, 3, 0, 0, true},
        {2861, 4, 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fsol* object = nullptr;
        std::string out = stderr_of([&] { object = create_fsol(c.code, c.npts, c.nfac); });
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(out, c.report ? gco_report(2, "create_fsol", bad_create) : "");
        EXPECT_EQ(object->type, GCO_FSOL);
        EXPECT_EQ(object->npts, c.expect_npts);
        EXPECT_EQ(object->nfac, c.expect_nfac);
        EXPECT_EQ(object->points != nullptr, c.expect_npts > 0);
        EXPECT_EQ(object->facets != nullptr, c.expect_nfac > 0);
        for (int i = 0; i < object->nfac; ++i) {
            EXPECT_EQ(object->facets[i].npoly, 0);
            EXPECT_EQ(object->facets[i].polys, nullptr);
            EXPECT_EQ(object->facets[i].colour, FSOL_NO_COLOUR);
        }
        free_fsol(&object);
        EXPECT_EQ(object, nullptr);
    }
}

TEST(CreateFsol, NegativeCountsAreRefused) {
    for (auto counts : {std::pair<int, int>{-1, 2}, {2, -1}}) {
        fsol* object = reinterpret_cast<fsol*>(1);
        std::string out = stderr_of([&] { object = create_fsol(2851, counts.first, counts.second); });
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(out, gco_report(2, "create_fsol", bad_create));
    }
}

TEST(CreateFsol, NoMemoryAtEachAllocation) {
    for (int fail_at = 0; fail_at < 3; ++fail_at) {
        SCOPED_TRACE(fail_at);
        AllocationFailure failure(fail_at);
        fsol* object = nullptr;
        std::string out = stderr_of([&] { object = create_fsol(2851, 3, 2); });
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(out, gco_report(6, "create_fsol", no_memory));
    }
}

TEST(CopyFsol, DeepCopyOfPointsAndPolygons) {
    fsol* source = sample_fsol();
    fsol* copy = copy_fsol(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, GCO_FSOL);
    EXPECT_EQ(copy->npts, 6);
    EXPECT_EQ(copy->nfac, 2);
    EXPECT_NE(copy->points, source->points);
    EXPECT_EQ(std::memcmp(copy->points, source->points, 6 * sizeof(Avector)), 0);
    EXPECT_EQ(copy->facets[0].npoly, 2);
    EXPECT_EQ(as_vector(copy->facets[0].polys, 8), (std::vector<int32_t>{3, 0, 1, 2, 3, 3, 4, 5}));
    EXPECT_NE(copy->facets[0].polys, source->facets[0].polys);
    EXPECT_EQ(copy->facets[0].colour, 5);
    EXPECT_EQ(copy->facets[0].normal[2], 1.0);
    EXPECT_EQ(as_vector(copy->facets[1].polys, 5), (std::vector<int32_t>{4, 0, 1, 4, 5}));
    EXPECT_EQ(copy->facets[1].colour, FSOL_NO_COLOUR);

    // Changing or freeing the source leaves the copy alone.
    source->facets[0].polys[1] = 99;
    source->points[0][0] = -1;
    free_fsol(&source);
    EXPECT_EQ(copy->facets[0].polys[1], 0);
    EXPECT_EQ(copy->points[0][0], 0.0);
    free_fsol(&copy);
}

TEST(CopyFsol, NegativePolygonCountIsWalkedByItsSize) {
    fsol* source = create_fsol(2851, 3, 1);
    source->facets[0].npoly = -2;
    source->facets[0].polys = malloc_int_array({2, 0, 1, 1, 2});
    fsol* copy = copy_fsol(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->facets[0].npoly, -2);
    EXPECT_EQ(as_vector(copy->facets[0].polys, 5), (std::vector<int32_t>{2, 0, 1, 1, 2}));
    free_fsol(&copy);
    free_fsol(&source);
}

TEST(CopyFsol, BadSourcesGiveNullAndReport) {
    fsol* empty = nullptr;
    fsol* copy = reinterpret_cast<fsol*>(1);
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol(&empty); }), gco_report(1, "copy_fsol", bad_object));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol(nullptr); }), gco_report(1, "copy_fsol", bad_object));

    // A count without its array, and a polygon with a negative vertex count.
    fsol* no_points = create_fsol(0);
    no_points->npts = 3;
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol(&no_points); }), gco_report(1, "copy_fsol", bad_object));
    EXPECT_EQ(copy, nullptr);
    no_points->npts = 0;
    free_fsol(&no_points);

    fsol* malformed = create_fsol(2851, 2, 1);
    malformed->facets[0].npoly = 2;
    malformed->facets[0].polys = malloc_int_array({2, 0, 1, -4});
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol(&malformed); }), gco_report(1, "copy_fsol", bad_object));
    EXPECT_EQ(copy, nullptr);
    free_fsol(&malformed);
}

TEST(CopyFsol, NoMemoryLeavesNothingBehind) {
    fsol* source = sample_fsol();
    for (int fail_at = 0;; ++fail_at) {
        SCOPED_TRACE(fail_at);
        AllocationFailure failure(fail_at);
        fsol* copy = nullptr;
        std::string out = stderr_of([&] { copy = copy_fsol(&source); });
        if (!failure.failed()) {
            ASSERT_NE(copy, nullptr);
            free_fsol(&copy);
            EXPECT_GE(fail_at, 3);
            break;
        }
        EXPECT_EQ(copy, nullptr);
        EXPECT_NE(out.find(gco_report(1, "copy_fsol", bad_object)), std::string::npos);
    }
    free_fsol(&source);
}

TEST(FreeFsol, EmptyHolderIsReported) {
    fsol* empty = nullptr;
    EXPECT_EQ(stderr_of([&] { free_fsol(&empty); }), gco_report(1, "free_fsol", bad_object));
    EXPECT_EQ(stderr_of([&] { free_fsol(nullptr); }), gco_report(1, "free_fsol", bad_object));
    fsol2* empty2 = nullptr;
    EXPECT_EQ(stderr_of([&] { free_fsol2(&empty2); }), gco_report(1, "free_fsol2", bad_object));
}

TEST(FsolColour, EveryGroupOrFacetIsRepainted) {
    fsol* object = create_fsol(2851, 0, 3);
    EXPECT_EQ(set_fsol_colour(object, 5), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(object->facets[i].colour, 5);
    EXPECT_EQ(set_fsol_colour(nullptr, 5), -1);
    free_fsol(&object);

    fsol2* object2 = create_fsol2(2861, 0, 2);
    EXPECT_EQ(set_fsol2_colour(object2, 7), 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(object2->facets[i].colour, 7);
    EXPECT_EQ(set_fsol2_colour(nullptr, 7), -1);
    free_fsol2(&object2);
}

TEST(FsolKind, FromCgrAndTextureAttributes) {
    struct Case {
        const char* why;
        std::vector<std::vector<const char*>> rows;   // key, name, text
        int kind;
    };
    const Case cases[] = {
        {"no attributes", {}, 0},
        {"CGR flag", {{"46238", "CGR_FLAG", "CGR"}}, 1},
        {"CGR flag with another text", {{"46238", "CGR_FLAG", "XYZ"}}, 0},
        {"CGR flag under another name", {{"46238", "FLAG", "CGR"}}, 0},
        {"texture", {{"46239", "TEXTURE_UV", "uv"}}, 2},
        {"both", {{"46238", "CGR_FLAG", "CGR"}, {"46239", "TEXTURE_UV", "uv"}}, 2},
        {"texture then CGR", {{"46239", "TEXTURE_UV", "uv"}, {"46238", "CGR_FLAG", "CGR"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        gco_data slot{};
        for (const auto& row : c.rows) {
            gco_attribute_list* one =
                create_attributes(1900, 1, std::atoi(row[0]), 'u', row[1], 't', 1, row[2]);
            if (slot.attributes)
                modify_attributes(&slot.attributes, 99, &one);
            else
                slot.attributes = copy_attributes(&one);
            free_attributes(&one);
        }
        EXPECT_EQ(check_cgr_texture_attributes(slot), c.kind);
        if (slot.attributes) free_attributes(&slot.attributes);
    }
    // A texture row that is not a text row does not count.
    gco_data slot{};
    slot.attributes = create_attributes(1900, 1, 46239, 'u', "TEXTURE_UV", 'i', 1, 1);
    EXPECT_EQ(check_cgr_texture_attributes(slot), 0);
    free_attributes(&slot.attributes);
}

TEST(PrintFsol, DumpLinesWithKind) {
    gco_data slot{};
    fsol* object = create_fsol(2851, 4, 0);
    slot.entity = object;
    slot.attributes = create_attributes(1900, 2, 46238, 'u', "CGR_FLAG", 't', 1, "CGR",
                                        46239, 'u', "TEXTURE_UV", 't', 1, "uv");
    ProgressCapture log;
    print_fsol(&slot);
    print_fsol(nullptr);
    EXPECT_EQ(log.text(),
              "----------- GCO FSOL OBJECT STRUCTURE -----------\n"
              "<int>   fsol->npts   = 4\n"
              "<int>   fsol->nfac   = 0\n"
              "<int>   fsol->points = Allocated\n"
              "<int>   fsol->facets = NULL\n"
              "\n"
              "         fsol type 2\n"
              "\n" +
                  dashes + "\n");
    free_attributes(&slot.attributes);
    free_fsol(&object);
}

// ====================================================================== fsol2

TEST(CreateFsol2, CodesGiveEmptyOrFilledObjects) {
    for (int code : {0, -1}) {
        fsol2* object = create_fsol2(code, 3, 3);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type, GCO_FSOL2);
        EXPECT_EQ(object->npts, 0);
        EXPECT_EQ(object->nfac, 0);
        EXPECT_EQ(object->points, nullptr);
        EXPECT_EQ(object->normals, nullptr);
        EXPECT_EQ(object->facets, nullptr);
        EXPECT_EQ(object->ffac, nullptr);
        free_fsol2(&object);
    }
    fsol2* object = create_fsol2(2861, 3, 2);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->npts, 3);
    EXPECT_EQ(object->nfac, 2);
    EXPECT_NE(object->points, nullptr);
    EXPECT_NE(object->normals, nullptr);
    EXPECT_EQ(object->nfaces, 0);
    EXPECT_EQ(object->ffac, nullptr);
    for (int i = 0; i < 2; ++i) {
        const Facet2& f = object->facets[i];
        EXPECT_EQ(f.ftype, -1);
        EXPECT_EQ(f.npoly, 0);
        EXPECT_EQ(f.word3, -1);
        EXPECT_EQ(f.word4, -1);
        EXPECT_EQ(f.polys, nullptr);
        EXPECT_EQ(f.colour, FSOL_NO_COLOUR);
    }
    free_fsol2(&object);

    for (int code : {1, -2, 2851}) {
        SCOPED_TRACE(code);
        fsol2* bad = nullptr;
        EXPECT_EQ(stderr_of([&] { bad = create_fsol2(code, 3, 2); }), gco_report(2, "create_fsol2", bad_create));
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->npts, 0);
        EXPECT_EQ(bad->facets, nullptr);
        free_fsol2(&bad);
    }
    fsol2* negative = nullptr;
    EXPECT_EQ(stderr_of([&] { negative = create_fsol2(2861, -3, 2); }), gco_report(2, "create_fsol2", bad_create));
    EXPECT_EQ(negative, nullptr);
}

TEST(CopyFsol2, DeepCopyWithFaces) {
    fsol2* source = sample_fsol2();
    fsol2* copy = copy_fsol2(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->npts, 4);
    EXPECT_EQ(std::memcmp(copy->points, source->points, 4 * sizeof(Avector)), 0);
    EXPECT_EQ(std::memcmp(copy->normals, source->normals, 4 * sizeof(Avector)), 0);
    const Facet2& f1 = copy->facets[1];
    EXPECT_EQ(f1.ftype, 1);
    EXPECT_EQ(f1.npoly, 2);
    EXPECT_EQ(f1.word3, 9);
    EXPECT_EQ(f1.word4, 10);
    EXPECT_EQ(f1.colour, 12);
    EXPECT_EQ(as_vector(f1.polys, 8), (std::vector<int32_t>{3, 0, 2, 3, 3, 1, 2, 3}));
    EXPECT_NE(f1.polys, source->facets[1].polys);

    ASSERT_EQ(copy->nfaces, 3);
    ASSERT_NE(copy->ffac, nullptr);
    EXPECT_EQ(copy->ffac[0]->value, 100);
    EXPECT_EQ(as_vector(copy->ffac[0]->facets, 2), (std::vector<int32_t>{0, 1}));
    EXPECT_NE(copy->ffac[0]->facets, source->ffac[0]->facets);
    EXPECT_EQ(copy->ffac[1]->count, 0);
    EXPECT_EQ(copy->ffac[1]->facets, nullptr);
    EXPECT_EQ(as_vector(copy->ffac[2]->facets, 1), (std::vector<int32_t>{1}));
    free_fsol2(&source);
    EXPECT_EQ(copy->ffac[2]->facets[0], 1);
    free_fsol2(&copy);

    fsol2* plain = create_fsol2(2861, 2, 1);
    fsol2* plain_copy = copy_fsol2(&plain);
    ASSERT_NE(plain_copy, nullptr);
    EXPECT_EQ(plain_copy->nfaces, 0);
    EXPECT_EQ(plain_copy->ffac, nullptr);
    EXPECT_EQ(plain_copy->facets[0].polys, nullptr);
    free_fsol2(&plain);
    free_fsol2(&plain_copy);
}

TEST(CopyFsol2, BadSourcesGiveNullAndReport) {
    fsol2* empty = nullptr;
    fsol2* copy = reinterpret_cast<fsol2*>(1);
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol2(&empty); }), gco_report(1, "copy_fsol2", bad_object));
    EXPECT_EQ(copy, nullptr);

    fsol2* faces_missing = create_fsol2(2861, 1, 1);
    faces_missing->nfaces = 2;   // no ffac array
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol2(&faces_missing); }), gco_report(1, "copy_fsol2", bad_object));
    EXPECT_EQ(copy, nullptr);
    faces_missing->nfaces = 0;
    free_fsol2(&faces_missing);

    fsol2* face_list_missing = sample_fsol2();
    std::free(face_list_missing->ffac[2]->facets);
    face_list_missing->ffac[2]->facets = nullptr;   // count 1 without its list
    EXPECT_EQ(stderr_of([&] { copy = copy_fsol2(&face_list_missing); }), gco_report(1, "copy_fsol2", bad_object));
    EXPECT_EQ(copy, nullptr);
    free_fsol2(&face_list_missing);
}

TEST(CopyFsol2, NoMemoryLeavesNothingBehind) {
    fsol2* source = sample_fsol2();
    for (int fail_at = 0;; ++fail_at) {
        SCOPED_TRACE(fail_at);
        AllocationFailure failure(fail_at);
        fsol2* copy = nullptr;
        std::string out = stderr_of([&] { copy = copy_fsol2(&source); });
        if (!failure.failed()) {
            ASSERT_NE(copy, nullptr);
            free_fsol2(&copy);
            EXPECT_GE(fail_at, 10);
            break;
        }
        EXPECT_EQ(copy, nullptr);
        EXPECT_NE(out.find(gco_report(1, "copy_fsol2", bad_object)), std::string::npos);
    }
    free_fsol2(&source);
}

TEST(PrintFsol2, DumpLines) {
    fsol2* object = create_fsol2(2861, 2, 0);
    ProgressCapture log;
    print_fsol2(object);
    print_fsol2(nullptr);
    EXPECT_EQ(log.text(),
              "----------- GCO FSOL2 OBJECT STRUCTURE -----------\n"
              "<int>   fsol2->npts   = 2\n"
              "<int>   fsol2->nfac   = 0\n"
              "<Avector>   fsol2->points = Allocated\n"
              "<Avector>   fsol2->normals = Allocated\n"
              "<Facet2>   fsol->facets = NULL\n"
              "<int>   fsol2->nfaces   = 0\n"
              "<Face_facets>   fsol->ffac = NULL\n"
              "\n" +
                  dashes + "\n");
    free_fsol2(&object);
}

// ================================================================ dispatchers

TEST(FacettedSolidDispatch, CopyPrintAndFreeBySlot) {
    gco_data source[2] = {};
    gco_data target[2] = {};
    source[0].header = create_entity_header(601, GCO_FSOL);
    source[0].entity = sample_fsol();
    source[1].header = create_entity_header(601, GCO_FSOL2);
    source[1].entity = sample_fsol2();
    for (int id = 0; id < 2; ++id) {
        EXPECT_EQ(copy_gco_entity(source, id, target, id), 0);
        ASSERT_NE(target[id].entity, nullptr);
        EXPECT_NE(target[id].entity, source[id].entity);
    }
    EXPECT_EQ(static_cast<fsol*>(target[0].entity)->facets[0].polys[7], 5);
    EXPECT_EQ(static_cast<fsol2*>(target[1].entity)->ffac[0]->facets[1], 1);

    {
        ProgressCapture log;
        print_gco_data(&target[0]);
        print_gco_data(&target[1]);
        EXPECT_NE(log.text().find("GCO FSOL OBJECT STRUCTURE"), std::string::npos);
        EXPECT_NE(log.text().find("GCO FSOL2 OBJECT STRUCTURE"), std::string::npos);
    }
    for (gco_data* slots : {source, target}) {
        for (int id = 0; id < 2; ++id) {
            free_gco_entity(slots, id);
            EXPECT_EQ(slots[id].entity, nullptr);
            free_entity_header(&slots[id].header);
        }
    }
}

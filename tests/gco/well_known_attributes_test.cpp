/*
 * Checks the helpers that store and read attributes under fixed keys, using a small block whose
 * slots start without headers or attributes. Each test calls a setter on a slot, then looks at the
 * row through the list itself or through the matching getter. Return codes carry much of the
 * meaning: 0 or 1 for success, -1 for bad input or a missing row, and -2 where an existing row
 * stands in the way. File rows depend on the clock zone, the user and an environment variable, so
 * helper objects set these up or the expected text is worked out at run time.
 */
#include "gco/well_known_attributes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "gco/entity_header.h"
#include "gco/gco_types.h"
#include "gco_test_support.h"
#include "support/test_output_dir.h"

namespace {

// A block of six slots; slot k gets a header of the type given to give_type.
struct WellKnownFixture : testing::Test {
    gco_block block{};
    void SetUp() override {
        // calloc leaves header and attributes null in all six slots, so a test starts with no rows
        // and gives a slot a type only where it needs one.
        block.gco_data = static_cast<gco_data*>(std::calloc(6, sizeof(gco_data)));
        block.max_ents = 6;
        block.num_ents = 6;
        for (int i = 0; i < 6; ++i) block.gco_data[i].he_id = i;
    }
    void TearDown() override { free_gco_block(&block); }
    gco_data* slots() { return block.gco_data; }
    gco_attribute_list* list(int id) { return block.gco_data[id].attributes; }
    // A slot without a list counts as zero rows, so tests may ask before anything has been added.
    int rows(int id) { return list(id) ? list(id)->num_attributes : 0; }
    int rows_with_key(int id, int key) {
        int n = 0;
        for (int r = 0; r < rows(id); ++r) n += list(id)->attributes[r].key == key;
        return n;
    }
    // The pointer leads into the slot's own array, so it should be fetched again after rows have
    // been added or removed.
    const gco_attribute* row_with_key(int id, int key) {
        int index = -1;
        if (find_attribute_by_key(slots(), id, key, &index) != 0) return nullptr;
        return &list(id)->attributes[index];
    }
    std::string text_of(int id, int key) {
        const gco_attribute* row = row_with_key(id, key);
        // A missing row, a row of another type and a null text all come back as the same marker. A
        // comparison with real text then fails in the normal way instead of reading the wrong
        // union member.
        if (!row || row->value_type != 't' || row->num_values < 1 || !row->values[0].t) return "<none>";
        return row->values[0].t;
    }
    void give_type(int id, int type) {
        // The old header is released first so that a test can change the type of a slot more than
        // once. A slot that has no header yet goes the same way.
        free_entity_header(&block.gco_data[id].header);
        block.gco_data[id].header = create_entity_header(601, type);
    }
};

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid once the variable is changed. had_ keeps a variable that was set to empty text
        // apart from one that was not set.
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// A model file of known size and modification time, removed at the end.
struct ModelFile {
    std::string path;
    static constexpr time_t mtime = 1000000000;   // 2001-09-09 01:46:40 UTC
    ModelFile() {
        static int serial = 0;
        // The process id keeps test programs running side by side apart, and the serial number
        // does the same for several files within one process.
        path = std::string(KW_TEST_OUTPUT_DIR) + "/wka_model_" + std::to_string(getpid()) + "_" +
               std::to_string(++serial) + ".model";
        FILE* f = std::fopen(path.c_str(), "w");
        if (f) {
            std::fputs("0123456789abc", f);   // 13 bytes
            std::fclose(f);
        }
        // The time is set after the file has been closed, since writing to it would move the
        // modification time to the present again.
        struct utimbuf times = {mtime, mtime};
        utime(path.c_str(), &times);
    }
    ~ModelFile() { std::remove(path.c_str()); }
};

// The expected text is made with the local time zone of the machine, so the tests need no fixed
// zone. If the result does not fit, strftime returns 0 and the string is empty.
std::string local_text(time_t when, const char* format) {
    struct tm local;
    localtime_r(&when, &local);
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

}  // namespace

// ================================================================ tag, colour

TEST_F(WellKnownFixture, TagIsSetOnceAndReadBack) {
    EXPECT_EQ(set_tag_attribute(slots(), 1, "BRACKET"), 0);
    // A second tag is refused with -2 and the first one stays. The count of one row shows that
    // nothing was added beside it.
    EXPECT_EQ(set_tag_attribute(slots(), 1, "OTHER"), -2);
    EXPECT_EQ(rows(1), 1);
    const gco_attribute* row = row_with_key(1, ATTR_KEY_TAG);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, 'k');
    EXPECT_STREQ(row->name, "TAG");

    char buffer[32];
    EXPECT_EQ(get_tag_attribute(slots(), 1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "BRACKET");
    // Four bytes hold three letters and the terminator, so BRACKET becomes BRA. The call still
    // returns 0; a caller cannot tell from the result that the text was cut.
    char small[4];
    EXPECT_EQ(get_tag_attribute(slots(), 1, small, sizeof small), 0);
    EXPECT_STREQ(small, "BRA");   // cut to the buffer, never past it

    // This getter returns a copy from the C heap, which the caller has to release with free.
    char* copy = get_text_attribute(slots(), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "BRACKET");
    std::free(copy);
}

TEST_F(WellKnownFixture, TagGettersWithoutTagFail) {
    char buffer[8] = "x";
    EXPECT_EQ(get_tag_attribute(slots(), 2, buffer, sizeof buffer), -1);
    EXPECT_EQ(get_text_attribute(slots(), 2), nullptr);
    // The key alone is not enough: the row holds an integer, and reading it as a text pointer
    // would follow the number 5 as an address.
    attach_int_attribute(slots(), 2, ATTR_KEY_TAG, "TAG", 5);   // a TAG row that is not text
    EXPECT_EQ(get_tag_attribute(slots(), 2, buffer, sizeof buffer), -1);
    EXPECT_EQ(get_tag_attribute(slots(), -1, buffer, sizeof buffer), -1);
    EXPECT_EQ(get_tag_attribute(nullptr, 0, buffer, sizeof buffer), -1);
    EXPECT_EQ(set_tag_attribute(nullptr, 0, "A"), -1);
    EXPECT_EQ(set_tag_attribute(slots(), -1, "A"), -1);
}

TEST_F(WellKnownFixture, ColourSetUpdateAndGet) {
    int32_t v0 = 0, v1 = 0;
    EXPECT_EQ(get_colour_attribute(slots(), 1, &v0, &v1), -1);
    EXPECT_EQ(set_colour_attribute(slots(), 1, 100, 0xFF8000), 0);
    // Setting is for a slot without a colour, so the values 3 and 4 are dropped and the getter
    // still sees the first pair. Changing a colour is the task of the update call below.
    EXPECT_EQ(set_colour_attribute(slots(), 1, 3, 4), -2);
    EXPECT_EQ(get_colour_attribute(slots(), 1, &v0, &v1), 0);
    EXPECT_EQ(v0, 100);
    EXPECT_EQ(v1, 0xFF8000);
    EXPECT_EQ(row_with_key(1, ATTR_KEY_COLOUR)->kind, 'u');
    EXPECT_STREQ(row_with_key(1, ATTR_KEY_COLOUR)->name, "COLOUR");

    // The update writes into the row that is there, and -1 is stored like any other value. The row
    // count stays at 1.
    EXPECT_EQ(update_colour_attribute(slots(), 1, 7, -1), 0);
    EXPECT_EQ(get_colour_attribute(slots(), 1, &v0, &v1), 0);
    EXPECT_EQ(v0, 7);
    EXPECT_EQ(v1, -1);
    EXPECT_EQ(rows(1), 1);

    EXPECT_EQ(update_colour_attribute(slots(), 2, 5, 6), 0);   // no row yet: added
    EXPECT_EQ(get_colour_attribute(slots(), 2, &v0, &v1), 0);
    EXPECT_EQ(v1, 6);
    EXPECT_EQ(get_colour_attribute(slots(), -1, &v0, &v1), -1);
    EXPECT_EQ(get_colour_attribute(nullptr, 0, &v0, &v1), -1);
}

TEST_F(WellKnownFixture, UpdateColourOnOneValueRowAddsNothing) {
    // A colour needs two values and this row has room for one. The update neither writes past it
    // nor adds a second row under the same key, and gives -2.
    attach_int_attribute(slots(), 1, ATTR_KEY_COLOUR, "COLOUR", 9);
    EXPECT_EQ(update_colour_attribute(slots(), 1, 1, 2), -2);
    EXPECT_EQ(rows(1), 1);
    int32_t v0 = 0, v1 = 0;
    EXPECT_EQ(get_colour_attribute(slots(), 1, &v0, &v1), -1);   // never reads past the one value
}

// ============================================================ file attributes

TEST_F(WellKnownFixture, MtimeIsAddedOnce) {
    EXPECT_EQ(add_mtime_attribute(slots(), 1, "123"), 0);
    EXPECT_EQ(add_mtime_attribute(slots(), 1, "456"), -2);
    EXPECT_EQ(text_of(1, ATTR_KEY_MTIME), "123");
}

TEST_F(WellKnownFixture, FileAttributesWithTimeFormat) {
    ModelFile file;
    ScopedEnv format("KW_TIME_DATE", "%Y-%m-%d %H:%M:%S");
    // The result is 1 when the file rows were added. The test further down shows that it is 0 when
    // they were already present.
    EXPECT_EQ(add_file_attributes(file.path.c_str(), slots(), 0), 1);

    EXPECT_EQ(text_of(0, ATTR_KEY_FILESAVETIME), local_text(ModelFile::mtime, "%Y-%m-%d %H:%M:%S"));
    EXPECT_EQ(text_of(0, ATTR_KEY_FILENAME), file.path);
    // The modification time is stored as decimal text of the seconds, while the size is an integer
    // row with the 13 bytes written by ModelFile.
    EXPECT_EQ(text_of(0, ATTR_KEY_MTIME), "1000000000");
    const gco_attribute* size = row_with_key(0, ATTR_KEY_FILESIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value_type, 'i');
    EXPECT_EQ(size->values[0].i, 13);

    // The file was made by this process, so its owner is the effective user. Some systems have no
    // name for that user; the owner row is then not expected and four rows remain instead of five.
    struct passwd* me = getpwuid(geteuid());
    if (me && me->pw_name) {
        EXPECT_EQ(text_of(0, ATTR_KEY_FILEOWNER), me->pw_name);
        EXPECT_EQ(rows(0), 5);
    }
    // Order of the rows as they are added.
    std::vector<int> keys;
    for (int r = 0; r < rows(0); ++r) keys.push_back(list(0)->attributes[r].key);
    std::vector<int> expected = {ATTR_KEY_FILESAVETIME, ATTR_KEY_FILENAME, ATTR_KEY_FILESIZE, ATTR_KEY_MTIME};
    // The owner row comes first when there is one, so it is put in front of the four keys that are
    // expected in any case.
    if (me && me->pw_name) expected.insert(expected.begin(), ATTR_KEY_FILEOWNER);
    EXPECT_EQ(keys, expected);
}

TEST_F(WellKnownFixture, FileSaveTimeFallsBackToDateText) {
    ModelFile file;
    struct tm local;
    time_t when = ModelFile::mtime;
    localtime_r(&when, &local);
    char classic[64];
    asctime_r(&local, classic);
    // asctime_r writes 24 characters, then a newline and the terminator. Taking just 24 drops the
    // newline, which must not be in the attribute either.
    const std::string expected(classic, 24);

    struct Case {
        const char* format;   // KW_TIME_DATE, null for unset
        const char* why;
    };
    // Ten years of four digits and nine spaces make 49 characters. strftime returns 0 both for a
    // result that does not fit and for an empty format, so these two cases have to end in the same
    // date text as an unset variable.
    const Case cases[] = {
        {nullptr, "unset"},
        {"%Y %Y %Y %Y %Y %Y %Y %Y %Y %Y", "49 characters do not fit in 39"},
        {"", "empty result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedEnv format("KW_TIME_DATE", c.format);
        int id = 1;
        // The rows of the previous case have to go, or the call would find them, add nothing and
        // leave the old text to be compared.
        free_attributes(&block.gco_data[id].attributes);
        EXPECT_EQ(add_file_attributes(file.path.c_str(), slots(), id), 1);
        std::string text = text_of(id, ATTR_KEY_FILESAVETIME);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(text.size(), 24u);
    }
}

TEST_F(WellKnownFixture, SecondFileAttributesAddsOnlyMissingMtime) {
    ModelFile file;
    ASSERT_EQ(add_file_attributes(file.path.c_str(), slots(), 2), 1);
    const int before = rows(2);
    EXPECT_EQ(add_file_attributes(file.path.c_str(), slots(), 2), 0);
    EXPECT_EQ(rows(2), before);

    int index = -1;
    ASSERT_EQ(find_attribute_by_key(slots(), 2, ATTR_KEY_MTIME, &index), 0);
    ASSERT_EQ(delete_attribute(slots(), 2, index), 0);
    // With only the modification time missing, the call puts that row back and still returns 0. So
    // 0 means that the file rows were already there, not that nothing was changed.
    EXPECT_EQ(add_file_attributes(file.path.c_str(), slots(), 2), 0);
    EXPECT_EQ(rows(2), before);
    EXPECT_EQ(text_of(2, ATTR_KEY_MTIME), "1000000000");
    EXPECT_EQ(rows_with_key(2, ATTR_KEY_FILENAME), 1);
}

TEST_F(WellKnownFixture, FileAttributesBadInput) {
    ModelFile file;
    const std::string missing = file.path + ".missing";
    EXPECT_EQ(add_file_attributes(nullptr, slots(), 0), -1);
    EXPECT_EQ(add_file_attributes(missing.c_str(), slots(), 0), -1);
    EXPECT_EQ(add_file_attributes(file.path.c_str(), nullptr, 0), -1);
    EXPECT_EQ(add_file_attributes(file.path.c_str(), slots(), -1), -1);
    // The two calls with a bad path had a usable slot 0, and yet no list was created there: the
    // file is examined before the slot is touched.
    EXPECT_EQ(list(0), nullptr);
}

// ================================================= solid, facet and detail rows

TEST_F(WellKnownFixture, SewingToleranceOnlyOnSolids) {
    give_type(1, GCO_FACE);
    EXPECT_EQ(set_sewing_tolerance_attribute(slots(), 1, 0.01), -1);
    EXPECT_EQ(list(1), nullptr);
    // Slot 3 has no header, so its type is unknown and it is refused in the same way as the face.
    EXPECT_EQ(set_sewing_tolerance_attribute(slots(), 3, 0.01), -1);   // no header

    for (int type : {GCO_BREP, GCO_OPEN_SOLID}) {
        SCOPED_TRACE(type);
        give_type(2, type);
        free_attributes(&block.gco_data[2].attributes);
        EXPECT_EQ(set_sewing_tolerance_attribute(slots(), 2, 0.01), 0);
        // Unlike the tag, a tolerance may be set again: the second call returns 0 and replaces
        // 0.01 by 0.5 in the same row.
        EXPECT_EQ(set_sewing_tolerance_attribute(slots(), 2, 0.5), 0);
        EXPECT_EQ(rows(2), 1);
        const gco_attribute* row = row_with_key(2, ATTR_KEY_SEWING_TOLERANCE);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, 'k');
        EXPECT_EQ(row->value_type, 'd');
        EXPECT_DOUBLE_EQ(row->values[0].d, 0.5);
    }
}

TEST_F(WellKnownFixture, SingleFaceSkinOnlyOnOpenSolids) {
    give_type(1, GCO_BREP);
    EXPECT_EQ(mark_single_face_skin(slots(), 1), -1);
    EXPECT_EQ(list(1), nullptr);
    give_type(2, GCO_OPEN_SOLID);
    // Marking twice is harmless and leaves a single row. The stored value is 0, so it is the
    // presence of the row that carries the mark.
    EXPECT_EQ(mark_single_face_skin(slots(), 2), 0);
    EXPECT_EQ(mark_single_face_skin(slots(), 2), 0);
    EXPECT_EQ(rows(2), 1);
    const gco_attribute* row = row_with_key(2, ATTR_KEY_SINGLE_FACE_SKIN);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->values[0].i, 0);
    EXPECT_STREQ(row->name, "SINGLE_FACE_SKIN");
}

TEST_F(WellKnownFixture, FacetPointsAreAppendedAndWalked) {
    const double p1[3] = {1, 2, 3}, uv1[2] = {0.1, 0.2};
    const double p2[3] = {4, 5, 6}, uv2[2] = {0.3, 0.4};
    EXPECT_EQ(set_facet_point_attribute(slots(), 1, p1, uv1), 0);
    // A colour row is placed between the two points, so the walk below has to step over a row with
    // another key and still give the points in the order they were added.
    set_colour_attribute(slots(), 1, 1, 2);
    EXPECT_EQ(set_facet_point_attribute(slots(), 1, p2, uv2), 0);
    EXPECT_EQ(set_facet_point_attribute(slots(), 1, nullptr, uv2), -1);

    std::vector<std::vector<double>> seen;
    // Starting at -1 makes the search begin with row 0. Each hit leaves its index in the variable
    // and the next call goes on behind it, so the loop must not reset it.
    int index = -1;
    while (find_next_attribute_by_key(slots(), 1, ATTR_KEY_FACET_POINT, &index) == 0) {
        const gco_attribute& row = list(1)->attributes[index];
        // One row holds the point and its parameters together: three coordinates, then u and v.
        // Two rows in all also show that the call with a null point added nothing.
        ASSERT_EQ(row.num_values, 5);
        std::vector<double> values;
        for (int v = 0; v < 5; ++v) values.push_back(row.values[v].d);
        seen.push_back(values);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{{1, 2, 3, 0.1, 0.2}, {4, 5, 6, 0.3, 0.4}}));
}

TEST_F(WellKnownFixture, NumAllocSetAndGet) {
    int32_t count = 99;
    // On failure the output is set to 0 and does not keep the 99, so callers that ignore the
    // result see a count of zero.
    EXPECT_EQ(get_num_alloc_attribute(slots(), 1, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(set_num_alloc_attribute(slots(), 1, 12), 0);
    EXPECT_EQ(set_num_alloc_attribute(slots(), 1, 7), 0);
    EXPECT_EQ(rows(1), 1);
    EXPECT_EQ(get_num_alloc_attribute(slots(), 1, &count), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(set_num_alloc_attribute(nullptr, 1, 7), -1);
}

TEST_F(WellKnownFixture, SolidMassPropertiesByTypeAndRow) {
    const double five[5] = {10, 20, 1, 2, 3};
    struct Case {
        int type;        // header type, 0 for no header
        int values;      // values in the MPROPS row, 0 for no row
        int expected;
    };
    // The accepted row lengths run from 5 to 20: 4 is too short for the five results, and 21 is
    // one too many. A row of the right length is still refused on a face or on a slot without a
    // header.
    const Case cases[] = {
        {GCO_BREP, 5, 0}, {GCO_OPEN_SOLID, 5, 0}, {GCO_FSOL, 5, 0}, {GCO_CSOL, 5, 0}, {GCO_FSOL2, 5, 0},
        {GCO_FACE, 5, -1}, {0, 5, -1}, {GCO_BREP, 0, -1}, {GCO_BREP, 4, -1}, {GCO_BREP, 20, 0},
        {GCO_BREP, 21, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " values " + std::to_string(c.values));
        free_entity_header(&block.gco_data[1].header);
        if (c.type) give_type(1, c.type);
        free_attributes(&block.gco_data[1].attributes);
        std::vector<double> row(c.values, 0.0);
        // The row is filled with the five known numbers as far as it reaches, and the rest stay 0.
        // A row of 20 must therefore return the first five values and ignore the others.
        for (int v = 0; v < c.values && v < 5; ++v) row[v] = five[v];
        if (c.values) attach_double_attribute(slots(), 1, ATTR_KEY_MPROPS, "MPROPS", c.values, row.data());
        double out[5] = {-1, -1, -1, -1, -1};
        EXPECT_EQ(get_solid_mass_properties(slots(), 1, out), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(std::vector<double>(out, out + 5), std::vector<double>(five, five + 5));
        }
    }
}

TEST_F(WellKnownFixture, OriginalLeafAndPartName) {
    EXPECT_EQ(has_original_leaf_attribute(slots(), 1), 0);
    attach_int_attribute(slots(), 1, ATTR_KEY_ORIGINAL_LEAF, "ORIGINAL_LEAF", 1);
    EXPECT_EQ(has_original_leaf_attribute(slots(), 1), 1);
    // This is a yes or no question, so a null block answers 0 and not -1.
    EXPECT_EQ(has_original_leaf_attribute(nullptr, 1), 0);

    EXPECT_EQ(get_mpartname_attribute(slots(), 1), nullptr);
    add_text_attribute_k_u(slots(), 1, ATTR_KEY_MPARTNAME, "MPARTNAME", "PART_A", ATTR_KNOWN);
    char* name = get_mpartname_attribute(slots(), 1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "PART_A");
    std::free(name);
}

TEST(TextBoxAttribute, FirstDoubleRowOfTheKeyOnly) {
    const double six[6] = {1, 2, 3, 4, 5, 6};
    const double eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    double out[8] = {};

    EXPECT_EQ(get_text_box_attribute(nullptr, out), 0);
    gco_attribute_list* empty = create_attributes(0);
    EXPECT_EQ(get_text_box_attribute(empty, out), 0);
    free_attributes(&empty);

    // The first row of doubles under the key decides. It has six values where eight are needed, so
    // the answer is 0 although a full row follows.
    gco_attribute_list* short_first = create_attributes(1902, 2, ATTR_KEY_TEXT_BOX, 'u', "", 'd', 6, six,
                                                        ATTR_KEY_TEXT_BOX, 'u', "", 'd', 8, eight);
    EXPECT_EQ(get_text_box_attribute(short_first, out), 0);
    free_attributes(&short_first);

    const int32_t ints[1] = {3};
    // Here the first row holds integers. It is passed over, and the row of eight doubles behind it
    // is used.
    gco_attribute_list* good = create_attributes(1902, 2, ATTR_KEY_TEXT_BOX, 'u', "", 'i', 1, ints,
                                                 ATTR_KEY_TEXT_BOX, 'u', "", 'd', 8, eight);
    EXPECT_EQ(get_text_box_attribute(good, out), 1);
    EXPECT_EQ(std::vector<double>(out, out + 8), std::vector<double>(eight, eight + 8));
    free_attributes(&good);
}

// ============================================================ render materials

TEST_F(WellKnownFixture, ShininessOutOfRangeIsReportedAndStored) {
    ProgressCapture log;
    // The result is 1 when a row is added and 0 when an existing one is overwritten. The value 1.5
    // is reported both times but stored as given, not held to the range.
    EXPECT_EQ(set_material_attribute(slots(), 1, 100, 1.5, 99991005), 1);
    EXPECT_EQ(set_material_attribute(slots(), 1, 100, 1.5, 99991005), 0);
    EXPECT_EQ(log.text(),
              "Shininess value 1.5 outside GCO range 0.0 - 1.0\n"
              "Shininess value 1.5 outside GCO range 0.0 - 1.0\n");
    EXPECT_EQ(rows(1), 1);
    const gco_attribute* row = row_with_key(1, 99991005);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, 'k');
    EXPECT_STREQ(row->name, "SHININESS");
    EXPECT_EQ(row->value_type, 'd');
    EXPECT_DOUBLE_EQ(row->values[0].d, 100.0);
    EXPECT_DOUBLE_EQ(row->values[1].d, 1.5);

    // A second capture is opened so that the earlier messages do not count. The value 0.25 lies
    // within the range and must print nothing; the result 0 shows that the constant leads to the
    // same row as the full number used above.
    ProgressCapture quiet;
    EXPECT_EQ(set_material_attribute(slots(), 1, 100, 0.25, MATERIAL_SHININESS), 0);
    EXPECT_EQ(quiet.text(), "");
}

TEST_F(WellKnownFixture, MaterialRowsByCode) {
    struct Case {
        int code;
        const char* name;
        char type;
    };
    const Case cases[] = {
        {1, "AMBIENT_COLOUR", 'i'},   {2, "DIFFUSE_COLOUR", 'i'},    {3, "SPECULAR_COLOUR", 'i'},
        {4, "EMISSIVE_COLOUR", 'i'},  {5, "SHININESS", 'd'},         {6, "OPACITY", 'd'},
        {7, "AMBIENT_COEFF", 'd'},    {8, "DIFFUSE_COEFF", 'd'},     {9, "SPECULAR_COEFF", 'd'},
        {10, "TRANSPARENCY_COLOUR", 'i'}, {11, "BUMP_INTENSITY", 'd'}, {12, "BUMP_SOFTNESS", 'd'},
        {13, "REFLECTION", 'd'},      {14, "REFRACTION_VALUE", 'd'}, {15, "EMISSIVE_COEFF", 'd'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes 1 to 15 are short forms of the keys: 5 leads to the row 99991005. Each code gives
        // 1 because it makes a row of its own, which adds up to the 15 rows checked at the end.
        EXPECT_EQ(set_material_attribute(slots(), 2, 100, 0.75, c.code), 1);
        const gco_attribute* row = row_with_key(2, 99991000 + c.code);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->value_type, c.type);
        EXPECT_EQ(row->num_values, 2);
        double value = -1;
        EXPECT_EQ(get_attribute_value(slots(), 2, &value, 99991000 + c.code), 0);
        // Colour rows hold integers, so 0.75 is cut to 0 when stored and comes back as 0.0. The
        // other rows keep the fraction.
        EXPECT_DOUBLE_EQ(value, c.type == 'i' ? 0.0 : 0.75);
    }
    EXPECT_EQ(rows(2), 15);
}

TEST_F(WellKnownFixture, ColourMaterialValueIsTruncated) {
    // The first of the two values is the 100 passed in, and the second is the material value, with
    // 255.9 cut to 255 and not rounded to 256.
    EXPECT_EQ(set_material_attribute(slots(), 1, 100, 255.9, MATERIAL_DIFFUSE_COLOUR), 1);
    const gco_attribute* row = row_with_key(1, 99991002);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value_type, 'i');
    EXPECT_EQ(row->values[0].i, 100);
    EXPECT_EQ(row->values[1].i, 255);
    // Converting a double beyond the integer range has no defined result in C++, so the value has
    // to be limited before the conversion; 1e12 ends up as INT32_MAX.
    EXPECT_EQ(set_material_attribute(slots(), 1, 100, 1e12, 99991002), 0);   // held to the integer range
    EXPECT_EQ(row_with_key(1, 99991002)->values[1].i, INT32_MAX);
}

TEST_F(WellKnownFixture, MaterialBadCodesAndInput) {
    // Both forms are tried just outside their range: 0 and 16 as short codes, 99991000 and
    // 99991016 as full keys. No list may have been created by any of these calls.
    for (int code : {0, -1, 16, 99991000, 99991016, 5001}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(set_material_attribute(slots(), 1, 100, 0.5, code), -1);
        double value = 0;
        EXPECT_EQ(get_attribute_value(slots(), 1, &value, code), -1);
    }
    EXPECT_EQ(list(1), nullptr);
    EXPECT_EQ(set_material_attribute(nullptr, 1, 100, 0.5, 6), -1);
    EXPECT_EQ(set_material_attribute(slots(), -1, 100, 0.5, 6), -1);
    double value = 0;
    EXPECT_EQ(get_attribute_value(slots(), 1, &value, 6), -1);   // no list
}

TEST_F(WellKnownFixture, MaterialRowThatCannotTakeValuesIsLeftAlone) {
    // A text row cannot take numbers, and the integer row on slot 2 has one value where two are
    // needed. In both cases the call gives -1 and neither changes the row nor adds another.
    add_text_attribute_k_u(slots(), 1, 99991006, "OPACITY", "half", ATTR_KNOWN);
    EXPECT_EQ(set_material_attribute(slots(), 1, 100, 0.5, 6), -1);
    EXPECT_EQ(text_of(1, 99991006), "half");
    attach_int_attribute(slots(), 2, 99991006, "OPACITY", 1);
    EXPECT_EQ(set_material_attribute(slots(), 2, 100, 0.5, 6), -1);
    EXPECT_EQ(rows(2), 1);
}

TEST_F(WellKnownFixture, MaterialValueReadRules) {
    const int32_t ints[2] = {100, 40};
    const double doubles[2] = {100, 0.3};
    // An 'i' row counts for colour codes only; the last matching row wins.
    attach_int_array_attribute(slots(), 1, 99991006, "OPACITY", 2, ints);
    double value = -1;
    // Opacity is stored as doubles, so the integer row does not count and the read fails, although
    // a row with the key is present. It succeeds once a row of doubles has been added behind it.
    EXPECT_EQ(get_attribute_value(slots(), 1, &value, 6), -1);
    attach_double_attribute(slots(), 1, 99991006, "OPACITY", 2, doubles);
    EXPECT_EQ(get_attribute_value(slots(), 1, &value, 6), 0);
    EXPECT_DOUBLE_EQ(value, 0.3);

    attach_int_array_attribute(slots(), 1, 99991001, "AMBIENT_COLOUR", 2, ints);
    attach_double_attribute(slots(), 1, 99991001, "AMBIENT_COLOUR", 2, doubles);
    attach_int_array_attribute(slots(), 1, 99991001, "AMBIENT_COLOUR", 2, ints);
    // Three rows share the key and the last one is used. Its second value is 40; the row in the
    // middle would have given 0.3.
    EXPECT_EQ(get_attribute_value(slots(), 1, &value, 99991001), 0);
    EXPECT_DOUBLE_EQ(value, 40.0);
}

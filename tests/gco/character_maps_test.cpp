/*
 * Checks how text bytes become GCO character codes through a table of maps, by sample lookups and
 * by walking the built-in table. The lookup tests mainly use map_text, which returns the status
 * and the codes of one call together. Lookups read the global pointer gco_char_maps, which some
 * tests point at a local table or at null, so the fixture puts the built-in table back before and
 * after every test. A table ends at a record whose number is -1, and both the walks and the
 * hand-made tables depend on it.
 */
#include "gco/character_maps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Result of one chars_to_gco_chars call.
struct Mapped {
    // 0 when a map was found, -1 when none was; the codes are filled in either way.
    int status;
    std::vector<int32_t> codes;
};

// A number of 1 or more selects the map by number and the name is not looked at; a lower number
// selects by name.
Mapped map_text(int32_t group, const std::string& text, int32_t number, const char* name) {
    Mapped r;
    // No map gives -7, as codes lie in 0..255, so an element the call failed to write shows up in
    // the comparison.
    r.codes.assign(text.size(), -7);
    r.status = chars_to_gco_chars(group, text.data(), static_cast<int32_t>(text.size()),
                                  number, name, r.codes.data());
    return r;
}

// Code of one byte under the named code page (group 6, number -1).
int32_t code_page_code(const char* name, int byte) {
    // Where char is signed, 0xB0 becomes a negative char here, but its bits are kept and the
    // lookup sees byte 176 again.
    Mapped r = map_text(GCO_CHAR_MAP_CODE_PAGES, std::string(1, static_cast<char>(byte)), -1, name);
    EXPECT_EQ(r.status, 0) << name;
    // A failed expectation does not stop the helper; with an unknown page this would be the byte
    // itself, widened.
    return r.codes[0];
}

// A name that fills its field has no terminating NUL, so the length has to be bounded by the field
// size.
std::string map_name(const Gco_char_map& m) {
    return std::string(m.name, strnlen(m.name, GCO_CHAR_MAP_NAME_LEN));
}

// Searches the built-in table even when gco_char_maps points elsewhere. The result points into
// that table and is not to be freed; it is null when no map fits.
const Gco_char_map* find_map(int32_t group, const char* name) {
    for (const Gco_char_map* m = builtin_gco_char_maps(); m->number != -1; ++m)
        if (m->group == group && map_name(*m) == name) return m;
    return nullptr;
}

// Every test starts from the built-in table and leaves it in place.
class CharacterMaps : public ::testing::Test {
protected:
    void SetUp() override { use_builtin_gco_char_maps(); }
    // The tables that tests install are local to the test body and are gone by now, so the pointer
    // must not stay on them for the next test.
    void TearDown() override { use_builtin_gco_char_maps(); }
};

// Codes are compared even where the lookup fails, because a failed lookup still writes each byte
// as its unsigned value: \xC8 gives 200, not -56. With a map, the same byte may give 0, as under
// ISO1.
TEST_F(CharacterMaps, LookupCases) {
    struct Case {
        int32_t group;
        const char* text;
        int32_t number;
        const char* name;
        int status;
        std::vector<int32_t> codes;
    } cases[] = {
        {6, "a~", -1, "ISO1", 0, {97, 142}},
        {6, "a~", -1, "NONE", -1, {97, 126}},
        {6, "a~", 0, "ISO1", 0, {97, 142}},           // number 0 is below 1: by name
        {6, "a~", 1, "ISO1", -1, {97, 126}},          // code pages have number 0
        {6, "a~", 10, "ISO1", -1, {97, 126}},
        {6, "\xC8\xFC", -1, "ISO1", 0, {0, 133}},     // 200 and 252
        {6, "\xC8\xFC", -1, "NONE", -1, {200, 252}},
        {6, "a~", -1, "iso1", -1, {97, 126}},         // case counts
        {6, "a~", -1, "ISO", -1, {97, 126}},          // no prefix match
        {6, "a~", -1, "CHR_DSUS", -1, {97, 126}},     // the readers retry with "DSUS"
        {6, "a~", -1, "DSUS", 0, {97, 142}},
        {6, "a~", -1, "", -1, {97, 126}},
        {6, "a~", -1, nullptr, -1, {97, 126}},
        {4, "a@", -1, "ISO1", -1, {97, 64}},          // group counts
        {4, "a'@", -1, "LEROY", 0, {97, 96, 132}},    // fonts by name
        {4, "a'@", 2, "ignored", 0, {97, 96, 132}},   // fonts by number
        {4, "a'@", 3, nullptr, 0, {97, 39, 132}},
        {4, "a'@", 11, "STANDARD", -1, {97, 39, 64}}, // no font 11; name not looked at
        {44, "$_", 1, nullptr, 0, {36, 95}},
        {35, "$_", -1, "CSR3", 0, {131, 130}},
        {35, "$_", 1, "CSR3", -1, {36, 95}},
        {6, "", -1, "ISO1", 0, {}},
    };
    for (const Case& c : cases) {
        Mapped r = map_text(c.group, c.text, c.number, c.name);
        // A std::string cannot be built from a null pointer, so the null name gets a printable
        // substitute in the label.
        std::string what = std::to_string(c.group) + " " + std::to_string(c.number) + " " +
                           (c.name ? c.name : "<null>") + " \"" + c.text + "\"";
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.codes, c.codes) << what;
    }
}

TEST_F(CharacterMaps, NameLongerThanSixteenCharactersDoesNotMatch) {
    // The stored name is 16 characters; an argument that goes on after them
    // is a different name.
    std::vector<Gco_char_map> table(2);
    table[0] = Gco_char_map{};
    table[0].group = 6;
    // A strcpy would write a terminator as a seventeenth byte, past the sixteen characters of the
    // name.
    std::memcpy(table[0].name, "ABCDEFGHIJKLMNOP", 16);  // 16 characters, no NUL
    // Every byte maps to 33, so a result of 33 proves that this map was used, while 97 is just the
    // widened 'a'.
    for (int b = 0; b < 256; ++b) table[0].codes[b] = 33;
    table[1] = Gco_char_map{};
    // The end record; without it a lookup that finds no match would run off the vector.
    table[1].number = -1;
    // The pointer only borrows the vector's storage, so the vector must live until the last
    // lookup.
    gco_char_maps = table.data();

    EXPECT_EQ(map_text(6, "a", -1, "ABCDEFGHIJKLMNOP").codes, std::vector<int32_t>{33});
    Mapped longer = map_text(6, "a", -1, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(longer.status, -1);
    EXPECT_EQ(longer.codes, std::vector<int32_t>{97});
}

TEST_F(CharacterMaps, FirstMatchInTableOrderWins) {
    // Two maps of font number 10, as GREEK and DIZ_GREEK: the first one is used.
    std::vector<Gco_char_map> table(3);
    for (int k = 0; k < 2; ++k) {
        table[k] = Gco_char_map{};
        table[k].group = 4;
        table[k].number = 10;
        std::strcpy(table[k].name, k == 0 ? "GREEK" : "DIZ_GREEK");
        // The code tells which map answered: 200 for the first, 201 for the second.
        for (int b = 0; b < 256; ++b) table[k].codes[b] = 200 + k;
    }
    table[2] = Gco_char_map{};
    table[2].number = -1;
    gco_char_maps = table.data();

    // Number 10 fits both maps and stops at the first; the second can be reached only by its name.
    EXPECT_EQ(map_text(4, "x", 10, nullptr).codes, std::vector<int32_t>{200});
    EXPECT_EQ(map_text(4, "x", -1, "DIZ_GREEK").codes, std::vector<int32_t>{201});

    // And the built-in table lists GREEK before DIZ_GREEK, both as font 10.
    std::vector<std::string> tens;
    for (const Gco_char_map* m = builtin_gco_char_maps(); m->number != -1; ++m)
        if (m->group == 4 && m->number == 10) tens.push_back(map_name(*m));
    EXPECT_EQ(tens, (std::vector<std::string>{"GREEK", "DIZ_GREEK"}));
}

TEST_F(CharacterMaps, EmptyTableKeepsWidenedBytes) {
    // A lone end record makes a table with no maps.
    Gco_char_map end{};
    end.number = -1;
    gco_char_maps = &end;
    Mapped r = map_text(6, "a~\xC8", -1, "ISO1");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{97, 126, 200}));
}

TEST_F(CharacterMaps, NullTablePointerReadsAsBuiltInTable) {
    // Null is a valid setting, and the lookup must not follow it.
    gco_char_maps = nullptr;
    Mapped r = map_text(6, "a~", -1, "ISO1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{97, 142}));
    use_builtin_gco_char_maps();
    EXPECT_EQ(gco_char_maps, builtin_gco_char_maps());
}

TEST_F(CharacterMaps, BadArgumentsFailWithoutWriting) {
    int32_t out[2] = {-7, -7};
    // A null buffer is an error only when there are bytes to read or write, as the zero-count
    // calls below show.
    EXPECT_EQ(chars_to_gco_chars(6, "ab", 2, -1, "ISO1", nullptr), -1);
    EXPECT_EQ(chars_to_gco_chars(6, nullptr, 2, -1, "ISO1", out), -1);
    EXPECT_EQ(out[0], -7);
    // A negative count widens nothing; the lookup still happens.
    EXPECT_EQ(chars_to_gco_chars(6, "ab", -3, -1, "ISO1", out), 0);
    EXPECT_EQ(out[0], -7);
    // With a count of 0 both buffers may be null, and the status only tells whether the map
    // exists: 0 for ISO1, -1 for NONE.
    EXPECT_EQ(chars_to_gco_chars(6, nullptr, 0, -1, "ISO1", nullptr), 0);
    EXPECT_EQ(chars_to_gco_chars(6, nullptr, 0, -1, "NONE", nullptr), -1);
}

TEST_F(CharacterMaps, FontRows) {
    // STANDARD and LEROY: ' -> 96 and @ -> 132; the other fonts up to
    // CLEARFACE only @ -> 132; the rest keep both.
    struct Row { int32_t number; const char* name; int32_t apostrophe; int32_t at; } rows[] = {
        {1, "STANDARD", 96, 132},  {2, "LEROY", 96, 132},    {3, "STICK", 39, 132},
        {4, "MICROFILM", 39, 132}, {5, "LIGHTGOTH", 39, 132}, {6, "NEWSGOTHIC", 39, 132},
        {7, "CENTURY", 39, 132},   {8, "CLEARFACE", 39, 132}, {9, "FCS", 39, 64},
        {10, "GREEK", 39, 64},     {17, "DIN", 39, 64},
    };
    for (const Row& row : rows) {
        const Gco_char_map* m = find_map(4, row.name);
        // An assertion rather than an expectation, since the next lines read through the pointer.
        ASSERT_NE(m, nullptr) << row.name;
        EXPECT_EQ(m->number, row.number) << row.name;
        EXPECT_EQ(m->codes[39], row.apostrophe) << row.name;
        EXPECT_EQ(m->codes[64], row.at) << row.name;
        // The same two codes are fetched through a lookup by number, so the record and the lookup
        // are checked against each other.
        EXPECT_EQ(map_text(4, "'@", row.number, nullptr).codes,
                  (std::vector<int32_t>{row.apostrophe, row.at})) << row.name;
        for (int b = 32; b <= 126; ++b) {
            if (b == 39 || b == 64) continue;
            EXPECT_EQ(m->codes[b], b) << row.name << " byte " << b;
        }
        // The fonts have no code for bytes such as 200, which give 0 rather than the byte itself.
        EXPECT_EQ(m->codes[200], 0) << row.name;
    }
}

TEST_F(CharacterMaps, CodePageRows) {
    // Every code page but DSUK: [ ] ^ -> 0 and ~ -> 142.
    const char* pages[] = {"DSUS", "DSIS", "DSFT", "DSES", "DSSD", "DSDT", "DSFC", "DSHB",
                           "DSIT", "DSJP", "I850", "ISO1", "ISO2", "ISO5", "S932", "$$OLD"};
    for (const char* page : pages) {
        Mapped r = map_text(6, "[]^~", -1, page);
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.codes, (std::vector<int32_t>{0, 0, 0, 142})) << page;
    }
    // DSUK keeps all of 32..126.
    const Gco_char_map* uk = find_map(6, "DSUK");
    ASSERT_NE(uk, nullptr);
    for (int b = 32; b <= 126; ++b) EXPECT_EQ(uk->codes[b], b) << "byte " << b;
    EXPECT_EQ(uk->codes[127], 0);
}

TEST_F(CharacterMaps, Group35Rows) {
    const char* names[] = {"CS0B", "CS01", "CS02", "CS03", "CS04", "CS05", "CS06",
                           "CSV1", "CSV2", "CSR0", "CSR1", "CSR2", "CSR3"};
    for (const char* name : names) {
        const Gco_char_map* m = find_map(35, name);
        ASSERT_NE(m, nullptr) << name;
        // Number 0 means that the map can be found by name only; asking for CSR3 with number 1
        // fails in LookupCases.
        EXPECT_EQ(m->number, 0) << name;
        for (int b = 32; b <= 126; ++b) {
            // '$' (36) gives 131 and '_' (95) gives 130; the other printable bytes keep their
            // value.
            int32_t want = b == 36 ? 131 : b == 95 ? 130 : b;
            EXPECT_EQ(m->codes[b], want) << name << " byte " << b;
        }
    }
}

// A glyph without a GCO code gives 0 while the status stays 0, because the map itself was found.
// One code can come from different bytes: 130 is 0xB0 under ISO1 but 0xF8 under I850.
TEST_F(CharacterMaps, CodePageGlyphs) {
    // Glyphs of the public code pages that have a GCO code, and some that do not.
    struct Row { const char* page; int byte; int32_t code; } rows[] = {
        {"ISO1", 0xB0, 130}, {"ISO1", 0xB1, 132}, {"ISO1", 0xA9, 187}, {"ISO1", 0xA0, 32},
        {"ISO1", 0xE9, 0},   {"ISO1", 0x85, 0},   {"ISO1", 0xFF, 0},   {"ISO1", 0x7F, 0},
        {"ISO2", 0xB0, 130}, {"ISO2", 0xB1, 0},   {"ISO2", 0xA9, 0},   {"ISO2", 0xA0, 32},
        {"ISO5", 0xB0, 0},   {"ISO5", 0xA0, 32},  {"ISO5", 0xF0, 0},
        {"I850", 0xF8, 130}, {"I850", 0xF1, 132}, {"I850", 0xB8, 187}, {"I850", 0xFF, 32},
        {"I850", 0x81, 0},   {"I850", 0xB0, 0},
        {"S932", 0x5C, 0},   {"S932", 0xB1, 0},   {"S932", 0x82, 0},   {"S932", 'A', 'A'},
        {"DSJP", 0x5C, 0},   {"DSJP", 0xB0, 0},
        {"DSES", 123, 130},  {"DSES", 92, 0},     {"DSES", 35, 0},     {"DSES", 96, 96},
        {"DSIT", 91, 0},     {"DSIT", 64, 0},     {"DSIT", 123, 0},
        {"DSDT", 123, 0},    {"DSDT", 64, 0},     {"DSDT", 126, 142},  {"DSDT", 35, 35},
        {"DSUS", 92, 92},    {"DSUS", 0xB0, 0},   {"$$OLD", 64, 64},
    };
    for (const Row& row : rows)
        EXPECT_EQ(code_page_code(row.page, row.byte), row.code) << row.page << " byte " << row.byte;
}

// The order is checked as well as the contents, because the first match wins and moving a map
// could change what a lookup returns.
TEST_F(CharacterMaps, WholeTable) {
    const char* order[GCO_CHAR_MAP_COUNT] = {
        "STANDARD", "LEROY", "STICK", "MICROFILM", "LIGHTGOTH", "NEWSGOTHIC", "CENTURY",
        "CLEARFACE", "FCS", "GREEK", "DIZ_GREEK", "DIN",
        "DSUS", "DSIS", "DSFT", "DSES", "DSUK", "DSSD", "DSDT", "DSFC", "DSHB", "DSIT", "DSJP",
        "I850", "ISO1", "ISO2", "ISO5", "S932", "$$OLD",
        "PDGS1",
        "CS0B", "CS01", "CS02", "CS03", "CS04", "CS05", "CS06", "CSV1", "CSV2",
        "CSR0", "CSR1", "CSR2", "CSR3"};

    const Gco_char_map* table = builtin_gco_char_maps();
    // Names need to be unique only within their group, so the group is part of the key.
    std::set<std::pair<int32_t, std::string>> names;
    std::set<std::pair<int32_t, int32_t>> numbers;
    int n = 0;
    for (const Gco_char_map* m = table; m->number != -1; ++m, ++n) {
        // This has to come before order[n] is read: it stops the walk at the array's end if the
        // end record is missing.
        ASSERT_LT(n, GCO_CHAR_MAP_COUNT) << "no end record";
        const std::string name = map_name(*m);
        EXPECT_EQ(name, order[n]);
        EXPECT_TRUE(names.insert({m->group, name}).second) << "duplicate name " << name;

        switch (m->group) {
        // Maps of these groups can be asked for by number, and a number below 1 would be taken as
        // a lookup by name.
        case GCO_CHAR_MAP_FONTS:
        case GCO_CHAR_MAP_GROUP_44:
            EXPECT_GE(m->number, 1) << name;
            // Font 10 is listed twice (GREEK, DIZ_GREEK); every other number once.
            if (!(m->group == 4 && name == "DIZ_GREEK")) {
                EXPECT_TRUE(numbers.insert({m->group, m->number}).second) << "duplicate number " << name;
            }
            break;
        case GCO_CHAR_MAP_CODE_PAGES:
        case GCO_CHAR_MAP_GROUP_35:
            EXPECT_EQ(m->number, 0) << name;
            break;
        default:
            ADD_FAILURE() << "unknown group " << m->group << " for " << name;
        }

        for (int b = 0; b < 256; ++b) {
            // A code is either 0 or at least 32; the values 1 to 31 must not occur for any byte.
            EXPECT_FALSE(m->codes[b] >= 1 && m->codes[b] <= 31) << name << " byte " << b;
            EXPECT_TRUE(m->codes[b] >= 0 && m->codes[b] <= 255) << name << " byte " << b;
        }
        for (int b = 0; b <= 31; ++b) EXPECT_EQ(m->codes[b], 0) << name << " byte " << b;
        EXPECT_EQ(m->codes[127], 0) << name;
        EXPECT_EQ(m->codes['A'], 'A') << name;
        EXPECT_EQ(m->codes['0'], '0') << name;
        EXPECT_EQ(m->codes[' '], ' ') << name;
    }
    // Catches a table that ends early, which the bound inside the loop cannot see.
    EXPECT_EQ(n, GCO_CHAR_MAP_COUNT);
    // The end record comes on top of the count, so the array holds GCO_CHAR_MAP_COUNT + 1 records.
    EXPECT_EQ(table[GCO_CHAR_MAP_COUNT].number, -1);
}

TEST_F(CharacterMaps, GreekFontsKeepLatinLetters) {
    // The GCO codes hold no Greek glyph, so the Greek fonts keep their Latin keys.
    Mapped r = map_text(4, "abgd", 10, nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{'a', 'b', 'g', 'd'}));
}

}  // namespace

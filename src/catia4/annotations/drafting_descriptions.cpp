// Drafting descriptions (kinds and tables in drafting_descriptions.h).
//
// Sections: the lookup; the fetch; the listing by kind.
#include "catia4/annotations/drafting_descriptions.h"

#include <new>

#include "base/message_log.h"
#include "catia4/model/model_damage.h"

// ---- The lookup ----

void description_entry_counts(const char* /*name*/, int /*kind*/, int32_t* /*reals*/, int32_t* /*integers*/,
                              int32_t* /*strings*/, int32_t* /*status*/) {}

void description_entries(const char* /*name*/, int /*kind*/, double* /*reals*/, int32_t* /*integers*/,
                         char* /*characters*/, int32_t* /*lengths*/, int32_t* /*status*/) {}

// ---- The fetch ----

int32_t read_description(int kind, const char* name, DescriptionTables* tables) {
    *tables = DescriptionTables{};
    // A null name is looked up and logged as an empty one.
    const char* shown = name ? name : "";
    const bool debug = get_cat_debug_level() == 10;
    if (debug) {
        log_debug("\n");
        log_debug("Debug: Description type %d : %s\n", kind, shown);
    }
    // Everything starts at 0, so a lookup that writes nothing gives empty tables and status 0.
    int32_t nr = 0, ni = 0, nc = 0, status = 0;
    description_entry_counts(shown, kind, &nr, &ni, &nc, &status);
    if (debug) log_debug("Debug: DEBUG number of real, int & char values %d %d %d\n", nr, ni, nc);
    // Tested before the casts to size_t, where a negative count would turn into a huge size. The
    // tables are still empty at this point.
    if (nr < 0 || ni < 0 || nc < 0) return -2;
    try {
        // Each string has a fixed slot of 17 characters: three strings need 51, and the third
        // starts at 34. The extra character keeps the buffer from being empty when there are no
        // strings.
        std::vector<char> characters(17 * static_cast<size_t>(nc) + 1, '\0');
        std::vector<int32_t> lengths(static_cast<size_t>(nc), 0);
        tables->reals.assign(static_cast<size_t>(nr), 0.0);
        tables->integers.assign(static_cast<size_t>(ni), 0);
        // Fills buffers sized from the counts just fetched, so the two lookups must agree on the
        // same name and kind. The status of the first is not tested here; the one returned at the
        // end is whatever stands after both calls.
        description_entries(shown, kind, tables->reals.data(), tables->integers.data(), characters.data(),
                            lengths.data(), &status);
        for (int32_t n = 0; n < nc; ++n) {
            // The length is held to 0 to 17 so that a string cannot reach into the next slot.
            // Strings are built from their lengths and need no terminator.
            int32_t length = lengths[static_cast<size_t>(n)];
            if (length < 0) length = 0;
            if (length > 17) length = 17;
            tables->strings.emplace_back(&characters[17 * static_cast<size_t>(n)], static_cast<size_t>(length));
        }
    } catch (const std::bad_alloc&) {
        *tables = DescriptionTables{};
        // Running out of memory gives empty tables instead of half-filled ones.
        return -1;
    }
    if (debug) {
        // The raw entries are logged with their indices first; the listing by kind then gives the
        // same numbers their meaning.
        for (size_t i = 0; i < tables->integers.size(); ++i)
            log_debug("Debug: tabi[%i] = %i\n", static_cast<int>(i), tables->integers[i]);
        for (size_t i = 0; i < tables->reals.size(); ++i)
            log_debug("Debug: tabr[%i] = %f\n", static_cast<int>(i), tables->reals[i]);
        for (size_t i = 0; i < tables->strings.size(); ++i)
            log_debug("Debug: tabc[%i] = %s\n", static_cast<int>(i), tables->strings[i].c_str());
        if (kind >= 1 && kind <= 5) list_description(kind, *tables);
    }
    return status;
}

// ---- The listing by kind ----

namespace {

// A view on tables owned by the caller, which must outlive it. The accessors i and r do not check
// their index, so hasi or hasr has to be asked first. This is what lets the listings cope with
// tables shorter than a kind calls for.
struct Listing {
    const DescriptionTables& t;
    bool hasi(size_t i) const { return i < t.integers.size(); }
    bool hasr(size_t i) const { return i < t.reals.size(); }
    int i(size_t k) const { return t.integers[k]; }
    double r(size_t k) const { return t.reals[k]; }
    // A heading and the word an integer entry chooses (1-based words).
    void choice(const char* heading, size_t k, const char* const* words, int first, int count) const {
        // A missing entry drops the whole line, heading included.
        if (!hasi(k)) return;
        log_debug("%s", heading);
        const int v = i(k);
        // With first 1 the value 3 picks words[2]; with first 0, as for the separators, 3 picks
        // words[3]. The count given must not exceed the length of the array. Each word ends in a
        // newline, which closes the line the heading opened.
        if (v >= first && v < first + count) log_continue("%s", words[v - first]);
        else log_continue("Unknown %d\n", v);
    }
};

// Chosen by zero-based value, so 0 is NONE and 18 the blank. The calls in list_format pass the
// length 19, which has to change along with this table.
const char* const kSeparators[] = {"NONE\n", "/\n", ":\n", "(\n", ")\n", "\"\n", ",\n", "<\n", ">\n", ")(\n",
                                   "*\n", ".\n", ";\n", "+\n", "open brackets\n", "closed brackets\n", "-\n",
                                   "_\n", "(blank character)\n"};

// The framing type decides how the other entries are read. Real 0 is the width for types 1 to 3
// but the diamond's angle for type 7, and real 1 is the height for the first group but the
// circle's radius otherwise.
void list_frame(const Listing& l) {
    static const char* const types[] = {"global rectangular\n", "indicator panel\n", "oblong\n", "circular\n",
                                        "square\n", "equilateral triangle\n", "diamond\n", "datum target circle\n"};
    l.choice("Debug: Framing type: ", 0, types, 1, 8);
    if (!l.hasi(0)) return;
    const int ft = l.i(0);
    // Lists a size whose integer k gives the mode and whose real rk gives the amount. Mode 1 is a
    // fixed size and mode 2 follows the text. The argument second is used as the format itself, so
    // it must take exactly one double.
    auto sized = [&](const char* heading, size_t k, size_t rk, const char* second) {
        if (!l.hasi(k)) return;
        log_debug("%s", heading);
        const int v = l.i(k);
        const double value = l.hasr(rk) ? l.r(rk) : 0.0;
        if (v == 1 && l.hasr(rk)) log_continue("fixed %f\n", value);
        else if (v == 2 && l.hasr(rk)) log_continue(second, value);
        else if (v != 1 && v != 2) log_continue("Unknown %d\n", v);
    };
    if (ft >= 1 && ft <= 3) {
        sized("Debug: Rectangular squaring width: ", 1, 0, "with an absolute overlapping %f\n");
        sized("Debug: Rectangular squaring height: ", 2, 1, "with an absolute overlapping %f\n");
        // Only the indicator panel and the oblong have a side to name, and only the panel a
        // triangular height.
        if (ft == 2 || ft == 3) {
            static const char* const sides[] = {"left side\n", "right side\n", "left & right side\n"};
            l.choice("Debug: Side of given rectangle: ", 3, sides, 1, 3);
        }
        if (ft == 2 && l.hasr(2)) log_debug("Debug: Triangular height %f\n", l.r(2));
    } else {
        // Reached for types 4 to 8 and also for unknown types, which have already been reported as
        // such above.
        sized("Debug: Radius of written circle: ", 1, 1, "function of the space occupied %f\n");
        if (ft == 7 && l.hasr(0)) {
            log_debug("Debug: Angle of the diamond high lhs, related\n");
            log_debug("Debug: to the text horizontal display %f\n", l.r(0));
        }
    }
}

// Real 3 changes its meaning with the character type: a height to width ratio for type 1, an
// extension rate for type 2. Real 2 is the font height in both.
void list_character(const Listing& l) {
    if (l.hasi(0)) {
        log_debug("Debug: Character type: ");
        const int v = l.i(0);
        if (v == 1) {
            if (l.hasr(2)) log_continue("fixed spaced font height %f\n", l.r(2));
            if (l.hasi(1)) {
                log_debug("Debug: Link between the character height and width: ");
                const int link = l.i(1);
                // Links 1 and 3 each need their own real, 3 and 4, while link 2 needs none. The
                // last test names the range again so that a known link without its real is not
                // reported as unknown.
                if (link == 1 && l.hasr(3)) log_continue("User ratio %f\n", l.r(3));
                else if (link == 2) log_continue("Character font implicit ratio\n");
                else if (link == 3 && l.hasr(4)) log_continue("Independant height and width %f\n", l.r(4));
                else if (link < 1 || link > 3) log_continue("Unknown %d\n", link);
            }
        } else if (v == 2) {
            if (l.hasr(2)) log_debug("proportionally spaced font height %f\n", l.r(2));
            if (l.hasr(3)) log_debug("Debug: extension rate %f\n", l.r(3));
        } else {
            log_debug("Unknown %d\n", v);
        }
    }
    static const char* const spacing[] = {"and slant cannot be modified\n", "can be modified, slant cannot\n",
                                          "cannot be modified, slant can\n", "and slant can be modified\n"};
    // The words continue the heading: value 3 reads as spacing that cannot be modified while the
    // slant can.
    l.choice("Debug: Character spacing ", 2, spacing, 1, 4);
    if (l.hasr(0)) log_debug("Debug: Character slant angle %f\n", l.r(0));
    if (l.hasr(1)) log_debug("Debug: Inter - character spacing %f\n", l.r(1));
    // The font name is the first string; further strings are not listed here, only in the raw
    // listing of read_description.
    if (!l.t.strings.empty()) log_debug("Debug: Character font name %s\n", l.t.strings[0].c_str());
}

// Lists the fixed entries of a number format. Integer 2, the number of factors, decides which of
// the entries for a second and third factor are shown.
void list_format(const Listing& l) {
    static const char* const types[] = {"distance\n", "angle\n", "other\n"};
    static const char* const units[] = {"mm\n", "inch\n", "radian\n", "degree\n", "grade\n"};
    static const char* const thousands[] = {"no separator\n", "existing separator\n"};
    static const char* const display[] = {"no display\n", "display\n"};
    static const char* const position[] = {"before\n", "after\n"};
    static const char* const align[] = {"at the left\n", "at the centre\n", "at the right\n"};
    static const char* const rests[] = {"numerator and denominator side by side\n",
                                        "superimposed numerator and denominator\n"};
    l.choice("Debug: Display format type: ", 0, types, 1, 3);
    l.choice("Debug: Factor unit: ", 1, units, 1, 5);
    if (l.hasi(2)) log_debug("Debug: Factor number %i\n", l.i(2));
    l.choice("Debug: Existing separator for thousands: ", 3, thousands, 1, 2);
    // A missing factor number counts as 0, which leaves out the entries for the second and third
    // factor.
    const int factors = l.hasi(2) ? l.i(2) : 0;
    if (l.hasi(4)) log_debug("Debug: Character graphism: %i\n", l.i(4));
    // With two factors, integers 5 and 8 are shown and 6 is not; with three, all of them are.
    if ((factors == 2 || factors == 3) && l.hasi(5)) log_debug("Debug: Second Character graphism: %i\n", l.i(5));
    if (factors == 3 && l.hasi(6)) log_debug("Debug: Third Character graphism: %i\n", l.i(6));
    l.choice("Debug: Display of first factor: ", 7, display, 1, 2);
    if (factors == 2 || factors == 3) l.choice("Debug: Display of second factor: ", 8, display, 1, 2);
    l.choice("Debug: Display of any other factor: ", 13, display, 1, 2);
    l.choice("Debug: Position of last separator related to what is left: ", 14, position, 1, 2);
    l.choice("Debug: Aligining the fractionary rests: ", 15, align, 1, 3);
    l.choice("Debug: Type of fractionary rests: ", 16, rests, 1, 2);
    l.choice("Debug: Displaying the rest final zeros: ", 17, display, 1, 2);
    // Separators start at 0, unlike the other choices of this format, which start at 1.
    l.choice("Debug: Decimal separator: ", 18, kSeparators, 0, 19);
    l.choice("Debug: thousands separator ", 19, kSeparators, 0, 19);
    // The factors themselves are shown whenever the table holds them, whatever the factor number
    // says.
    if (l.hasr(0)) log_debug("Debug: Global multiplying factor %f\n", l.r(0));
    if (l.hasr(1)) log_debug("Debug: First factor %f\n", l.r(1));
    if (l.hasr(2)) log_debug("Debug: Second factor %f\n", l.r(2));
    if (l.hasr(3)) log_debug("Debug: Third factor %f\n", l.r(3));
}

void list_tolerance(const Listing& l) {
    static const char* const types[] = {"simple numerical side by side values\n",
                                        "simple numerical super imposed values\n",
                                        "resolve numerical side by side values\n",
                                        "resolve numerical super imposed values\n",
                                        "mono text alpha-numeric\n",
                                        "alpha numeric for two text side by side\n",
                                        "alpha numeric for two text super imposed\n"};
    l.choice("Debug: Simple tolerance description: ", 0, types, 1, 7);
    if (l.hasi(1)) log_debug("Debug: Anchor point on dimension value %i\n", l.i(1));
    if (l.hasi(2)) log_debug("Debug: Anchor point on tolerance %i\n", l.i(2));
    if (l.hasi(3)) log_continue("Debug: No. of separate symbols placed before tolerance %i\n", l.i(3));
    if (l.hasi(4)) log_debug("Debug: No. of separate symbols placed after tolerance %i\n", l.i(4));
    if (!l.hasi(0)) return;
    const int tt = l.i(0);
    // Types 2, 4 and 7 set the two tolerances one above the other, so integer 5 tells of the dash
    // between them. For the other types, unknown ones included, it counts the symbols before the
    // first tolerance, and integers 6 and 7 count those between and after.
    if (tt == 2 || tt == 4 || tt == 7) {
        if (l.hasi(5)) log_debug("Debug: Existing fraction dash between the two tolerance values %i\n", l.i(5));
    } else {
        if (l.hasi(5)) log_debug("Debug: No. of separator symbols before the 1st tolerance wording %i\n", l.i(5));
        if (l.hasi(6)) log_debug("Debug: No. of separator symbols between two tolerance wording    %i\n", l.i(6));
        if (l.hasi(7)) log_debug("Debug: No. of separator symbols after the 2nd tolerance wording    %i\n", l.i(7));
    }
    // Zeros and signs matter only for the numerical types 1 to 4; types 5 to 7 are text. The final
    // zeros choice starts at 0, the two after it at 1.
    if (tt >= 1 && tt <= 4) {
        static const char* const zeros[] = {"final zeros displayed\n", "final zeros not displayed\n",
                                            "same as dimension\n"};
        static const char* const opposite[] = {"display +/- sign and one value\n", "display both tolerance values\n"};
        static const char* const zero[] = {"value displayed with sign before\n", "value displayed with no sign\n",
                                           "value not displayed\n"};
        l.choice("Debug: Display mode for tolerance final zeros ", 8, zeros, 0, 3);
        l.choice("Debug: Display of tolerance with same value opposite sign", 9, opposite, 1, 2);
        l.choice("Debug: Display of tolerance with value equal to zero ", 10, zero, 1, 3);
    }
    // The position in this array is the index of the real it describes. Each line serves as a
    // format and must take exactly one double.
    static const char* const reals[] = {"Debug: Vertical distance between tolerance values %f\n",
                                        "Debug: Horizontal distance between tolerance values %f\n",
                                        "Debug: Vertical distance between dimension and tolerance values %f\n",
                                        "Debug: Horizontal distance between dimension and tolerance values %f\n",
                                        "Debug: Ratio between character height of separator and of value %f\n",
                                        "Debug: Ratio between character height of tolerance and of value %f\n"};
    for (size_t k = 0; k < 6; ++k)
        if (l.hasr(k)) log_debug(reals[k], l.r(k));
}

}  // namespace

// Reads the tables without changing them, so it can be called apart from read_description, which
// calls it only at debug level 10. Any kind outside 1 to 5 logs just the blank line.
void list_description(int kind, const DescriptionTables& tables) {
    const Listing l{tables};
    log_debug("\n");
    switch (kind) {
        case 1: list_frame(l); break;
        case 2: list_character(l); break;
        case 3: list_format(l); break;
        case 4: list_tolerance(l); break;
        // Kind 5 has a heading only; its numbers appear in the raw listing of read_description.
        case 5: log_debug("Debug: Multiple tolerance description: \n"); break;
        default: break;
    }
}

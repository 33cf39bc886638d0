// Drafting descriptions: named descriptions of how annotations are framed
// (kind 1), lettered (2), formatted (3) and toleranced (4 simple, 5
// multiple), fetched as three tables (reals, integers, strings) through the
// description lookup. The lookup has no source of descriptions: it reports
// no entries and no error, so every description comes back as three empty
// tables with status 0. At CATIA debug level 10 the fetch is listed, each
// entry's line only when the tables hold that entry.
#ifndef KW_CATIA4_ANNOTATIONS_DRAFTING_DESCRIPTIONS_H
#define KW_CATIA4_ANNOTATIONS_DRAFTING_DESCRIPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

struct DescriptionTables {
    std::vector<double> reals;          // one per real entry
    std::vector<int32_t> integers;      // one per integer entry
    std::vector<std::string> strings;   // one per string entry
};

// Status 0 with the tables of the named description (name up to 16 characters).
int32_t read_description(int kind, const char* name, DescriptionTables* tables);
// The debug listing of a kind's entries (written at CATIA debug level 10).
void list_description(int kind, const DescriptionTables& tables);

// The description lookup: the numbers of entries, then the entries (string
// n in the 17-byte slot at 17n of the character buffer, with its length).
void description_entry_counts(const char* name, int kind, int32_t* reals, int32_t* integers, int32_t* strings,
                              int32_t* status);
void description_entries(const char* name, int kind, double* reals, int32_t* integers, char* characters,
                         int32_t* lengths, int32_t* status);

#endif

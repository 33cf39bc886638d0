// Shared pieces of the sweep primitive tests: the guard of the end-face
// setting and the elements a square sweep is made of.
#ifndef KW_TESTS_CATIA4_CSG_SWEEP_TEST_SUPPORT_H
#define KW_TESTS_CATIA4_CSG_SWEEP_TEST_SUPPORT_H

#include <cstdlib>
#include <string>
#include <vector>

#include "catia4/csg/entity_stacks.h"
#include "support/catia_model_writer.h"

// Restores KW_USE_END_FACE_FOR_SWEEP to what it was.
class SweepEndFaceVariable {
public:
    SweepEndFaceVariable() {
        const char* v = std::getenv("KW_USE_END_FACE_FOR_SWEEP");
        had_ = v != nullptr;
        if (had_) value_ = v;
    }
    ~SweepEndFaceVariable() {
        if (had_)
            setenv("KW_USE_END_FACE_FOR_SWEEP", value_.c_str(), 1);
        else
            unsetenv("KW_USE_END_FACE_FOR_SWEEP");
    }
    SweepEndFaceVariable(const SweepEndFaceVariable&) = delete;
    SweepEndFaceVariable& operator=(const SweepEndFaceVariable&) = delete;

private:
    bool had_ = false;
    std::string value_;
};

// Appends, in this order, the reference plane (the xy plane), the named
// sweep axis system, the spine line along z from 0 to 10 and the four sides
// of the unit square in the xy plane.
inline void add_square_sweep_elements(CatiaWriterModel& m) {
    m.entities.push_back(catia_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    CatiaWriterEntity axis = catia_axis_system({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    catia_set_identifier(axis, "SWEEP AXIS");  // an axis system without a name is not made
    m.entities.push_back(axis);
    m.entities.push_back(catia_line({0, 0, 0}, {0, 0, 10}));
    m.entities.push_back(catia_line({0, 0, 0}, {1, 0, 0}));
    m.entities.push_back(catia_line({1, 0, 0}, {1, 1, 0}));
    m.entities.push_back(catia_line({1, 1, 0}, {0, 1, 0}));
    m.entities.push_back(catia_line({0, 1, 0}, {0, 0, 0}));
}

// The entity numbers on an entity stack (empty for stack 0).
inline std::vector<int32_t> sweep_stack_items(int32_t stack) {
    std::vector<int32_t> items;
    int32_t length = 0, count = 0;
    if (stack <= 0 || stack_query(stack, &length, &count) != 0 || length != 4) return items;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t v = 0;
        stack_read(stack, i, &v);
        items.push_back(v);
    }
    return items;
}

#endif

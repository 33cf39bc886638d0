#pragma once

// The PMI Manager element of a part written, closed with its end marker,
// and read back strictly by the test reader; a fuzz target aborts when the
// element does not read back. counts: what the writer says it wrote.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/jtk/jt_pmi_segment.h"
#include "support/jt_pmi_reader.h"

inline jtread::PmiManager write_and_read_pmi_element(const JtkUnitHierarchy& part, JtPmiCounts* counts, const char* target) {
    JtBytes element;
    std::vector<std::string> notes;
    jtPmiElement(part, element, counts, &notes);
    for (int i = 0; i < 4; ++i) element.u8(i == 0 ? 16 : 0);
    for (int i = 0; i < 16; ++i) element.u8(0xFF);
    jtread::PmiManager m;
    const std::string problem = jtread::readPmiSegment(element.data().data(), element.size(), m);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: the element does not read back: %s\n", target, problem.c_str());
        std::abort();
    }
    return m;
}

// CRTOBY in the kernel layer's tests: a wrapper that makes the lists of a
// graph (pk_topology_graphs.h), calls CRTOBY, reads the tags and deletes
// every list again; the unit box made as a body; the entity counts of a
// body.
#ifndef KW_TESTS_PLATFORM_PK_PK_CRTOBY_TEST_SUPPORT_H
#define KW_TESTS_PLATFORM_PK_PK_CRTOBY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/pk/pk_test_support.h"
#include "platform/pk/pk_topology.h"
#include "platform/pk/pk_topology_graphs.h"
#include "pk_body_test_support.h"

namespace pk_crtoby_test {

// What CRTOBY gave.
struct Made {
    int ifail = -1;
    int state = -1;
    int failing_id = -1;
    int list = -1;          // the tag list (deleted again by crtoby)
    std::vector<int> tags;  // its values
};

// CRTOBY of a graph through lists made for it; every list made here, and
// the result list, is deleted again.
inline Made crtoby(int body_class, const std::vector<int>& types, const std::vector<int>& ids,
                   const std::vector<std::vector<int>>& children) {
    using pk_test::delent;
    using pk_test::list_of;
    const int type_list = list_of(KI_class_integer_list, types);
    const int id_list = list_of(KI_class_integer_list, ids);
    std::vector<int> child_lists;
    for (const auto& kids : children) child_lists.push_back(kids.empty() ? 0 : list_of(KI_class_integer_list, kids));
    const int children_list = list_of(KI_class_tag_list, child_lists);
    Made made;
    CRTOBY(&body_class, &type_list, &id_list, &children_list, &made.list, &made.state, &made.failing_id, &made.ifail);
    if (made.ifail == KI_no_errors && made.state == KI_topology_ok) {
        made.tags = pk_test::values_of(made.list);
        EXPECT_EQ(delent(made.list), KI_no_errors);
    }
    for (int list : child_lists) {
        if (list) {
            EXPECT_EQ(delent(list), KI_no_errors);
        }
    }
    EXPECT_EQ(delent(children_list), KI_no_errors);
    EXPECT_EQ(delent(id_list), KI_no_errors);
    EXPECT_EQ(delent(type_list), KI_no_errors);
    return made;
}

inline Made crtoby(int body_class, const Graph& graph) {
    return crtoby(body_class, graph.types, graph.ids, graph.children);
}

// The unit box made as a body: its tags in number order (the test fails
// when it is not made).
inline std::vector<int> make_unit_box() {
    const Made made = crtoby(KI_topology_solid, number_topology(unit_box()));
    EXPECT_EQ(made.ifail, KI_no_errors);
    EXPECT_EQ(made.state, KI_topology_ok);
    return made.tags;
}

using pk_test::class_counts;

}  // namespace pk_crtoby_test

#endif

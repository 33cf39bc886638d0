// Changes to whole bodies that other calls share: deleting a body's graph
// with the attributes on it. Internal to src/platform/pk/.
#ifndef KW_PLATFORM_PK_PK_BODY_EDITS_H
#define KW_PLATFORM_PK_PK_BODY_EDITS_H

#include <vector>

namespace pk_layer {

// Deletes the topological entities of tags (live ones; others are passed
// over) and every attribute they own. Journaled; 0 or a code.
int delete_with_attributes(const std::vector<int>& tags);

// Deletes a body: every entity of its graph and their attributes. Codes:
// KI_bad_tag, KI_wrong_class (not a body).
int delete_body(int body);

}  // namespace pk_layer

#endif

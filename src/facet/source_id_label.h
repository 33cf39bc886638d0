// The text printed before a source-system id in messages that name an entity
// ("%s %d" with the entity's he_id): "CATIA id" for CATIA V4 input.
#ifndef KW_FACET_SOURCE_ID_LABEL_H
#define KW_FACET_SOURCE_ID_LABEL_H

constexpr int kSourceIdLabelSize = 64;

// Process-wide, one thread.
extern char source_id_label[kSourceIdLabelSize];

// Makes the label "orig id" when it is empty or 20 characters or longer; the
// facetter's boundary messages call this before they print it.
void settle_source_id_label();

#endif

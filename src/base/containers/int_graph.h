// Generic_Int_Graph: (id, value) integer pairs in blocks of 5000, looked up by
// id. Pairs keep the order they were added in; an id may occur more than once
// and a look-up gives the first. One process-wide instance maps entity ids to
// the numbers of the JT objects made from them. Prints a fixed message on
// standard error when a block cannot be made.
#ifndef KW_BASE_CONTAINERS_INT_GRAPH_H
#define KW_BASE_CONTAINERS_INT_GRAPH_H

#include <cstdint>

constexpr uint32_t KW_INT_GRAPH_BLOCK_SIZE = 5000;   // pairs per block

struct IntGraphBlock {
    int32_t ids[KW_INT_GRAPH_BLOCK_SIZE];      // first member of pair k
    int32_t values[KW_INT_GRAPH_BLOCK_SIZE];   // second member of pair k
    IntGraphBlock* next;                       // following block; null for the last
    uint32_t used;                             // pairs held by this block
};

struct Generic_Int_Graph {
    uint32_t count;          // number of pairs stored
    IntGraphBlock* first;    // first block; null only when memory ran out
    IntGraphBlock* last;     // block that receives the next pair

    Generic_Int_Graph();     // allocates the first block
    ~Generic_Int_Graph();    // releases every block
    Generic_Int_Graph(const Generic_Int_Graph&) = delete;
    Generic_Int_Graph& operator=(const Generic_Int_Graph&) = delete;

    int addTo(int32_t id, int32_t value);               // 1, or 0 when memory runs out
    int lookup(int32_t id, int32_t* value) const;       // 1 and the first pair's value; 0 when none
};

#endif

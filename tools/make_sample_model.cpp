// Writes the sample CATIA V4 model that a new user translates first: a base
// plate with a bracket placed twice on it (points, lines, arcs, facetted
// solids and a detail in two space dittos), made with the test-only model
// writer. The build runs it to make <build>/sample/bracket.model.
//
//   make_sample_model OUTPUT
#include <cstdio>

#include "support/bracket_model.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "make_sample_model");
        return 2;
    }
    if (!save_catia_file(argv[1], write_catia_model(sample_bracket_model()))) {
        std::fprintf(stderr, "Error: cannot write the sample model %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// catia4jt: translates CATIA V4 model, session and assembly files into JT files.
#include "frontend/program_entry.h"

int main(int argc, char** argv) { return program_main(argc, argv); }

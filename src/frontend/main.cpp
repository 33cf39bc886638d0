// catia4jt: translates CATIA V4 model, session and assembly files into JT files.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    const char* name = (argv && argv[0]) ? argv[0] : "catia4jt";
    std::printf("\nUsage: %s <input> <output> [options]\n\n", name);
    return 0;
}

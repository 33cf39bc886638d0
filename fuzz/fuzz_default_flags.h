// libFuzzer flags a target gives itself, from LLVMFuzzerInitialize (which
// libFuzzer calls before it parses the command line, with leave to change
// it): each flag is put in front of the command line's own, so that the
// same flag given on the command line still wins.
//
// The deep targets (the model reader, the whole translation) turn off the
// entropic power schedule with -entropic=0. Their inputs reach 150,000 to
// 220,000 coverage features, and the schedule keeps every feature seen
// fewer than 256 times on its list of rare features, which it searches
// from end to end for each feature of each run: over the seed corpus half
// (the model reader) to two thirds (the whole translation) of the
// process's time went into that search, and a 100-second run of the model
// reader's target from its seeds ran one input beyond them, where it ran
// over 600 without the schedule.
#ifndef KW_FUZZ_FUZZ_DEFAULT_FLAGS_H
#define KW_FUZZ_FUZZ_DEFAULT_FLAGS_H

#include <cstring>
#include <string>
#include <vector>

// Puts each of flags ("-name=value") after the program name in *argv
// unless the command line gives that flag (-name=) itself. The new argument
// array lives as long as the process.
inline void add_default_fuzz_flags(int* argc, char*** argv, const std::vector<std::string>& flags) {
    if (!argc || !argv || !*argv || *argc < 1) return;
    static std::vector<std::string> added;
    static std::vector<char*> args;
    for (const std::string& flag : flags) {
        const std::string name = flag.substr(0, flag.find('=') + 1);
        bool given = false;
        for (int i = 1; i < *argc && !given; ++i)
            given = (*argv)[i] && std::strncmp((*argv)[i], name.c_str(), name.size()) == 0;
        if (!given) added.push_back(flag);
    }
    if (added.empty()) return;
    args.push_back((*argv)[0]);
    for (std::string& flag : added) args.push_back(&flag[0]);
    for (int i = 1; i < *argc; ++i) args.push_back((*argv)[i]);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

#endif

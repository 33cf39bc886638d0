// libFuzzer target over the External Detail Naming file reader: every input
// is taken as a mapping file, loaded (line reading, header, empty and invalid
// lines, the status report), and looked up with keys taken from its own
// lines, with and without an extension, and turned into custom-mode file
// names. Whatever the bytes, loading must end with a status and every lookup
// with a name or none: no crash, no overrun, no hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "fuzz_input_file.h"
#include "jt/external_detail_naming.h"

namespace {

// The file every input is written to: one per fuzzing process.
const std::string& input_path() {
    static const std::string path = fuzz_input_path("edn_fuzz", "edn");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    if (!write_fuzz_input(input_path(), data, size)) return 0;

    ExternalDetailNaming edn(input_path().c_str());
    // Keys: the start of each line up to the first ';' (what a valid line maps).
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int n = 0; n < 8 && start <= text.size(); ++n) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const std::string key = line.substr(0, line.find(';'));
        // A result lives until the next lookup of its kind: kept as a copy.
        const char* found = edn.lookup(key.c_str());
        const std::string name = found ? found : "";
        edn.lookupQuiet(key.c_str());
        edn_lookup_with_extension(&edn, key.c_str(), "model");
        if (found) {
            edn.setCustomRoot("/out", n % 2 ? name.c_str() : nullptr);
            if (n % 3 == 0) edn.setPerPartNaming(); else edn.setFullShatterNaming();
            edn.makeFileName(name.c_str(), n % 2);
        }
        start = end + 1;
    }
    edn.lookup(nullptr);
    return 0;
}

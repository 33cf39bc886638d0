// libFuzzer target over the reference-set list file reader: every input is
// taken as a list file, loaded through a store in list mode and asked about
// leaf and assembly nodes named after its own lines and after no line. The
// answers must be 0 or 1 and the load must end: no crash, no overrun, no hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/message_log.h"
#include "base/run_options.h"
#include "fuzz_input_file.h"
#include "jt/reference_sets.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

const std::string& input_path() {
    static const std::string path = fuzz_input_path("ref_set_list_fuzz", "txt");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (open_fuzz_message_sinks(), true);
    (void)ready;
    if (!write_fuzz_input(input_path(), data, size)) return 0;
    run_options.ref_set_list = const_cast<char*>(input_path().c_str());
    run_options.ref_set_hidden = 0;
    {
        JtkReferenceSetManager manager;
        JtkAssembly* assembly = JtkEntityFactory::createAssembly(JtkString("ASSEMBLY"));
        RefSetStore store(&manager, assembly);
        const std::string text(reinterpret_cast<const char*>(data), size);
        size_t start = 0;
        for (int n = 0; n < 8 && start <= text.size(); ++n) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            JtkPart* leaf = JtkEntityFactory::createPart(JtkString(text.substr(start, end - start)));
            if (apply_ref_set_list_file(&store, n % 2 ? assembly : nullptr, leaf) > 1) std::abort();
            JtkReferenceSet* set = store.createRefSet(REF_SET_SHOW_ALL, n % 3 ? assembly : nullptr);
            add_part_to_ref_set(&store, set, leaf);
            start = end + 1;
        }
        store.showRefSet(REF_SET_SHOW_ALL);
    }
    run_options.ref_set_list = nullptr;
    JtkEntityFactory::fini();
    return 0;
}

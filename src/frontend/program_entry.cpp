// Program entry and batch loop (see the header).
#include "frontend/program_entry.h"

#include "frontend/command_line.h"
#include "frontend/run_driver.h"
#include "gcofile/gco_file.h"
#include "parasolid/ps_face_sheet.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/pk/pk.h"

int program_main(int argc, const char* const* argv) {
    // 1. The toolkit, once per process. Its parasolid option asks for the
    // solid-modelling kernel, whose session starts here and ends with the
    // toolkit (the kernel layer sits beside the JT layer, which cannot start
    // it itself; a failed start is repeated by the first kernel call).
    JtkEntityFactory::init(KW_JTK_PARASOLID_ON, KW_JTK_ENVIRONMENT_DEFAULT, nullptr);
    pk_layer_start();
    JtkEntityFactory::init(KW_JTK_PARASOLID_OFF, KW_JTK_ENVIRONMENT_DEFAULT, nullptr);
    JtkEnvironment::setOption(KW_JTK_ENV_OPTION, KW_JTK_ENV_OPTION_VALUE);
    // The body builder's failure dumps go out as GCO interchange files, whose
    // writer lies above the body builder.
    set_ps_gco_dump_writer(write_gco_file);

    int last_status = 0;
    {
        // 2-4. The batch object lives for the whole batch.
        CommandLineArgs batch(argc, argv, KW_CAD_KIND_CATIA4);
        if (!batch.showUsageIfBad()) {
            int run_argc = 0;
            char** run_argv = nullptr;
            bool shown = false;
            while (batch.nextArgv(&run_argc, &run_argv)) {
                if (batch.showUsageIfBad()) {
                    shown = true;
                    break;
                }
                last_status = run_translation(run_argc, run_argv, KW_TRANSLATOR_VERSION);
            }
            // A batch that went bad while making a run list ends here; its
            // message and the usage are shown once.
            if (!shown) batch.showUsageIfBad();
        }
    }

    // 5.
    JtkEntityFactory::fini();
    pk_layer_stop();
    return last_status;
}

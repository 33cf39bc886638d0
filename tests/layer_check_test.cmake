# The layer check (cmake/check_layers.cmake) on small trees laid out like the
# repository, with the repository's own layer table: each case is one include,
# and the check must pass it or refuse it with a line naming the file and the
# rule.
#   cmake -DROOT=<source dir> -DWORK=<scratch dir> -P layer_check_test.cmake
cmake_policy(VERSION 3.18)

set(failures "")

# run_case(name file include expected): writes file including include (and the
# included header), runs the check, and compares. expected is "pass" or a
# regular expression the check's output must match.
function(run_case name file include expected)
  set(tree ${WORK}/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree}/src ${tree}/tests)
  configure_file(${ROOT}/src/layers.cmake ${tree}/src/layers.cmake COPYONLY)
  if(include MATCHES "^support/")
    file(WRITE ${tree}/tests/${include} "#include \"facet/grid.h\"\n")
    file(WRITE ${tree}/src/facet/grid.h "// grid\n")
  elseif(include)
    file(WRITE ${tree}/src/${include} "// included\n")
  endif()
  file(WRITE ${tree}/${file} "#include \"${include}\"\nint f();\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${ROOT}/cmake/check_layers.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expected STREQUAL "pass")
    if(NOT status EQUAL 0)
      set(failures "${failures}${name}: refused a sound include:\n${text}\n" PARENT_SCOPE)
    endif()
  elseif(status EQUAL 0)
    set(failures "${failures}${name}: passed an include against the table\n" PARENT_SCOPE)
  elseif(NOT text MATCHES "${expected}")
    set(failures "${failures}${name}: the message does not match '${expected}':\n${text}\n" PARENT_SCOPE)
  endif()
endfunction()

run_case(down src/facet/grid.cpp "geometry/surface_eval.h" pass)
run_case(same_layer_deeper_folder src/gco/objects/curves.cpp "gco/gco_block.h" pass)
run_case(upper_layer_uses_gco src/transform/moves.cpp "gco/objects/curves.h" pass)
run_case(up src/geometry/eval.cpp "facet/grid.h"
         "src/geometry/eval.cpp: #include \"facet/grid.h\": layer geometry may not use facet, which lies above it")
run_case(gco_uses_upper_layer src/gco/block.cpp "transform/moves.h"
         "src/gco/block.cpp: #include \"transform/moves.h\": layer gco may not use transform, which lies above it")
run_case(frontend_from_below src/jt/driver.cpp "frontend/run_driver.h"
         "src/jt/driver.cpp: .*layer jt may not use frontend")
run_case(platform_allowed src/jt/writer.cpp "platform/jtk/jtk_entity.h" pass)
run_case(platform_not_yet src/catia4/reader.cpp "platform/jtk/jtk_entity.h"
         "src/catia4/reader.cpp: .*layer catia4 may not use platform/jtk")
run_case(platform_uses_ours src/platform/jtk/writer.cpp "base/message_log.h"
         "src/platform/jtk/writer.cpp: .*the platform layer platform/jtk uses none of ours")
run_case(platform_uses_the_kernel src/platform/jtk/writer.cpp "platform/pk/pk.h" pass)
run_case(kernel_uses_the_toolkit src/platform/pk/pk_session.cpp "platform/jtk/jtk_entity.h"
         "src/platform/pk/pk_session.cpp: .*the platform layer platform/pk may not use platform/jtk")
run_case(platform_uses_another src/platform/jtk/writer.cpp "platform/plmxml/plmxml_document.h"
         "src/platform/jtk/writer.cpp: .*the platform layer platform/jtk may not use platform/plmxml")
run_case(folder_outside_the_table src/newthing/x.cpp "base/message_log.h"
         "src/newthing/x.cpp: lies in no layer")
run_case(test_down tests/facet/grid_test.cpp "geometry/surface_eval.h" pass)
run_case(test_up tests/geometry/eval_test.cpp "jt/part_builder.h"
         "tests/geometry/eval_test.cpp: .*layer geometry may not use jt")
run_case(test_support_above tests/geometry/eval_test.cpp "support/grid_faces.h"
         "tests/geometry/eval_test.cpp: #include \"support/grid_faces.h\": layer geometry may not use facet")
run_case(test_support_at tests/facet/grid_test.cpp "support/grid_faces.h" pass)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

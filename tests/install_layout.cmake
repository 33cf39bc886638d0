# The install: `cmake --install <build> --prefix <dir>` puts the program, its
# modules and its configuration under the prefix, and the installed program,
# started from another directory, finds them from its own path: it translates
# the sample model with the console of the build tree's program (its own
# configuration file named in place of the build tree's), and writes a PLM
# XML file through the XML module it finds in the prefix's lib/catia4jt/.
# Run with -DBUILD=<build dir> -DPROGRAM=<catia4jt of the build tree>
# -DMODEL=<sample model> -DDIR=<empty output directory>.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(prefix ${DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${prefix} failed with status ${status}:\n${out}")
endif()
get_filename_component(name ${PROGRAM} NAME)
foreach(file bin/${name} etc/tess.config)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install holds no ${file}:\n${out}")
  endif()
endforeach()
# Every module of the build tree is installed beside bin/.
file(GLOB built_modules RELATIVE ${BUILD}/lib/catia4jt ${BUILD}/lib/catia4jt/*.so)
file(GLOB installed_modules RELATIVE ${prefix}/lib/catia4jt ${prefix}/lib/catia4jt/*.so)
if(NOT built_modules OR NOT built_modules STREQUAL installed_modules)
  message(FATAL_ERROR "modules of the build tree: ${built_modules}; installed: ${installed_modules}")
endif()

# Translates the sample with program, started in an empty directory of its
# own, into DIR/<run>/ (run names of one length, so that the boxed file names
# of the consoles line up); sets console in the caller, with the run's output
# directory as <out> and the date line left out. Further arguments go to the
# program.
function(translate program run)
  set(out ${DIR}/${run})
  set(start ${DIR}/${run}-start)
  file(MAKE_DIRECTORY ${out} ${start})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${out} ${program} ${MODEL} ${out}/bracket.jt ${ARGN}
                  WORKING_DIRECTORY ${start} RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} ended with status ${status}:\n${text}")
  endif()
  if(NOT EXISTS ${out}/bracket.jt)
    message(FATAL_ERROR "${program} wrote no JT file:\n${text}")
  endif()
  file(READ ${out}/bracket.jt head LIMIT 80)
  if(NOT head MATCHES "^Version [0-9]+\\.[0-9]+ JT")
    message(FATAL_ERROR "${out}/bracket.jt does not start as a JT file: ${head}")
  endif()
  string(REPLACE "${out}" "<out>" text "${text}")
  string(REGEX REPLACE "\n  [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9]+\n" "\n<date>\n"
         text "${text}")
  set(console "${text}" PARENT_SCOPE)
endfunction()

translate(${PROGRAM} run-tree)
set(tree_console "${console}")
translate(${prefix}/bin/${name} run-inst)
set(installed_console "${console}")
# Each names its own configuration file.
foreach(pair "tree_console|${BUILD}" "installed_console|${prefix}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 variable)
  list(GET pair 1 top)
  string(FIND "${${variable}}" "Using config file (${top}/etc/tess.config)" at)
  if(at LESS 0)
    message(FATAL_ERROR "the run does not use ${top}/etc/tess.config:\n${${variable}}")
  endif()
  string(REPLACE "(${top}/etc/tess.config)" "(<top>/etc/tess.config)" ${variable} "${${variable}}")
endforeach()
if(NOT tree_console STREQUAL installed_console)
  message(FATAL_ERROR "the installed program's console differs from the build tree's:\n"
                      "--- build tree\n${tree_console}\n--- installed\n${installed_console}")
endif()
if(installed_console MATCHES "Error")
  message(FATAL_ERROR "the installed program reported an error on the sample model:\n${installed_console}")
endif()

# The XML module: a PLM XML file needs a structure of several files.
file(READ ${prefix}/etc/tess.config shipped)
string(REPLACE "# structureOption = \"MONOLITHIC\"" "structureOption = \"PER_PART\"" config "${shipped}")
if(config STREQUAL shipped)
  message(FATAL_ERROR "no structureOption line to set in ${prefix}/etc/tess.config")
endif()
file(WRITE ${DIR}/per_part.config "${config}")
translate(${prefix}/bin/${name} plmxml -config ${DIR}/per_part.config write_plmxml)
if(NOT EXISTS ${DIR}/plmxml/bracket.plmxml)
  message(FATAL_ERROR "the installed program wrote no PLM XML file:\n${console}")
endif()

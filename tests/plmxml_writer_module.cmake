# The program loads the PLM XML writer module (and with it Xerces-C) only
# when it writes a PLM XML file: it does not link Xerces-C, it writes the PLM
# XML file of the sample model through the module beside it, and a copy of it
# without the module still writes the JT files but fails the PLM XML file with
# a message naming the module and the confirm code of a write problem (2).
# Run with -DPROGRAM=<catia4jt> -DMODEL=<sample model> -DCONFIG=<tess.config>
# -DDIR=<empty output directory> [-DREADELF=<readelf>].
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})

if(READELF)
  execute_process(COMMAND ${READELF} -d ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE dynamic)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed with status ${status}")
  endif()
  if(dynamic MATCHES "xerces")
    message(FATAL_ERROR "${PROGRAM} needs Xerces-C at start-up:\n${dynamic}")
  endif()
endif()

# PLM XML needs a structure of several files.
file(READ ${CONFIG} shipped)
string(REPLACE "# structureOption = \"MONOLITHIC\"" "structureOption = \"PER_PART\"" config "${shipped}")
if(config STREQUAL shipped)
  message(FATAL_ERROR "no structureOption line to set in ${CONFIG}")
endif()
file(WRITE ${DIR}/per_part.config "${config}")

# Translates the sample with the program into DIR/<name>/; sets console and
# confirm (the confirm file's text) in the caller.
function(translate program name)
  set(out ${DIR}/${name})
  file(MAKE_DIRECTORY ${out})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${out} ${program} ${MODEL} ${out}/bracket.jt
                          -config ${DIR}/per_part.config write_plmxml confirm 1
                  WORKING_DIRECTORY ${out} RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE console)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} ended with status ${status}:\n${console}")
  endif()
  if(NOT EXISTS ${out}/bracket.jt)
    message(FATAL_ERROR "${program} wrote no JT file:\n${console}")
  endif()
  file(READ ${out}/kw_confirm1 confirm)
  set(console "${console}" PARENT_SCOPE)
  set(confirm "${confirm}" PARENT_SCOPE)
endfunction()

translate(${PROGRAM} built)
if(NOT EXISTS ${DIR}/built/bracket.plmxml OR NOT confirm MATCHES "^0,[^\n]*bracket.plmxml\n")
  message(FATAL_ERROR "the program wrote no PLM XML file (confirm: ${confirm}):\n${console}")
endif()
file(READ ${DIR}/built/bracket.plmxml head LIMIT 200)
if(NOT head MATCHES "<PLMXML xmlns=\"http://www.plmxml.org/Schemas/PLMXMLSchema\"")
  message(FATAL_ERROR "${DIR}/built/bracket.plmxml is not a PLM XML file: ${head}")
endif()

# The copy: bin/ and etc/ without lib/.
get_filename_component(name ${PROGRAM} NAME)
file(COPY ${PROGRAM} DESTINATION ${DIR}/moved/bin)
translate(${DIR}/moved/bin/${name} moved)
if(EXISTS ${DIR}/moved/bracket.plmxml)
  message(FATAL_ERROR "the program wrote a PLM XML file without its writer module:\n${console}")
endif()
if(NOT console MATCHES "the XML writer module could not be loaded: [^\n]*/moved/lib/catia4jt/libkwc_plmxml_writer.so")
  message(FATAL_ERROR "no message naming the missing XML writer module:\n${console}")
endif()
if(NOT confirm MATCHES "^2,[^\n]*bracket.jt\n$")
  message(FATAL_ERROR "the confirm file does not give the write problem (2): ${confirm}")
endif()

# The README's first translation: the program translates the sample model
# that the build wrote into a JT file. Run with -DPROGRAM=<catia4jt>
# -DMODEL=<sample model> -DDIR=<empty output directory>.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(out ${DIR}/bracket.jt)
# The progress file goes to $TMPDIR: the run's own directory.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${DIR} ${PROGRAM} ${MODEL} ${out} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE console)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "catia4jt ended with status ${status}:\n${console}")
endif()
if(console MATCHES "Error")
  message(FATAL_ERROR "catia4jt reported an error on the sample model:\n${console}")
endif()
if(NOT EXISTS ${out})
  message(FATAL_ERROR "no JT file ${out}:\n${console}")
endif()
file(READ ${out} head LIMIT 80)
if(NOT head MATCHES "^Version [0-9]+\\.[0-9]+ JT")
  message(FATAL_ERROR "${out} does not start as a JT file: ${head}")
endif()
# The shipped configuration reaches the JT exporter whole: no line of it is
# refused.
file(READ ${DIR}/kwcprogress4k.log progress)
if(progress MATCHES "JT configuration file")
  message(FATAL_ERROR "the JT exporter refused the shipped configuration:\n${progress}")
endif()

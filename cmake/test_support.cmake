# Helpers for programs built on the test support files (tests/support/): each
# support source is a library of its own, kwc_support_<name>, so a program
# links the support it includes and nothing else.

# Sets out to the test-only libraries that the given files use: the support
# libraries of every support header they include, directly or through other
# headers of tests/.
function(kw_support_libraries_of out)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  set(queue ${ARGN})
  set(seen)
  set(libraries)
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" path "${line}")
      if(EXISTS ${tests_dir}/${path})
        list(APPEND queue ${tests_dir}/${path})
        if(path MATCHES "^support/(.*)\\.h$")
          set(name ${CMAKE_MATCH_1})
          if(EXISTS ${tests_dir}/support/${name}.cpp)
            list(APPEND libraries kwc_support_${name})
          endif()
        endif()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES libraries)
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# Links target with the layers and the support libraries its files include.
function(kw_link_what_is_included target)
  kw_layer_libraries_of_includes(${PROJECT_SOURCE_DIR}/src layers ${ARGN})
  kw_support_libraries_of(support ${ARGN})
  target_link_libraries(${target} PRIVATE ${support} ${layers})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# The standard headers that most of the libraries' files include, precompiled
# once per tree for the layer libraries and the test support libraries (one
# library per file): the files compiled alone (KW_UNITY_SKIP) and the support
# files parsed them once each, up to half of a small file's compile time. The
# header is compiled with the libraries' own options, so that every library
# that uses it has the options it was made with; the headers change no file's
# code (each file includes what it uses). The kernel layer keeps its own
# precompiled topology headers. The fuzz tree, whose libraries have
# options of their own (fuzz/CMakeLists.txt), parses the headers as before.
if(NOT KW_FUZZ)
  add_library(kw_library_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/library_pch_anchor.cpp)
  target_precompile_headers(kw_library_pch PRIVATE
    <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <cmath> <new> <utility>
    <algorithm> <memory> <string> <vector>)
  function(kw_use_library_pch target)
    target_precompile_headers(${target} REUSE_FROM kw_library_pch)
  endfunction()
  foreach(library IN LISTS KW_PLATFORM_LAYERS KW_LAYERS)
    get_target_property(type kwc_${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT library STREQUAL "pk")
      kw_use_library_pch(kwc_${library})
    endif()
  endforeach()
  kw_use_library_pch(kwc_pk_loader)
else()
  function(kw_use_library_pch target)
  endfunction()
endif()

# Outside libraries of the platform layers. Included by src/CMakeLists.txt
# after the platform libraries are defined.

# Where the program's modules lie below its install directory.
target_compile_definitions(kwc_os PRIVATE KW_MODULE_SUBDIR="${KW_MODULE_SUBDIR}")

# libpng and libjpeg-turbo read and write the texture images of the
# operating-system layer (platform/os/image_files.h).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(kwc_os PUBLIC PNG::PNG JPEG::JPEG)

# zlib compresses the JT segments that the JT toolkit layer writes.
find_package(ZLIB REQUIRED)
target_link_libraries(kwc_jtk PUBLIC ZLIB::ZLIB)

# Xerces-C writes the PLM XML file that the PLM XML document layer saves.
# Only the layer's XML writer module links it (plmxml_writer_module.h): the
# layer loads the module at its first save, so that the program does not load
# Xerces-C and the three dozen libraries it needs at every start. The module
# exports its entry alone, and is linked with every symbol it uses defined
# (it gets none from the program).
find_package(XercesC REQUIRED)
file(GLOB_RECURSE kw_plmxml_module_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/plmxml/module/*.cpp)
add_library(kwc_plmxml_writer MODULE ${kw_plmxml_module_sources})
target_include_directories(kwc_plmxml_writer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kwc_plmxml_writer PRIVATE XercesC::XercesC)
set_target_properties(kwc_plmxml_writer PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KW_MODULE_DIR}
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# (The sanitizer runtimes come with the program that loads the module.)
if(NOT KW_SANITIZE AND NOT KW_FUZZ)
  target_link_options(kwc_plmxml_writer PRIVATE -Wl,-z,defs)
endif()
# The undefined-behaviour sanitizer's check of dynamic types would need the
# type information of the document classes, which the program keeps to
# itself: the module is built without that one check.
if(KW_SANITIZE)
  target_compile_options(kwc_plmxml_writer PRIVATE -fno-sanitize=vptr)
endif()
add_dependencies(kwc_plmxml_writer kw_layer_check)
# A program that links the layer is built after the module it loads.
add_dependencies(kwc_plmxml kwc_plmxml_writer)
target_link_libraries(kwc_plmxml PUBLIC ${CMAKE_DL_LIBS})
install(TARGETS kwc_plmxml_writer LIBRARY DESTINATION ${KW_MODULE_SUBDIR})

# Open CASCADE backs the solid-modelling kernel layer: its foundation
# (exceptions, progress indicators, points), its geometry (curves and
# surfaces, their construction, projection and conversion), its topology and
# shape healing (the projection of curves onto surfaces), its Boolean
# operations and offsets (subtraction of bodies, offset bodies), and its
# mesher (the facets of bodies that writers draw). Its CMake package gives
# the version, the headers and the library directory; the toolkits are
# linked as that directory's library files, because the package's imported
# targets name a link dependency (libtbb.so, of libtbb-dev) that the Debian
# packages do not install, and the shared libraries carry their own
# dependencies. The headers stay private to the layer: none of its public
# headers includes them.
# (The package accepts only its exact version, so the version is checked here.)
find_package(OpenCASCADE REQUIRED CONFIG)
if(OpenCASCADE_VERSION VERSION_LESS 7.6)
  message(FATAL_ERROR "Open CASCADE ${OpenCASCADE_VERSION} found; the kernel layer needs 7.6 or later")
endif()
foreach(toolkit TKMesh TKOffset TKBool TKBO TKPrim TKShHealing TKTopAlgo TKGeomAlgo TKBRep TKGeomBase TKG3d TKG2d TKMath TKernel)
  find_library(KW_PK_OCCT_${toolkit} ${toolkit} PATHS ${OpenCASCADE_LIBRARY_DIR} NO_DEFAULT_PATH)
  if(NOT KW_PK_OCCT_${toolkit})
    message(FATAL_ERROR "Open CASCADE toolkit ${toolkit} not found in ${OpenCASCADE_LIBRARY_DIR}")
  endif()
  target_link_libraries(kwc_pk PUBLIC ${KW_PK_OCCT_${toolkit}})
endforeach()
# The Debian packages of 7.6.3 leave out one header that their topology and
# triangulation headers include; the layer then gets its own stand-in. The
# layer's tests, benchmarks and fuzz target, which reach its internal
# payloads, use the same headers (cached for them).
set(KW_PK_OCCT_COMPAT_DIR "" CACHE INTERNAL "")
if(NOT EXISTS "${OpenCASCADE_INCLUDE_DIR}/NCollection_AliasedArray.hxx")
  set(KW_PK_OCCT_COMPAT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/platform/pk/occt_compat" CACHE INTERNAL "")
endif()
set(KW_PK_OCCT_INCLUDE_DIRS ${OpenCASCADE_INCLUDE_DIR} ${KW_PK_OCCT_COMPAT_DIR} CACHE INTERNAL "")
target_include_directories(kwc_pk SYSTEM PRIVATE ${KW_PK_OCCT_INCLUDE_DIRS})
# Most of the kernel layer's sources parse the same topology headers (ours and
# Open CASCADE's); parsing them once for the layer saves a sixth of its
# compile time.
target_precompile_headers(kwc_pk PRIVATE
  "${CMAKE_CURRENT_SOURCE_DIR}/platform/pk/pk_topology.h"
  <BRep_Builder.hxx> <BRep_Tool.hxx> <TopExp.hxx> <TopExp_Explorer.hxx> <TopoDS.hxx>)

# The kernel layer loaded on demand (platform/pk/pk_kernel_module.h): the
# module libkwc_pk_kernel.so holds module/ and what it takes of the layer's
# library (the code of the calls the program makes), and links Open CASCADE;
# the loader kwc_pk_loader has those calls and loads the module at the first
# that needs it. A program with the target
# property KW_KERNEL_ON_DEMAND set (the translator) links the loader wherever
# a layer uses the kernel; every other program (the tests and benchmarks,
# which also reach the layer's internals) links the layer's library as
# before. The module exports what the layer's code did when linked into the
# program (Open CASCADE's type descriptors among it, which must stay one per
# process) and is linked with every symbol it uses defined.
file(GLOB_RECURSE kw_pk_module_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/pk/module/*.cpp)
add_library(kwc_pk_kernel MODULE ${kw_pk_module_sources})
target_include_directories(kwc_pk_kernel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kwc_pk_kernel PRIVATE kwc_pk)
set_target_properties(kwc_pk_kernel PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KW_MODULE_DIR})
if(NOT KW_SANITIZE AND NOT KW_FUZZ)
  target_link_options(kwc_pk_kernel PRIVATE -Wl,-z,defs)
endif()
add_dependencies(kwc_pk_kernel kw_layer_check)
install(TARGETS kwc_pk_kernel LIBRARY DESTINATION ${KW_MODULE_SUBDIR})

file(GLOB_RECURSE kw_pk_loader_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/pk/loader/*.cpp)
add_library(kwc_pk_loader STATIC ${kw_pk_loader_sources})
target_include_directories(kwc_pk_loader PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kwc_pk_loader PUBLIC kwc_os ${CMAKE_DL_LIBS})
add_dependencies(kwc_pk_loader kw_layer_check)
# A program that links the loader is built after the module it loads.
add_dependencies(kwc_pk_loader kwc_pk_kernel)
set(KW_PLATFORM_LINK_pk "$<IF:$<BOOL:$<TARGET_PROPERTY:KW_KERNEL_ON_DEMAND>>,kwc_pk_loader,kwc_pk>")

# Outside libraries of the platform layers. Included by src/CMakeLists.txt
# after the platform libraries are defined.

# libpng and libjpeg-turbo read and write the texture images of the
# operating-system layer (platform/os/image_files.h).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(kwc_os PUBLIC PNG::PNG JPEG::JPEG)

# zlib compresses the JT segments that the JT toolkit layer writes.
find_package(ZLIB REQUIRED)
target_link_libraries(kwc_jtk PUBLIC ZLIB::ZLIB)

# Xerces-C writes the PLM XML file that the PLM XML document layer saves.
find_package(XercesC REQUIRED)
target_link_libraries(kwc_plmxml PUBLIC XercesC::XercesC)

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

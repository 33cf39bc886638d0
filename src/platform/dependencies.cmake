# Outside libraries of the platform layers. Included by src/CMakeLists.txt
# after the platform libraries are defined.

# zlib compresses the JT segments that the JT toolkit layer writes.
find_package(ZLIB REQUIRED)
target_link_libraries(kwc_jtk PUBLIC ZLIB::ZLIB)

# Xerces-C writes the PLM XML file that the PLM XML document layer saves.
find_package(XercesC REQUIRED)
target_link_libraries(kwc_plmxml PUBLIC XercesC::XercesC)

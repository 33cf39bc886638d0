# The layers of the program, from the bottom up (src/README.md describes
# them). Each row: the layer's name, its folders below src/, and the platform
# layers it is the first to use.
#
# A file belongs to the layer whose folder is the longest leading part of its
# path (gco/objects/x.cpp is in gco). A layer
# may use every layer above it in this list and the platform layers named on
# its row or on a row above; the platform layers use none of ours. Each layer
# is the static library kwc_<name>, linking the layer before it, so a program
# that links one layer gets exactly that layer and the ones below it.
# cmake/check_layers.cmake checks every include of src/ and tests/ against
# this table as part of the build.
set(KW_LAYER_TABLE
    "base         | base         | os"
    "math         | math         |"
    "gco          | gco          |"
    "geometry     | geometry     |"
    "transform    | transform    |"
    "blockops     | blockops     |"
    "facet        | facet        |"
    "conditioning | conditioning |"
    "repair       | repair       |"
    "primitives   | primitives   |"
    "parasolid    | parasolid    | pk"
    "postread     | postread     |"
    "catia4       | catia4       |"
    "gcofile      | gcofile      |"
    "jt           | jt           | jtk plmxml"
    "frontend     | frontend     |")

# The platform layers, each a folder platform/<name> and the library kwc_<name>.
set(KW_PLATFORM_LAYERS os jtk pk plmxml)

# The uses between platform layers: the JT toolkit draws the kernel's bodies
# (it embeds the kernel, as the real toolkit does; one way only: the kernel
# knows nothing of the toolkit), and the kernel and the PLM XML document
# layers find the modules they load on demand where the system information
# says. Each entry: user | used.
set(KW_PLATFORM_USES "jtk | pk" "pk | os" "plmxml | os")

# Fills KW_LAYERS (names, bottom first), KW_LAYER_FOLDERS_<name>,
# KW_LAYER_PLATFORM_<name> (the platform layers the layer may use: its own
# row's and those of every row below it) and KW_PLATFORM_USES_<name> (the
# other platform layers the platform layer <name> may use).
macro(kw_read_layer_table)
  set(KW_LAYERS)
  set(_kw_platform_so_far)
  foreach(_kw_row IN LISTS KW_LAYER_TABLE)
    string(REPLACE "|" ";" _kw_cells "${_kw_row}")
    list(GET _kw_cells 0 _kw_name)
    list(GET _kw_cells 1 _kw_folders)
    list(GET _kw_cells 2 _kw_platform)
    string(STRIP "${_kw_name}" _kw_name)
    string(STRIP "${_kw_folders}" _kw_folders)
    string(STRIP "${_kw_platform}" _kw_platform)
    separate_arguments(_kw_folders UNIX_COMMAND "${_kw_folders}")
    separate_arguments(_kw_platform UNIX_COMMAND "${_kw_platform}")
    list(APPEND _kw_platform_so_far ${_kw_platform})
    list(APPEND KW_LAYERS ${_kw_name})
    set(KW_LAYER_FOLDERS_${_kw_name} ${_kw_folders})
    set(KW_LAYER_PLATFORM_${_kw_name} ${_kw_platform_so_far})
  endforeach()
  foreach(_kw_row IN LISTS KW_PLATFORM_USES)
    string(REPLACE "|" ";" _kw_cells "${_kw_row}")
    list(GET _kw_cells 0 _kw_user)
    list(GET _kw_cells 1 _kw_used)
    string(STRIP "${_kw_user}" _kw_user)
    string(STRIP "${_kw_used}" _kw_used)
    list(APPEND KW_PLATFORM_USES_${_kw_user} ${_kw_used})
  endforeach()
endmacro()

# Sets out to the layer of a path relative to src/ (or to tests/, which
# mirrors src/): the layer name, "platform/<name>" for a platform layer, or ""
# when no layer holds the path.
function(kw_layer_of_path path out)
  set(best "")
  set(best_length 0)
  foreach(name IN LISTS KW_LAYERS)
    foreach(folder IN LISTS KW_LAYER_FOLDERS_${name})
      string(LENGTH "${folder}" length)
      string(FIND "${path}" "${folder}/" at)
      if(at EQUAL 0 AND length GREATER best_length)
        set(best ${name})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  foreach(name IN LISTS KW_PLATFORM_LAYERS)
    string(FIND "${path}" "platform/${name}/" at)
    if(at EQUAL 0)
      set(best "platform/${name}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The library target of a layer name as kw_layer_of_path gives it.
function(kw_layer_library layer out)
  string(REPLACE "platform/" "" name "${layer}")
  set(${out} kwc_${name} PARENT_SCOPE)
endfunction()

# Sets out to the layer libraries that the quoted includes of the given files
# name (each include resolved against src/). A program linking them has every
# layer those files use.
function(kw_layer_libraries_of_includes src_dir out)
  set(libraries)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" path "${line}")
      if(EXISTS ${src_dir}/${path})
        kw_layer_of_path("${path}" layer)
        if(layer)
          kw_layer_library(${layer} library)
          list(APPEND libraries ${library})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

kw_read_layer_table()

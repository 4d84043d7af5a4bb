# Batched ("unity") compilation for clean builds, on when CMAKE_UNITY_BUILD is
# (scripts/build test sets it). A batch is one compiler run over a few sources
# of one folder, so the headers they share are parsed, instantiated and
# instrumented once a batch instead of once a source: under the sanitizers that
# is most of a source's compile time.
#
# Batches follow folders (engine/ui, game/heroes, tests/game/accounts, ...) and
# hold up to HW_UNITY_BATCH sources in name order, so a source added to one
# folder moves no other folder's batches. Sources in one batch share their
# anonymous namespaces: two file-local helpers of one folder need different
# names (or one shared home); a source that must compile alone goes in
# HW_UNITY_ALONE.

set(HW_UNITY_BATCH 8 CACHE STRING "Sources of one folder compiled together in a batched build")

# Sources compiled alone: file-local names of theirs (helpers, constants, test
# fixtures) are also a neighbour's in the same folder.
set(HW_UNITY_ALONE
  content/heroes/HeroAbilities.cpp content/heroes/HeroCombat.cpp
  render/UiRenderer.cpp render/WireRenderer.cpp
  tests/game/online/RegionManagerTest.cpp
  tests/render/GardenRenderTest.cpp tests/render/ShopRenderTest.cpp)

# The folder a source is batched by: two levels below the root (engine/ui), three
# under tests/ (tests/engine/ui), whose first level only mirrors the layers.
function(hw_unity_folder_of source out)
  file(RELATIVE_PATH rel ${HW_ROOT} ${source})
  string(REPLACE "/" ";" parts ${rel})
  list(LENGTH parts depth)
  math(EXPR folder_depth "${depth} - 1")
  set(keep 2)
  list(GET parts 0 first)
  if(first STREQUAL "tests")
    set(keep 3)
  endif()
  if(folder_depth LESS keep)
    set(keep ${folder_depth})
  endif()
  list(SUBLIST parts 0 ${keep} folder)
  list(JOIN folder "_" folder)
  string(MAKE_C_IDENTIFIER "${folder}" folder)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

function(hw_unity_batch_target target)
  get_target_property(kind ${target} TYPE)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity OR NOT kind MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
  set(folders "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
    file(RELATIVE_PATH rel ${HW_ROOT} ${path})
    if(rel IN_LIST HW_UNITY_ALONE)
      continue()
    endif()
    hw_unity_folder_of(${path} folder)
    if(NOT folder IN_LIST folders)
      list(APPEND folders ${folder})
      set(count_${folder} 0)
    endif()
    math(EXPR batch "${count_${folder}} / ${HW_UNITY_BATCH}")
    math(EXPR count_${folder} "${count_${folder}} + 1")
    set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${folder}_${batch})
  endforeach()
endfunction()

# Every target of a folder and the folders below it.
function(hw_unity_batch_directory dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    hw_unity_batch_target(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    hw_unity_batch_directory(${subdir})
  endforeach()
endfunction()

# The three programs share one source tree. Build B is the base: every source of
# runtime/, motion/, player/ and training/ belongs to it. Builds A and C replace
# whole files: variants/build-<v>/<folder>/<path>.cpp stands in for <folder>/<path>.cpp,
# and a file there without a base counterpart is added. A function that a variant
# replaces therefore lives in a .cpp of its own in the base folder.
#
# Each program compiles the shared sources with its own VENDRIK_BUILD_<V> definition,
# so a header whose class layout differs (a few #if blocks) is seen one way per
# program, and no program ever links another program's objects.

set(VENDRIK_LAYERS runtime motion player training)

# Library name of one layer for one variant; build B's carry no suffix.
function(vendrik_layer_target out layer variant)
  if(variant STREQUAL "b")
    set(${out} vendrik_${layer} PARENT_SCOPE)
  else()
    set(${out} vendrik_${layer}_${variant} PARENT_SCOPE)
  endif()
endfunction()

# Sources of one layer for one variant, after the variant's replacements.
function(vendrik_layer_sources out layer variant)
  file(GLOB_RECURSE base CONFIGURE_DEPENDS
       RELATIVE ${PROJECT_SOURCE_DIR}/${layer} ${PROJECT_SOURCE_DIR}/${layer}/*.cpp)
  set(overlay_dir ${PROJECT_SOURCE_DIR}/variants/build-${variant}/${layer})
  set(overlay "")
  if(NOT variant STREQUAL "b" AND EXISTS ${overlay_dir})
    file(GLOB_RECURSE overlay CONFIGURE_DEPENDS RELATIVE ${overlay_dir} ${overlay_dir}/*.cpp)
  endif()
  set(result "")
  foreach(rel IN LISTS base)
    if(rel IN_LIST overlay)
      list(APPEND result ${overlay_dir}/${rel})
    else()
      list(APPEND result ${PROJECT_SOURCE_DIR}/${layer}/${rel})
    endif()
  endforeach()
  foreach(rel IN LISTS overlay)
    if(NOT rel IN_LIST base)
      list(APPEND result ${overlay_dir}/${rel})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(vendrik_add_platform_kit kit)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/${kit}/*.cpp)
  if(sources)
    add_library(vendrik_${kit} STATIC ${sources})
  else()
    add_library(vendrik_${kit} INTERFACE)
  endif()
  get_target_property(type vendrik_${kit} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(vendrik_${kit} INTERFACE ${PROJECT_SOURCE_DIR}/platform)
  else()
    target_include_directories(vendrik_${kit} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
    target_link_libraries(vendrik_${kit} PRIVATE vendrik_warnings)
  endif()
endfunction()

# Builds the four layer libraries and the program of one variant.
function(vendrik_add_variant variant)
  string(TOUPPER ${variant} upper)
  set(below "")
  foreach(layer IN LISTS VENDRIK_LAYERS)
    vendrik_layer_target(target ${layer} ${variant})
    vendrik_layer_sources(sources ${layer} ${variant})
    if(sources)
      add_library(${target} STATIC ${sources})
      set(scope PUBLIC)
    else()
      add_library(${target} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_compile_definitions(${target} ${scope} VENDRIK_BUILD_${upper}=1)
    target_link_libraries(${target} ${scope}
      ${below} vendrik_rcssnet vendrik_xabsl vendrik_libboard
      Boost::program_options Boost::thread Threads::Threads vendrik_curses)
    if(sources)
      target_link_libraries(${target} PRIVATE vendrik_warnings)
    endif()
    set(below ${target})
  endforeach()

  # programs/ holds the start-up shared by the three programs (a library per variant,
  # so tests can reach it) and one file with main per program.
  file(GLOB startup CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/programs/*.cpp)
  list(FILTER startup EXCLUDE REGEX "/vendrik-[abc]\\.cpp$")
  if(variant STREQUAL "b")
    set(startup_target vendrik_startup)
  else()
    set(startup_target vendrik_startup_${variant})
  endif()
  add_library(${startup_target} STATIC ${startup})
  target_link_libraries(${startup_target} PUBLIC ${below} PRIVATE vendrik_warnings)

  add_executable(vendrik-${variant} ${PROJECT_SOURCE_DIR}/programs/vendrik-${variant}.cpp)
  target_link_libraries(vendrik-${variant} PRIVATE ${startup_target} vendrik_warnings)
endfunction()

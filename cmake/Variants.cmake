# The three programs share one source tree. Build B is the base: every source of
# runtime/, motion/, player/ and training/ belongs to it. Builds A and C replace
# whole files: variants/build-<v>/<folder>/<path>.cpp stands in for <folder>/<path>.cpp,
# and a file there without a base counterpart is added. A function that a variant
# replaces therefore lives in a .cpp of its own in the base folder.
#
# Build A's class layouts differ (a few #if VENDRIK_BUILD_A blocks in headers), so it
# compiles every source with its own definition and never links another program's
# objects. Builds B and C share one layout: the sources neither of them replaces are
# compiled once into an object library both link, which spares CI a third of every
# build. Nothing may test VENDRIK_BUILD_B or VENDRIK_BUILD_C for that reason; the
# layering test checks it.

set(VENDRIK_LAYERS runtime motion player training)
set(VENDRIK_SHARED_LAYOUT b c)

# Library name of one layer for one variant; build B's carry no suffix.
function(vendrik_layer_target out layer variant)
  if(variant STREQUAL "b")
    set(${out} vendrik_${layer} PARENT_SCOPE)
  else()
    set(${out} vendrik_${layer}_${variant} PARENT_SCOPE)
  endif()
endfunction()

# Paths (relative to the layer folder) of one layer's base sources and of one variant's
# overlay for it.
function(vendrik_layer_base out layer)
  file(GLOB_RECURSE base CONFIGURE_DEPENDS
       RELATIVE ${PROJECT_SOURCE_DIR}/${layer} ${PROJECT_SOURCE_DIR}/${layer}/*.cpp)
  set(${out} ${base} PARENT_SCOPE)
endfunction()

function(vendrik_layer_overlay out layer variant)
  set(overlay_dir ${PROJECT_SOURCE_DIR}/variants/build-${variant}/${layer})
  set(overlay "")
  if(NOT variant STREQUAL "b" AND EXISTS ${overlay_dir})
    file(GLOB_RECURSE overlay CONFIGURE_DEPENDS RELATIVE ${overlay_dir} ${overlay_dir}/*.cpp)
  endif()
  set(${out} ${overlay} PARENT_SCOPE)
endfunction()

# The base sources of one layer that no built variant of the shared layout replaces.
function(vendrik_layer_shared out layer)
  vendrik_layer_base(base ${layer})
  foreach(variant IN LISTS VENDRIK_SHARED_LAYOUT)
    if(variant IN_LIST VENDRIK_VARIANTS)
      vendrik_layer_overlay(overlay ${layer} ${variant})
      if(overlay)
        list(REMOVE_ITEM base ${overlay})
      endif()
    endif()
  endforeach()
  set(${out} ${base} PARENT_SCOPE)
endfunction()

# Sources of one layer for one variant, after the variant's replacements. For a variant
# of the shared layout, only those outside the shared object library.
function(vendrik_layer_sources out layer variant)
  vendrik_layer_base(base ${layer})
  vendrik_layer_overlay(overlay ${layer} ${variant})
  if(variant IN_LIST VENDRIK_SHARED_LAYOUT)
    vendrik_layer_shared(shared ${layer})
    if(shared)
      list(REMOVE_ITEM base ${shared})
    endif()
  endif()
  set(overlay_dir ${PROJECT_SOURCE_DIR}/variants/build-${variant}/${layer})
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

# What every layer library links besides the layer below it.
set(VENDRIK_LAYER_DEPENDENCIES vendrik_rcssnet vendrik_xabsl vendrik_libboard
    Boost::program_options Boost::thread Threads::Threads vendrik_curses)

# The object library of one layer's shared sources (empty when nothing is shared).
function(vendrik_add_shared_objects layer)
  set(used FALSE)
  foreach(variant IN LISTS VENDRIK_SHARED_LAYOUT)
    if(variant IN_LIST VENDRIK_VARIANTS)
      set(used TRUE)
    endif()
  endforeach()
  if(NOT used)
    return()
  endif()
  vendrik_layer_shared(shared ${layer})
  if(NOT shared)
    return()
  endif()
  list(TRANSFORM shared PREPEND ${PROJECT_SOURCE_DIR}/${layer}/)
  add_library(vendrik_${layer}_shared OBJECT ${shared})
  target_include_directories(vendrik_${layer}_shared PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(vendrik_${layer}_shared PUBLIC ${VENDRIK_LAYER_DEPENDENCIES} PRIVATE vendrik_warnings)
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
    if(variant IN_LIST VENDRIK_SHARED_LAYOUT AND TARGET vendrik_${layer}_shared)
      list(APPEND sources $<TARGET_OBJECTS:vendrik_${layer}_shared>)
    endif()
    if(sources)
      add_library(${target} STATIC ${sources})
      set(scope PUBLIC)
    else()
      add_library(${target} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_compile_definitions(${target} ${scope} VENDRIK_BUILD_${upper}=1)
    target_link_libraries(${target} ${scope} ${below} ${VENDRIK_LAYER_DEPENDENCIES})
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

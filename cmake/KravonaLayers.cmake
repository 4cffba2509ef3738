# SPDX-License-Identifier: GPL-3.0-or-later
# kravona_layer(<target> SOURCES <files...> [BELOW <layer targets...>] [LIBS <other libraries...>]
#               [SPLIT <file> <definitions...>])
#
# One layer of the program: a static library that links only the layers
# below it. A static archive resolves only what someone references, so a call
# from this layer into a higher one would go unnoticed until some program
# happened to need it. Unless KRAVONA_LAYER_CHECK is off, every layer is
# therefore also linked whole, as a shared object with -Wl,--no-undefined
# against the layers below it and its own libraries: a symbol that only a
# higher layer defines fails the build, naming the layer.
#
# SPLIT compiles <file> once for each definition (NAME=VALUE), as objects of
# the layer: a source whose parts take long to compile builds them side by
# side, one compilation each.
option(KRAVONA_LAYER_CHECK "Link every layer whole to prove it needs nothing of the layers above it" ON)

function(kravona_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "SOURCES;BELOW;LIBS;SPLIT")
  set(split_objects)
  if(L_SPLIT)
    list(POP_FRONT L_SPLIT split_source)
    foreach(definition ${L_SPLIT})
      string(MAKE_C_IDENTIFIER "${definition}" suffix)
      add_library(${target}_${suffix} OBJECT ${split_source})
      target_compile_definitions(${target}_${suffix} PRIVATE ${definition})
      target_include_directories(${target}_${suffix} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
      target_link_libraries(${target}_${suffix} PRIVATE ${L_BELOW} ${L_LIBS})
      set_target_properties(${target}_${suffix} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      list(APPEND split_objects $<TARGET_OBJECTS:${target}_${suffix}>)
    endforeach()
  endif()
  add_library(${target} STATIC ${L_SOURCES} ${split_objects})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC ${L_BELOW} ${L_LIBS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(KRAVONA_LAYER_CHECK)
    add_library(${target}_whole SHARED $<TARGET_OBJECTS:${target}> ${split_objects})
    target_link_libraries(${target}_whole PRIVATE ${L_BELOW} ${L_LIBS})
    target_link_options(${target}_whole PRIVATE -Wl,--no-undefined)
    set_target_properties(${target}_whole PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-check)
  endif()
endfunction()

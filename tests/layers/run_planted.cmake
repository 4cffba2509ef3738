# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the planted project three ways: a clean lower layer passes the
# check; the upward call slips through plain static linking; with the check
# on, the same call fails the build in the lower layer's whole link.
function(build_planted name plant check expect_success)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DKRAVONA_LAYERS_CMAKE=${LAYERS} -DPLANT=${plant} -DKRAVONA_LAYER_CHECK=${check}
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "${name}: configuring failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}
    RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_success AND NOT built EQUAL 0)
    message(FATAL_ERROR "${name}: the build should pass:\n${out}")
  endif()
  if(NOT expect_success)
    if(built EQUAL 0)
      message(FATAL_ERROR "${name}: the build should fail on the upward call:\n${out}")
    endif()
    if(NOT out MATCHES "planted_low_whole" OR NOT out MATCHES "undefined reference to `HighValue\\(\\)'")
      message(FATAL_ERROR "${name}: the build failed, but not on the upward call:\n${out}")
    endif()
  endif()
  message(STATUS "${name}: as expected")
endfunction()

build_planted(clean OFF ON TRUE)
build_planted(unchecked ON OFF TRUE)
build_planted(upward ON ON FALSE)

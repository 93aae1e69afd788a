# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and looks for what tintaro-tag installs.
file(REMOVE_RECURSE "${DEST}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${DEST}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f "${BINDIR}/tintaro-tag" "${MANDIR}/man1/tintaro-tag.1.gz" "${DATADIR}/bash-completion/completions/tintaro-tag"
          "${DATADIR}/zsh/vendor-completions/_tintaro-tag" "${DATADIR}/fish/vendor_completions.d/tintaro-tag.fish")
  if(NOT EXISTS "${DEST}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND "${DEST}/${BINDIR}/tintaro-tag" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^tintaro-tag \\(Tintaro\\) ")
  message(FATAL_ERROR "the installed tintaro-tag does not run: ${rc} ${out}")
endif()
file(REMOVE_RECURSE "${DEST}")

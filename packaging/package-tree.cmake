# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the package's tree before it is packed, to do what Debian's own tools do there.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# Every program stripped as dh_strip strips one: the symbols, and the compilers' notes in .comment.
file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
foreach(file IN LISTS files)
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK ${file})
    execute_process(COMMAND ${CPACK_TINTARO_STRIP} --remove-section=.comment --remove-section=.note ${file}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# lintian's notes on what it cannot tell is right, each with its reason.
configure_file(${CPACK_TINTARO_SOURCE_DIR}/lintian-overrides ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME} COPYONLY)

# Run by cpack on the staged files, before it packs them: strips the program
# and its window module as Debian's dh_strip does (symbols, debug
# information and the .comment and .note sections; the build id stays).
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
file(GLOB_RECURSE modules LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/*.so")
if(NOT programs OR NOT modules)
  message(FATAL_ERROR "no program or no window module under ${CPACK_TEMPORARY_INSTALL_DIRECTORY} to strip")
endif()
list(APPEND programs ${modules})
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_BIOMASSE_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program} failed: ${status}")
  endif()
  message(STATUS "stripped ${program}")
endforeach()

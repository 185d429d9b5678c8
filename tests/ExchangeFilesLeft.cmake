# Fails when the host's exchange files lie in FOLDER, the test programs' own folder: a test that
# wrote them there ran without a temporary program folder, and a later one could read them.
# They are removed, so the next run starts clean. Screenshots and other files are no concern.
file(GLOB _files RELATIVE "${FOLDER}" "${FOLDER}/*")
set(_left)
foreach(_f IN LISTS _files)
  string(TOLOWER "${_f}" _lower)
  if(_lower STREQUAL "qvlpt.bin" OR _lower STREQUAL "qvlspt.bin")
    list(APPEND _left "${_f}")
    file(REMOVE "${FOLDER}/${_f}")
  endif()
endforeach()
if(_left)
  list(JOIN _left ", " _names)
  message(FATAL_ERROR "a test program left ${_names} in ${FOLDER} (removed now)")
endif()

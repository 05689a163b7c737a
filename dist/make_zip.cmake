# Packs the release: cmake -P make_zip.cmake with
#   MANIFEST    the entries in their order, a line each: the name in the zip,
#               a tab, the file it is made from
#   STAGE_DIR   a folder of the build's own, emptied here
#   ZIP_FILE    the zip to write; SUMS_FILE  its SHA256SUMS beside it
#   STRIP, ZIP, PYTHON  the tools
# and SOURCE_DATE_EPOCH in the environment, the time of the commit.
#
# The same commit gives the same bytes whatever the folder, clock, time zone
# or locale: the programs lose their symbols (strip keeps the link's time
# stamp, SOURCE_DATE_EPOCH), the texts are made for Notepad (UTF-8 with a
# byte order mark, CRLF), every entry has mode 644, and zip stores no extra
# fields (-X) and no folder entries (-D). zip_times.py then gives every entry
# the commit's time: in Moscow time in its own date and time fields, which
# hold no zone, and in UTC in an extended timestamp field.

foreach(var MANIFEST STAGE_DIR ZIP_FILE SUMS_FILE STRIP ZIP PYTHON)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "make_zip.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "make_zip.cmake: SOURCE_DATE_EPOCH must hold the commit's time in seconds")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")

file(STRINGS "${MANIFEST}" lines ENCODING UTF-8)
set(entries "")
set(sources "")
foreach(line IN LISTS lines)
  string(FIND "${line}" "\t" tab)
  string(SUBSTRING "${line}" 0 ${tab} entry)
  math(EXPR after "${tab} + 1")
  string(SUBSTRING "${line}" ${after} -1 source)
  list(APPEND entries "${entry}")
  list(APPEND sources "${source}")
endforeach()
file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")
file(REMOVE "${ZIP_FILE}" "${SUMS_FILE}")

string(ASCII 239 187 191 byte_order_mark)
foreach(entry source IN ZIP_LISTS entries sources)
  set(staged "${STAGE_DIR}/${entry}")
  if(entry MATCHES "\\.exe$")
    execute_process(COMMAND "${STRIP}" --strip-all -o "${staged}" "${source}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "cannot strip ${source}")
    endif()
  elseif(entry MATCHES "\\.txt$")
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${staged}" "${byte_order_mark}${text}")
  else()
    file(COPY_FILE "${source}" "${staged}")
  endif()
  file(CHMOD "${staged}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
    "${ZIP}" -q -X -D -9 "${ZIP_FILE}" ${entries}
  WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zip failed (${result})")
endif()
execute_process(COMMAND "${PYTHON}" -B "${CMAKE_CURRENT_LIST_DIR}/zip_times.py" "${ZIP_FILE}" "${epoch}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${ZIP_FILE}")
  message(FATAL_ERROR "cannot set the times in ${ZIP_FILE}")
endif()

file(SHA256 "${ZIP_FILE}" sum)
get_filename_component(zip_name "${ZIP_FILE}" NAME)
file(WRITE "${SUMS_FILE}" "${sum}  ${zip_name}\n")
message(STATUS "${zip_name}: SHA-256 ${sum}")

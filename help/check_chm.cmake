# Checks the compiled help file: cmake -P check_chm.cmake with
#   CHM         the compiled file
#   SOURCE_DIR  the UTF-8 sources it was built from
#   PROGRAM_TITLE  the title that the window shows ("Kelto v0.2")
#   PROJECT_FILE, CONTENTS_FILE, INDEX_FILE  the names of the .hhp, .hhc and .hhk
#   PAGES       the pages' names, separated by commas
#   WORK_DIR    a folder of the test's own
#   CHMLS, ICONV the tools
#
# It unpacks the file with chmls and checks that it is a compiled help file in
# Russian (0x419) whose title, contents, index and pages are the sources in
# Windows-1251, that the title names the program as its window does, that the
# contents and the index lead to every page, and that every link of the
# contents, the index and the pages reaches a file and an anchor that exist.

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# Reads a little-endian number of 2 or 4 bytes at byte offset `at` of a hex dump.
function(read_le hex at size out)
  set(value "")
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last})
    math(EXPR digit "(${at} + ${i}) * 2")
    string(SUBSTRING "${hex}" ${digit} 2 byte)
    set(value "${byte}${value}")
  endforeach()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The Windows-1251 bytes of a UTF-8 text, as a hex dump.
function(cp1251_hex text out)
  file(WRITE "${WORK_DIR}/text.utf-8" "${text}")
  execute_process(COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1251
    INPUT_FILE "${WORK_DIR}/text.utf-8" OUTPUT_FILE "${WORK_DIR}/text.cp1251"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "iconv cannot convert: ${text}")
  endif()
  file(READ "${WORK_DIR}/text.cp1251" hex HEX)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# A file of the unpacked help decoded from Windows-1251, or "" with a failure.
function(read_unpacked name out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${unpacked}/${name}")
    set(failures "${failures}  ${name} is not in the help file\n" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${ICONV}" -f WINDOWS-1251 -t UTF-8
    INPUT_FILE "${unpacked}/${name}" OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    set(failures "${failures}  ${name} in the help file is not Windows-1251 text\n" PARENT_SCOPE)
    return()
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(unpacked "${WORK_DIR}/unpacked")

# The header: "ITSF", version 3, language 0x419.
file(READ "${CHM}" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 8 magic)
if(NOT magic STREQUAL "49545346")
  message(FATAL_ERROR "${CHM} is not a compiled help file (no ITSF header)")
endif()
read_le("${header}" 4 4 version)
read_le("${header}" 20 4 language)
if(NOT version EQUAL 3)
  fail("ITSF version ${version}, not 3")
endif()
if(NOT language EQUAL 1049)
  fail("header language ${language}, not 1049 (0x419)")
endif()

execute_process(COMMAND "${CHMLS}" extractall "${CHM}" "${unpacked}"
  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "chmls cannot unpack ${CHM}:\n${log}")
endif()

# #SYSTEM: records of a 2-byte code, a 2-byte length and the data, after a
# 4-byte version. Code 3 is the title, code 4 starts with the language.
file(STRINGS "${SOURCE_DIR}/${PROJECT_FILE}" title_line REGEX "^Title=" ENCODING UTF-8)
string(REGEX REPLACE "^Title=" "" title "${title_line}")
cp1251_hex("${title}" expected_title)
string(APPEND expected_title "00")
set(system_title "")
set(system_language "")
file(READ "${unpacked}/#SYSTEM" system HEX)
string(LENGTH "${system}" digits)
math(EXPR size "${digits} / 2")
set(at 4)
while(at LESS size)
  read_le("${system}" ${at} 2 code)
  math(EXPR length_at "${at} + 2")
  read_le("${system}" ${length_at} 2 length)
  math(EXPR data_digit "(${at} + 4) * 2")
  math(EXPR data_digits "${length} * 2")
  string(SUBSTRING "${system}" ${data_digit} ${data_digits} data)
  if(code EQUAL 3)
    set(system_title "${data}")
  elseif(code EQUAL 4)
    math(EXPR data_at "${at} + 4")
    read_le("${system}" ${data_at} 4 system_language)
  endif()
  math(EXPR at "${at} + 4 + ${length}")
endwhile()
if(NOT system_language EQUAL 1049)
  fail("#SYSTEM language '${system_language}', not 1049 (0x419)")
endif()
if(NOT system_title STREQUAL expected_title)
  fail("#SYSTEM title is not '${title}' in Windows-1251")
endif()

# The help names the program as its window does.
if(NOT title STREQUAL "Справка ${PROGRAM_TITLE}")
  fail("the help's title is '${title}', but the window's caption is '${PROGRAM_TITLE}'")
endif()

# The contents, the index and the pages: the sources in Windows-1251, each
# page declaring that code page.
string(REPLACE "," ";" pages "${PAGES}")
foreach(name IN LISTS pages CONTENTS_FILE INDEX_FILE)
  read_unpacked("${name}" text)
  if(text STREQUAL "")
    continue()
  endif()
  if(name MATCHES "\\.html$")
    string(FIND "${text}" "charset=windows-1251\"" at)
    if(at EQUAL -1)
      fail("${name} does not declare charset=windows-1251")
    endif()
    string(REPLACE "charset=windows-1251\"" "charset=utf-8\"" text "${text}")
  endif()
  file(READ "${SOURCE_DIR}/${name}" source)
  if(NOT text STREQUAL source)
    fail("${name} in the help file differs from its source")
  endif()
  set(text_${name} "${text}")
endforeach()

# Every page is in the contents, and the index leads to it (or to a place on it).
foreach(page IN LISTS pages)
  string(FIND "${text_${CONTENTS_FILE}}" "<param name=\"Local\" value=\"${page}\">" at)
  if(at EQUAL -1)
    fail("the contents do not lead to ${page}")
  endif()
  string(REPLACE "." "\\." page_pattern "${page}")
  string(REGEX MATCH "<param name=\"Local\" value=\"${page_pattern}(#[^\"]*)?\">" found "${text_${INDEX_FILE}}")
  if(found STREQUAL "")
    fail("the index does not lead to ${page}")
  endif()
endforeach()

# Every link reaches a file of the help and, if it names one, an anchor there.
foreach(name IN LISTS CONTENTS_FILE INDEX_FILE pages)
  if(name MATCHES "\\.html$")
    set(link_pattern "href=\"([^\"]*)\"")
  else()
    set(link_pattern "<param name=\"Local\" value=\"([^\"]*)\">")
  endif()
  string(REGEX MATCHALL "${link_pattern}" links "${text_${name}}")
  if(links STREQUAL "" AND NOT name MATCHES "\\.html$")
    fail("${name} holds no entries")
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "${link_pattern}" "\\1" target "${link}")
    string(FIND "${target}" "#" hash)
    if(hash EQUAL -1)
      set(file "${target}")
      set(id "")
    else()
      string(SUBSTRING "${target}" 0 ${hash} file)
      math(EXPR id_at "${hash} + 1")
      string(SUBSTRING "${target}" ${id_at} -1 id)
    endif()
    if(file STREQUAL "")
      set(file "${name}")
    endif()
    if(NOT EXISTS "${unpacked}/${file}")
      fail("${name}: link to ${target}, but ${file} is not in the help file")
    elseif(NOT id STREQUAL "")
      list(FIND pages "${file}" known)
      if(known EQUAL -1)
        fail("${name}: link to ${target} in a file that is not a page")
      else()
        string(FIND "${text_${file}}" "id=\"${id}\"" at)
        if(at EQUAL -1)
          fail("${name}: link to ${target}, but ${file} has no id=\"${id}\"")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${CHM}:\n${failures}")
endif()
list(LENGTH pages page_count)
message(STATUS "${CHM}: Russian help with ${page_count} pages, its contents and index")

# Makes the Windows zip: pcgdump.exe (linked statically, so that no DLL need lie beside it), the
# README and the man page as text, both with Windows's CR LF line ends. Run as a script:
#   cmake -DEXE=pcgdump.exe -DSOURCE_DIR=dir -DZIP=out.zip -P windows_zip.cmake
foreach(required EXE SOURCE_DIR ZIP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "windows_zip.cmake needs -D${required}=...")
  endif()
endforeach()

get_filename_component(zip_name "${ZIP}" NAME_WLE)
get_filename_component(zip_dir "${ZIP}" DIRECTORY)
set(stage "${zip_dir}/${zip_name}.stage")
set(top "${stage}/${zip_name}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${top}")
file(COPY "${EXE}" DESTINATION "${top}")

# The man page as text, without the terminal's bold and underlining.
find_program(PCGDUMP_GROFF groff)
if(NOT PCGDUMP_GROFF)
  message(FATAL_ERROR "groff is needed for the man page's text (.ci/install-deps installs it)")
endif()
execute_process(COMMAND ${PCGDUMP_GROFF} -man -Tutf8 -P-cbou "${SOURCE_DIR}/docs/pcgdump.1"
  OUTPUT_VARIABLE manual RESULT_VARIABLE groff_status ERROR_QUIET)
if(NOT groff_status EQUAL 0)
  message(FATAL_ERROR "groff failed on the man page")
endif()
file(READ "${SOURCE_DIR}/README.md" readme)

# Each LF becomes CR LF, as Windows's text files end their lines.
foreach(text manual readme)
  string(REPLACE "\r\n" "\n" ${text} "${${text}}")
  string(REPLACE "\n" "\r\n" ${text} "${${text}}")
endforeach()
file(WRITE "${top}/pcgdump.txt" "${manual}")
file(WRITE "${top}/README.txt" "${readme}")

# Written beside the zip and moved over it, so that the zip appears whole or not at all.
file(REMOVE "${ZIP}.part")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}.part" --format=zip "${zip_name}"
  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE tar_status)
if(NOT tar_status EQUAL 0)
  message(FATAL_ERROR "the zip could not be made")
endif()
file(RENAME "${ZIP}.part" "${ZIP}")
file(REMOVE_RECURSE "${stage}")
message(STATUS "made ${ZIP}")

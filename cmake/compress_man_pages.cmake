# Run by CPack in its staging tree before the package is made: compresses every man page with
# gzip -9n, as Debian keeps them (no name or time stamp inside, so the package is repeatable).
file(GLOB_RECURSE pcgdump_staged_files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS pcgdump_staged_files)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
  endif()
endforeach()

# Installation (`cmake --install`, `make install`) and the Debian package (`make package`).
#
#   bin/PXR, bin/PXRINSTL, bin/RESBOX and the lower-case links pxr, pxrinstl, resbox
#   share/pixorel/PXR.RES, share/doc/pixorel/ (README, copyright, changelog), share/man/man1/
#
# The installed PXR finds its PXR.RES from any folder: the install step stores the data folder
# in its configuration block (tools/stamp_program_path), where PXRINSTL shows and edits it.
include(GNUInstallDirs)

set(PXR_PROGRAMS PXR PXRINSTL RESBOX)
set(PXR_MAN_PAGES pxr pxrinstl resbox)

# gzip -9n SOURCE into OUT at build time: manual pages and the changelog, as Debian keeps them.
function(pxr_compressed source out)
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${out}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(PXR_MAN_OUT)
foreach(page IN LISTS PXR_MAN_PAGES)
  pxr_compressed(${CMAKE_SOURCE_DIR}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  list(APPEND PXR_MAN_OUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(pxr_man ALL DEPENDS ${PXR_MAN_OUT})
set(PXR_CHANGELOG_OUT ${CMAKE_BINARY_DIR}/doc/changelog.gz)
pxr_compressed(${CMAKE_SOURCE_DIR}/packaging/changelog ${PXR_CHANGELOG_OUT})
add_custom_target(pxr_doc ALL DEPENDS ${PXR_CHANGELOG_OUT})

install(TARGETS ${PXR_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RES_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/pixorel)
install(FILES README.md packaging/copyright packaging/README.Debian ${PXR_CHANGELOG_OUT}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PXR_MAN_OUT} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The data folder as it will be once installed (never inside DESTDIR), known only at install
# time: `cmake --install --prefix` may change the prefix.
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(PXR_DATA_FOLDER_CODE "set(pxr_data \"${CMAKE_INSTALL_DATADIR}/pixorel\")")
else()
  set(PXR_DATA_FOLDER_CODE
      "set(pxr_data \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/pixorel\")")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(PXR_BIN_CODE "set(pxr_bin \"\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}\")")
else()
  set(PXR_BIN_CODE "set(pxr_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")")
endif()
install(CODE "
  ${PXR_DATA_FOLDER_CODE}
  ${PXR_BIN_CODE}
  execute_process(COMMAND \"$<TARGET_FILE:stamp_program_path>\" \"\${pxr_bin}/PXR\" \"\${pxr_data}\"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"Could not store the data folder in \${pxr_bin}/PXR\")
  endif()
  foreach(program IN ITEMS ${PXR_PROGRAMS})
    string(TOLOWER \${program} link)
    message(STATUS \"Installing: \${pxr_bin}/\${link} -> \${program}\")
    file(CREATE_LINK \${program} \"\${pxr_bin}/\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pxr_bin}/\${link}\")
  endforeach()
")
# The upper-case names have their pages too: man PXR.
if(IS_ABSOLUTE "${CMAKE_INSTALL_MANDIR}")
  set(PXR_MAN_CODE "set(pxr_man \"\$ENV{DESTDIR}${CMAKE_INSTALL_MANDIR}/man1\")")
else()
  set(PXR_MAN_CODE "set(pxr_man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")")
endif()
install(CODE "
  ${PXR_MAN_CODE}
  foreach(program IN ITEMS ${PXR_PROGRAMS})
    string(TOLOWER \${program} page)
    file(CREATE_LINK \${page}.1.gz \"\${pxr_man}/\${program}.1.gz\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pxr_man}/\${program}.1.gz\")
  endforeach()
")

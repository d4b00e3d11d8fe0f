# Zips the extension's files into OXT, the same bytes from the same inputs:
# the library stripped (no build paths, no debug information), every entry
# with mode 0644 and the build date, the entries in a fixed order, no extra
# fields (which would hold the files' access times).
#   cmake -DSTAGE=DIR -DLIBRARY=FILE -DSTRIP=PROGRAM -DZIP=PROGRAM -DEPOCH=SECONDS -DOXT=FILE
#         -P make_oxt.cmake
set(entries META-INF/manifest.xml description.xml description-en.txt KQATessarolind.components KQATessarolind.rdb
  KQATessarolind.uno.so)
set(work ${OXT}.files)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/META-INF)
foreach(entry IN LISTS entries)
  if(entry STREQUAL "KQATessarolind.uno.so")
    set(from ${LIBRARY})
  else()
    set(from ${STAGE}/${entry})
  endif()
  file(COPY_FILE ${from} ${work}/${entry})
endforeach()
execute_process(COMMAND ${STRIP} --strip-all ${work}/KQATessarolind.uno.so COMMAND_ERROR_IS_FATAL ANY)
foreach(entry IN LISTS entries)
  file(CHMOD ${work}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE ${OXT}.part)
execute_process(COMMAND touch -d @${EPOCH} ${entries} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${ZIP} -X -D -q -9 ${OXT}.part ${entries}
  WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OXT}.part ${OXT})
file(REMOVE_RECURSE ${work})

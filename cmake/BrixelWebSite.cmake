# The web site: build/<preset>/site/ holds index.html, the program's script,
# its wasm and worker, the packed art and sounds, the shipped faces with
# their licence, the manifest with its icons and the service worker sw.js
# (written last: it lists the others and their version); `--target site`
# writes it and brixel-<version>-web.zip of it (the site's files at the
# ZIP's root).
if(NOT TARGET brixel)
  return()
endif()

set(site ${CMAKE_BINARY_DIR}/site)
set(site_zip ${CMAKE_BINARY_DIR}/brixel-${PROJECT_VERSION}-web.zip)
set(program_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
brixel_web_page(brixel ${CMAKE_BINARY_DIR}/site-page index.html DATA brixel.data SITE)
brixel_web_stamp_worker(${site} stamp_worker)

add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${site}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/site-page ${site}
  COMMAND ${CMAKE_COMMAND} -E copy
          ${program_dir}/brixel.js ${program_dir}/brixel.wasm ${program_dir}/brixel.worker.js
          ${program_dir}/brixel.data ${PROJECT_SOURCE_DIR}/LICENSE ${site}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/icons
  COMMAND ${CMAKE_COMMAND} -E copy
          ${program_dir}/icons/web/brixel-192.png ${program_dir}/icons/web/brixel-512.png ${site}/icons
  COMMAND ${stamp_worker}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${site_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${site} ${CMAKE_COMMAND} -E tar cf ${site_zip} --format=zip .
  DEPENDS brixel ${BRIXEL_WEB_SOURCE}/sw.js.in ${BRIXEL_WEB_SOURCE}/stamp-worker.cmake
  COMMENT "Writing the web site ${site} and ${site_zip}"
  VERBATIM)

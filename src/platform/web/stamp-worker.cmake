# cmake -DSITE=DIR -DTEMPLATE=sw.js.in -P stamp-worker.cmake
#
# Writes DIR/sw.js, the site's service worker, from TEMPLATE: the list of
# the site's files (every file below DIR but the worker) and the site's
# version, a hash of their names and contents, so that any change to the
# site is a new version for the browsers that keep it.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(listing "")
set(BRIXEL_SITE_FILES "'./'")
foreach(f IN LISTS files)
  file(SHA256 ${SITE}/${f} hash)
  string(APPEND listing "${f} ${hash}\n")
  string(APPEND BRIXEL_SITE_FILES ", '${f}'")
endforeach()
string(SHA256 hash "${listing}")
string(SUBSTRING ${hash} 0 16 BRIXEL_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)

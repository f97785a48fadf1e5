# The browser build: pilgrim.js, pilgrim.wasm and pilgrim.data (the resource
# root) beside our own page, its manifest, icons and service worker.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
target_link_options(pilgrim PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  # The game's window loop ends by returning from its frame; the page is
  # told so through Module.onExit.
  -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1
  # SDL's audio stays silent without the two JS functions it names (a file,
  # as a "$" does not survive the generator's quoting).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library_funcs.json"
  -lidbfs.js -lnodefs.js
  # The browser tests read the game's state through it.
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  "SHELL:--pre-js ${WEB_DIR}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/res@/res"
  # Not the game's: the tests' scripts and the folder's notes.
  "SHELL:--exclude-file *walkthrough*" "SHELL:--exclude-file *README.md")
set_property(TARGET pilgrim APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/pre.js)

# emcc writes the .data and .js beside the .wasm; the page and the rest are
# copied, the service worker stamped with the build's content, and the
# download's size printed, at every build (it takes a moment, and a changed
# page alone must reach build-web too).
add_custom_target(pilgrim_page ALL
  COMMAND python3 ${WEB_DIR}/stamp.py ${WEB_DIR} ${CMAKE_SOURCE_DIR}/res $<TARGET_FILE_DIR:pilgrim>
  DEPENDS pilgrim
  VERBATIM)

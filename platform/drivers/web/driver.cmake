# The browser back end, built with emscripten (emcmake cmake): WebAssembly and
# its glue, the page beside them. It asks nothing of the host's packages: the
# host's SDL2 and fontconfig would be found by pkg-config and are not ours.
set(WEB_DRIVER_DIR ${CMAKE_CURRENT_LIST_DIR})

# The code throws and catches: the browser's own exceptions are far smaller
# and faster than emscripten's JavaScript ones. -O3 rather than -Os: the
# browser compiles each function on its first call, and start-up calls
# hundreds; inlined, there are fewer to compile and they run faster (the first
# frame about 7 ms sooner, for 7 KB more to download compressed). -flto
# breaks the link with this emscripten. Bulk memory makes memset and memcpy
# (clearing and copying pixels) single instructions; every browser with the
# exceptions above has it.
add_compile_options(-fwasm-exceptions -mbulk-memory)
add_link_options(-fwasm-exceptions -mbulk-memory)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-O3)
endif()

# The text engine (glyphs rasterised once by the browser) and the system's calls.
set(DRIVER_SYSTEM_SOURCES ${WEB_DRIVER_DIR}/text.cpp ${WEB_DRIVER_DIR}/system.cpp)
set(DRIVER_SYSTEM_LIBRARIES "")

# The program: mirandelle.js and mirandelle.wasm, and the page that starts
# them, in site/ of the build: the static files to serve, and nothing else.
set(WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site)
function(driver_program)
  # Only the 1x art goes into the program: the larger strips would double
  # what every start downloads, for screens that may never ask for them. The
  # page fetches the drawings for its scale (site/art/) into slots kept for
  # them; icons are not shown in a page. The hand's drawings for each scale
  # are small: they come with the program.
  set(web_resources ${RESOURCE_FILES})
  list(FILTER web_resources EXCLUDE REGEX "@[0-9]+x\\.bmp$")
  set(web_later ${RESOURCE_FILES})
  list(FILTER web_later INCLUDE REGEX "/(cards|logo)@[0-9]+x\\.bmp$")
  string(REPLACE ";" "|" web_list "${web_resources}")
  string(REPLACE ";" "|" web_later_list "${web_later}")
  set(web_embed ${CMAKE_BINARY_DIR}/embedded_resources_web.cpp)
  add_custom_command(
    OUTPUT ${web_embed}
    COMMAND ${CMAKE_COMMAND} -DOUT=${web_embed} "-DFILES=${web_list}" "-DLATER=${web_later_list}"
      -P ${CMAKE_SOURCE_DIR}/tools/embed.cmake
    DEPENDS ${web_resources} ${web_later} ${CMAKE_SOURCE_DIR}/tools/embed.cmake
    COMMENT "Embedding the 1x resources, with room for the larger art"
    VERBATIM)
  set_property(TARGET resources PROPERTY SOURCES ${web_embed})
  set(art_out "")
  foreach(f ${web_later})
    get_filename_component(n ${f} NAME)
    add_custom_command(OUTPUT ${WEB_SITE_DIR}/art/${n}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE_DIR}/art/${n}
      DEPENDS ${f} VERBATIM)
    list(APPEND art_out ${WEB_SITE_DIR}/art/${n})
  endforeach()

  add_library(driver_display STATIC ${WEB_DRIVER_DIR}/web_backend.cpp)
  target_link_libraries(driver_display PUBLIC platform)
  add_executable(mirandelle ${WEB_DRIVER_DIR}/main.cpp)
  target_link_libraries(mirandelle PRIVATE app driver_display)
  set_target_properties(mirandelle PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE_DIR})
  target_link_options(mirandelle PRIVATE
    --js-library ${WEB_DRIVER_DIR}/library.js
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_web_art_slots -sINCOMING_MODULE_JS_API=instantiateWasm,preRun,print,printErr
    -sTEXTDECODER=2 -sSUPPORT_LONGJMP=0 -sDYNAMIC_EXECUTION=0 $<$<CONFIG:Release>:-O3>)
  set_property(TARGET mirandelle APPEND PROPERTY LINK_DEPENDS ${WEB_DRIVER_DIR}/library.js)

  # The page (which names the version), its script and style, the font and its
  # licence beside the program.
  configure_file(${WEB_DRIVER_DIR}/page/index.html.in ${WEB_SITE_DIR}/index.html @ONLY)
  set(page_files page.js page.css manifest.webmanifest)
  set(page_out ${WEB_SITE_DIR}/index.html)
  foreach(f ${page_files})
    add_custom_command(OUTPUT ${WEB_SITE_DIR}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DRIVER_DIR}/page/${f} ${WEB_SITE_DIR}/${f}
      DEPENDS ${WEB_DRIVER_DIR}/page/${f} VERBATIM)
    list(APPEND page_out ${WEB_SITE_DIR}/${f})
  endforeach()
  file(GLOB font_files CONFIGURE_DEPENDS ${WEB_DRIVER_DIR}/fonts/*)
  foreach(f ${font_files})
    get_filename_component(n ${f} NAME)
    add_custom_command(OUTPUT ${WEB_SITE_DIR}/fonts/${n}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE_DIR}/fonts/${n}
      DEPENDS ${f} VERBATIM)
    list(APPEND page_out ${WEB_SITE_DIR}/fonts/${n})
  endforeach()
  # The program's icon is the page's; a phone's home screen takes the larger
  # ones the manifest names.
  add_custom_command(OUTPUT ${WEB_SITE_DIR}/favicon.ico
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/mirandelle.ico ${WEB_SITE_DIR}/favicon.ico
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/mirandelle.ico VERBATIM)
  list(APPEND page_out ${WEB_SITE_DIR}/favicon.ico)
  file(GLOB icon_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/web/*.png)
  foreach(f ${icon_files})
    get_filename_component(n ${f} NAME)
    add_custom_command(OUTPUT ${WEB_SITE_DIR}/icons/${n}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE_DIR}/icons/${n}
      DEPENDS ${f} VERBATIM)
    list(APPEND page_out ${WEB_SITE_DIR}/icons/${n})
  endforeach()
  add_custom_target(web_page ALL DEPENDS ${page_out} ${art_out})
  add_dependencies(mirandelle web_page)
  # The service worker lists every file of the site with its digest: written
  # once the program is linked, and again whenever a file of the page changes
  # (which links the program again, to come here).
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_custom_command(TARGET mirandelle POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_worker.py ${WEB_SITE_DIR}
      ${WEB_DRIVER_DIR}/page/sw.js.in
    VERBATIM)
  set_property(TARGET mirandelle APPEND PROPERTY LINK_DEPENDS
    ${WEB_DRIVER_DIR}/page/index.html.in ${WEB_DRIVER_DIR}/page/sw.js.in ${CMAKE_SOURCE_DIR}/tools/make_worker.py
    ${CMAKE_SOURCE_DIR}/resources/mirandelle.ico ${icon_files} ${font_files}
    ${WEB_DRIVER_DIR}/page/page.js ${WEB_DRIVER_DIR}/page/page.css ${WEB_DRIVER_DIR}/page/manifest.webmanifest)
  set(WEB_LATER_FILES ${web_later} PARENT_SCOPE)
endfunction()

# GoogleTest built with em++. Each test program is one CTest test, run whole:
# one in the browser costs a browser's start, which a test each would repeat
# hundreds of times.
macro(driver_test_tools)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(TEST_DISCOVERY "")
endmacro()

# The unit tests, and the page in a real browser driven over its DevTools
# protocol. The desktop's end-to-end tests drive a program in an X server:
# they have none here.
function(driver_tests)
  file(GLOB x11_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
  foreach(t ${x11_tests})
    get_filename_component(name ${t} NAME_WE)
    set_tests_properties(e2e_${name} PROPERTIES DISABLED TRUE)
  endforeach()

  # The rules and the allocation counts draw no text: they run under node
  # (whose fetch, on by default in Node 20, breaks this emscripten's loader).
  # The program's own tests need the text engine, whose glyphs come from a
  # canvas and the page's face, which node lacks: they run in headless
  # chromium, on a test page served on loopback (tests/web/run_unit.py), so
  # that the real engine meets the tests of metrics and drawing.

  # What they test is the page's own code, built once for it; their own code
  # and GoogleTest's gain nothing from the page's optimisation, which makes
  # their build take longer.
  foreach(t mirandelle_tests mirandelle_rules_tests mirandelle_alloc_tests gtest gtest_main)
    target_compile_options(${t} PRIVATE -O1)
  endforeach()
  foreach(t mirandelle_tests mirandelle_rules_tests mirandelle_alloc_tests)
    target_link_options(${t} PRIVATE -O1)
  endforeach()
  set(node_options -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  foreach(t mirandelle_rules_tests mirandelle_alloc_tests)
    target_link_options(${t} PRIVATE ${node_options})
    add_test(NAME web_unit_${t} COMMAND node --no-experimental-fetch $<TARGET_FILE:${t}> --gtest_brief=1)
    set_tests_properties(web_unit_${t} PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
  # The allocation tests link the engine without calling it.
  target_link_options(mirandelle_alloc_tests PRIVATE --js-library ${WEB_DRIVER_DIR}/library.js)

  set(unit_dir ${CMAKE_BINARY_DIR}/unit)
  set_target_properties(mirandelle_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${unit_dir})
  target_link_options(mirandelle_tests PRIVATE
    --js-library ${WEB_DRIVER_DIR}/library.js
    -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main,_web_art_slots
    -sINCOMING_MODULE_JS_API=arguments,preRun,print,printErr,onExit,onAbort)
  set_property(TARGET mirandelle_tests APPEND PROPERTY LINK_DEPENDS ${WEB_DRIVER_DIR}/library.js)
  # The test page, the face and the larger art beside the program: the page
  # fills the art's slots as the game's does.
  set(unit_out "")
  file(GLOB font_files CONFIGURE_DEPENDS ${WEB_DRIVER_DIR}/fonts/*.woff2)
  foreach(f ${font_files} ${WEB_LATER_FILES} ${CMAKE_SOURCE_DIR}/tests/web/unit/index.html
            ${CMAKE_SOURCE_DIR}/tests/web/unit/unit.js)
    get_filename_component(n ${f} NAME)
    set(to ${unit_dir}/${n})
    if(f MATCHES "\\.woff2$")
      set(to ${unit_dir}/fonts/${n})
    elseif(f MATCHES "\\.bmp$")
      set(to ${unit_dir}/art/${n})
    endif()
    add_custom_command(OUTPUT ${to} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${to} DEPENDS ${f} VERBATIM)
    list(APPEND unit_out ${to})
  endforeach()
  add_custom_target(web_unit_page DEPENDS ${unit_out})
  add_dependencies(mirandelle_tests web_unit_page)
  # Left out, as meaningless in a page: the icon's drawings for larger scales
  # (the page's icon is a file of its own).
  set(not_in_page ScaledPictures.EveryDrawingForAScaleFitsItsPicture)
  add_test(NAME web_unit_mirandelle_tests
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/run_unit.py $<TARGET_FILE:mirandelle_tests>
      --gtest_brief=1 --gtest_filter=-${not_in_page})
  set_tests_properties(web_unit_mirandelle_tests PROPERTIES LABELS unit TIMEOUT 300)

  file(GLOB WEB_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/test_*.py)
  foreach(t ${WEB_TESTS})
    get_filename_component(name ${t} NAME_WE)
    add_test(NAME web_${name} COMMAND ${Python3_EXECUTABLE} ${t})
    set_tests_properties(web_${name} PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE
      ENVIRONMENT "MIRANDELLE_WEB=${WEB_SITE_DIR}")
  endforeach()
endfunction()

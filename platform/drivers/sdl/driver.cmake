# The Linux back end: SDL2 for the windows and input (and a little of X11
# itself: the windows' class and decorations, the pointer, the connection to
# wait on), FreeType and fontconfig for text; ATK and its AT-SPI bridge for
# screen readers, loaded only when the session (asked over D-Bus) wants one.
set(SDL_DRIVER_DIR ${CMAKE_CURRENT_LIST_DIR})
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
# Headers only: the bridge's library is loaded when a reader is wanted.
pkg_check_modules(ATK REQUIRED atk atk-bridge-2.0 glib-2.0 gobject-2.0)

# The text engine and the system's calls, linked into the platform library.
set(DRIVER_SYSTEM_SOURCES ${SDL_DRIVER_DIR}/text.cpp ${SDL_DRIVER_DIR}/system.cpp ${SDL_DRIVER_DIR}/helpers.cpp)
set(DRIVER_SYSTEM_LIBRARIES PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
# The engine's set-up timed beside the start-up's other stages (fontconfig
# comes with the platform library).
set(DRIVER_BENCH_SOURCES ${CMAKE_SOURCE_DIR}/tests/sdl/bench/bench_fontconfig.cpp)

# The display and the program's entry point.
function(driver_program)
  add_library(driver_display STATIC ${SDL_DRIVER_DIR}/sdl_backend.cpp ${SDL_DRIVER_DIR}/x11.cpp
    ${SDL_DRIVER_DIR}/access_atk.cpp)
  target_link_libraries(driver_display PUBLIC platform PRIVATE PkgConfig::SDL2 PkgConfig::X11 PkgConfig::DBUS
    ${CMAKE_DL_LIBS})
  target_include_directories(driver_display SYSTEM PRIVATE ${ATK_INCLUDE_DIRS})
  add_executable(mirandelle ${SDL_DRIVER_DIR}/main.cpp)
  target_link_libraries(mirandelle PRIVATE app driver_display)
  # The C++ runtime goes into the program: loading and relocating the shared
  # one at every start costs more time, and 1.4 MB more memory, than the
  # little of it the game uses; unused sections are dropped.
  if(NOT MIRANDELLE_SANITIZE)
    target_link_options(mirandelle PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,--as-needed)
  endif()
  include(packaging/packaging.cmake)
endfunction()

# The text engine's and helpers' own unit tests, the BMP decoder against SDL's
# loader, the demo windows, the random soak of the real program, and the
# program played through its screen reader's tree.
function(driver_tests)
  file(GLOB SDL_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sdl/*.cpp)
  target_sources(mirandelle_tests PRIVATE ${SDL_UNIT_TESTS})

  # The BMP decoder checked against SDL's loader, which it replaced.
  add_executable(mirandelle_sdl_tests ${CMAKE_SOURCE_DIR}/tests/sdl/bmp/test_bmp_sdl.cpp)
  target_include_directories(mirandelle_sdl_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(mirandelle_sdl_tests PRIVATE platform PkgConfig::SDL2 GTest::gtest GTest::gtest_main)
  mirandelle_test_program(mirandelle_sdl_tests)

  # Small programs that show controls in a real window, for looking at them.
  file(GLOB DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/demo/*.cpp)
  foreach(demo ${DEMO_SOURCES})
    get_filename_component(demo_name ${demo} NAME_WE)
    add_executable(${demo_name} ${demo})
    target_link_libraries(${demo_name} PRIVATE app driver_display)
  endforeach()

  # The random soak of the real program: its seconds of play, then the game
  # under way is finished (by hand: tests/e2e/soak.py --seconds T --seed S).
  add_test(NAME e2e_soak COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/soak.py
    --seconds ${MIRANDELLE_SOAK_SECONDS})
  set_tests_properties(e2e_soak PROPERTIES LABELS e2e TIMEOUT 600 RUN_SERIAL TRUE
    ENVIRONMENT "MIRANDELLE_BIN=$<TARGET_FILE:mirandelle>;MIRANDELLE_BUILD=${CMAKE_BINARY_DIR}")

  # Games won through the accessible tree alone, on an accessibility bus of their own.
  add_test(NAME e2e_atspi_play COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/atspi_play.py)
  set_tests_properties(e2e_atspi_play PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "MIRANDELLE_BIN=$<TARGET_FILE:mirandelle>")
  # The screen reader Orca, in French, heard while the game is played from the keyboard.
  add_test(NAME e2e_orca_speech COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/orca_speech.py)
  set_tests_properties(e2e_orca_speech PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "MIRANDELLE_BIN=$<TARGET_FILE:mirandelle>;MIRANDELLE_BUILD=${CMAKE_BINARY_DIR}")
endfunction()

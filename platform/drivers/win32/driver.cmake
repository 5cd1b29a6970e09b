# The Windows back end, cross-built with cmake/mingw-w64-x86_64.cmake (x64) or
# cmake/mingw-w64-i686.cmake (x86): one program file that needs only Windows'
# own DLLs, and tests that Wine runs (the x64 build's).
set(WIN32_DRIVER_DIR ${CMAKE_CURRENT_LIST_DIR})
# <windows.h> lean, wide and without min/max macros, and as of Windows 7: the
# headers refuse any later call, which dpi.cpp looks up while running instead.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# What only a 32-bit build would get wrong (a pointer made of an integer, a
# callback of another calling convention, a size printed at the wrong width)
# stops either build: the x86 program is never run here.
add_compile_options(-Werror=int-to-pointer-cast -Werror=cast-function-type -Werror=format)
# The C and C++ run-times are linked in; Release programs are stripped.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# The text engine (GDI) and the system's calls, linked into the platform library.
set(DRIVER_SYSTEM_SOURCES ${WIN32_DRIVER_DIR}/text.cpp ${WIN32_DRIVER_DIR}/system.cpp)
set(DRIVER_SYSTEM_LIBRARIES gdi32)

# The program: wWinMain, a GUI program, with its icon, cursor, version record and manifest.
function(driver_program)
  add_library(driver_display STATIC ${WIN32_DRIVER_DIR}/win32_backend.cpp ${WIN32_DRIVER_DIR}/dpi.cpp
    ${WIN32_DRIVER_DIR}/access_msaa.cpp)
  # Screen readers (MSAA): uuid before oleacc, which both define IID_IAccessible;
  # oleaut32 for the strings handed to readers.
  target_link_libraries(driver_display PUBLIC platform PRIVATE user32 gdi32 shell32 ole32 uuid oleacc oleaut32)
  add_executable(mirandelle WIN32 ${WIN32_DRIVER_DIR}/main.cpp resources/mirandelle.rc)
  # windres reads these files, which CMake does not see in the script.
  set_source_files_properties(resources/mirandelle.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/mirandelle.ico;${CMAKE_SOURCE_DIR}/resources/hand.cur;${MIRANDELLE_GENERATED}/mirandelle.manifest;${MIRANDELLE_GENERATED}/mirandelle_version.h")
  target_link_options(mirandelle PRIVATE -municode)
  target_link_libraries(mirandelle PRIVATE app driver_display)
endfunction()

# GoogleTest from Debian's sources, built with the cross compiler; the test
# programs run under Wine in a prefix of the build's own (tools/wine-run.sh).
macro(driver_test_tools)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Unoptimised, as the test programs' own code: half the time to build.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "-O0")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
endmacro()

function(driver_tests)
  # The program file: a GUI program, Windows' own DLLs only and nothing newer
  # than Windows 7 among them, its resources.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(arch x86)
  else()
    set(arch x64)
  endif()
  add_test(NAME program_file COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win32/check_program.py
    --arch ${arch} $<TARGET_FILE:mirandelle>)
  set_tests_properties(program_file PROPERTIES LABELS unit)
  # The Win32 back end on a display of its own: Windows' DPI messages, the
  # mouse, cursor and icon at a scale. It restarts the prefix's Wine server,
  # so it runs alone.
  add_executable(mirandelle_win32_tests ${CMAKE_SOURCE_DIR}/tests/win32/desktop/test_backend.cpp
    ${CMAKE_SOURCE_DIR}/resources/mirandelle.rc)
  target_link_libraries(mirandelle_win32_tests PRIVATE app driver_display GTest::gtest GTest::gtest_main uuid oleacc
    oleaut32)
  target_compile_options(mirandelle_win32_tests PRIVATE -O0)
  add_test(NAME win32_backend COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win32/on_display.py
    $<TARGET_FILE:mirandelle_win32_tests>)
  set_tests_properties(win32_backend PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)

  # A blind player's games from another process, through the screen readers'
  # interface alone (MSAA); the player starts the game itself. It restarts the
  # prefix's Wine server, so it runs alone.
  add_executable(play_by_ear ${CMAKE_SOURCE_DIR}/tests/win32/reader/play_by_ear.cpp)
  target_link_options(play_by_ear PRIVATE -municode)
  target_link_libraries(play_by_ear PRIVATE ole32 uuid oleacc oleaut32)
  add_test(NAME win32_screen_reader COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win32/on_display.py
    $<TARGET_FILE:play_by_ear> Z:$<TARGET_FILE:mirandelle>)
  set_tests_properties(win32_screen_reader PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)

  # The random soak of the real program, as on Linux, under Wine.
  add_test(NAME e2e_soak COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/soak.py
    --seconds ${MIRANDELLE_SOAK_SECONDS})
  set_tests_properties(e2e_soak PROPERTIES LABELS e2e TIMEOUT 600 RUN_SERIAL TRUE
    ENVIRONMENT "MIRANDELLE_BIN=$<TARGET_FILE:mirandelle>;MIRANDELLE_BUILD=${CMAKE_BINARY_DIR}")
endfunction()

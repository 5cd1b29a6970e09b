# A back end that shows nothing, to copy when adding one
# (platform/drivers/README.md): the display, a text engine with fixed
# metrics, the system calls and the entry point, in plain C++ with no
# package of the system's. CI builds its program, so that the guide's
# checklist stays what the build asks for.
set(SKELETON_DRIVER_DIR ${CMAKE_CURRENT_LIST_DIR})

# The text engine and the system's calls, linked into the platform library.
set(DRIVER_SYSTEM_SOURCES ${SKELETON_DRIVER_DIR}/text.cpp ${SKELETON_DRIVER_DIR}/system.cpp)
set(DRIVER_SYSTEM_LIBRARIES "")

# The display and the program's entry point.
function(driver_program)
  add_library(driver_display STATIC ${SKELETON_DRIVER_DIR}/skeleton_backend.cpp)
  target_link_libraries(driver_display PUBLIC platform)
  add_executable(mirandelle ${SKELETON_DRIVER_DIR}/main.cpp)
  target_link_libraries(mirandelle PRIVATE app driver_display)
endfunction()

# No tests of its own. The desktop's end-to-end tests drive a program in an
# X server, which this one never shows: they are off.
function(driver_tests)
  file(GLOB x11_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
  foreach(t ${x11_tests})
    get_filename_component(name ${t} NAME_WE)
    set_tests_properties(e2e_${name} PROPERTIES DISABLED TRUE)
  endforeach()
endfunction()

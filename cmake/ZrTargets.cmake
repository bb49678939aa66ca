# Common settings for every target of ours: warnings are errors, sanitizers on request.

if(ZR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The flags every target of ours shares, in one interface target. Headers are included by
# their layer ("device/BulkTransfer.h"), so the source root is the one include folder.
add_library(zr_flags INTERFACE)
target_compile_options(zr_flags INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(zr_flags INTERFACE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
target_include_directories(zr_flags INTERFACE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

function(zr_target_defaults target)
    target_link_libraries(${target} PRIVATE zr_flags)
endfunction()

# zr_add_qtest(NAME SOURCES file... LIBS lib... [GUI])
# A QTest executable registered with ctest. Every test gets its own settings/log folder
# (ZRCONFIG_HOME) and the offscreen platform, so no test touches the user's files or needs a display.
# The offscreen screen is a 1280×900 desktop's (its default, 800×600, is smaller than the window's
# designed size). PLATFORM names another platform, LAUNCHER a command the test runs under.
function(zr_add_qtest name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT;PLATFORM" "SOURCES;LIBS;LAUNCHER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    zr_target_defaults(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM "offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen-screen.json")
    endif()
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM};ZRCONFIG_HOME=${home};ZRCONFIG_NO_KEYRING=1")
endfunction()

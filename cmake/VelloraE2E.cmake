# vellora_add_e2e_test(<name> SCRIPT <file> [TIMEOUT <seconds>])
#
# An end-to-end test: a bash script that sources tests/e2e/lib.sh, which gives it its own X
# server, window manager, session bus and throw-away home. The script finds the programs
# under test in VELLORA_APP and VELLORA_CLI; screenshots and program logs go to
# <name>.artifacts/ in the build folder. The harness stops the test itself shortly before
# CTest's time limit, so that it can still take its screenshot and clean up.
function(vellora_add_e2e_test name)
    cmake_parse_arguments(ARG "" "SCRIPT;TIMEOUT" "" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    math(EXPR harness_timeout "${ARG_TIMEOUT} - 20")
    if(TARGET vellora)
        set(app $<TARGET_FILE:vellora>)
    else()
        set(app $<TARGET_FILE_DIR:vellora-cli>/vellora)
    endif()
    add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT})
    # Under the sanitizers, X's keyboard library reads strings it owns past their end with
    # strndup, which the strict string checks take for an overflow: they stay off here.
    set_tests_properties(${name} PROPERTIES
        LABELS e2e
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1;VELLORA_APP=${app};VELLORA_CLI=$<TARGET_FILE:vellora-cli>;E2E_ARTIFACTS=${CMAKE_CURRENT_BINARY_DIR}/${name}.artifacts;E2E_TIMEOUT=${harness_timeout}")
endfunction()

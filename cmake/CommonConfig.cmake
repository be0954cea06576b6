# One configuration target that every library, tool, test and benchmark links.
add_library(vellora_common INTERFACE)
target_compile_features(vellora_common INTERFACE cxx_std_20)
target_compile_definitions(vellora_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_FOREACH
    QT_NO_KEYWORDS
    QT_USE_QSTRINGBUILDER)
target_compile_options(vellora_common INTERFACE -Wall -Wextra -Wpedantic)
if(VELLORA_WERROR)
    target_compile_options(vellora_common INTERFACE -Werror)
endif()
if(VELLORA_SANITIZE)
    target_compile_options(vellora_common INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(vellora_common INTERFACE -fsanitize=address,undefined)
endif()
if(VELLORA_FUZZ)
    # Everything in a fuzzing build carries coverage instrumentation so that libFuzzer can
    # steer into our own parsers; only the fuzz executables link the libFuzzer main.
    target_compile_options(vellora_common INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(vellora_common INTERFACE -fsanitize=address,undefined)
endif()

# Sanitizer builds as a usage requirement: the interface target qz_sanitizers carries the compile
# and link flags, and the project's libraries link it PUBLIC, so every target that links them
# (here, or in a parent project that adds this tree as a subdirectory) compiles and links with
# the same sanitizer. The JUCE library and the plug-in targets link it too, so instrumented and
# uninstrumented code never mix within this tree.
if(QZ_SANITIZE AND QZ_TSAN)
    message(FATAL_ERROR "QZ_SANITIZE and QZ_TSAN cannot be combined")
endif()
add_library(qz_sanitizers INTERFACE)
if(QZ_SANITIZE)
    target_compile_options(qz_sanitizers INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(qz_sanitizers INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(qz_sanitizers INTERFACE QZ_SANITIZED=1)
endif()
if(QZ_TSAN)
    target_compile_options(qz_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(qz_sanitizers INTERFACE -fsanitize=thread)
    target_compile_definitions(qz_sanitizers INTERFACE QZ_SANITIZED=1 QZ_TSAN=1)
endif()

# Warnings for the project's own targets only; JUCE's module code is built without them.
add_library(qz_warnings INTERFACE)
target_compile_options(qz_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-unused-parameter -Wno-missing-field-initializers)

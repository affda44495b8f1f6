# Use ccache when it is installed; the JUCE modules are the bulk of a clean build.
find_program(QZ_CCACHE ccache)
if(QZ_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${QZ_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${QZ_CCACHE}")
endif()

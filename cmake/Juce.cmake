# JUCE from Debian's juce-modules-source, compiled once into qzdorna_juce, a static
# library that every executable (application, tests, fixture plug-ins) links.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QZ_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

set(QZ_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_dsp)

add_library(qzdorna_juce STATIC)
# Hidden visibility: a fixture plug-in that links this library must not export or
# interpose JUCE symbols when it is loaded into a process that has its own copy.
set_target_properties(qzdorna_juce PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
foreach(module IN LISTS QZ_JUCE_MODULES)
    target_link_libraries(qzdorna_juce PRIVATE juce::${module})
    # Consumers need the modules' headers and availability flags, not their sources.
    target_include_directories(qzdorna_juce SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(qzdorna_juce PUBLIC
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

target_compile_definitions(qzdorna_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_AU=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# JACK as an audio device type (loaded at run time by the framework; headers from
# libjack-jackd2-dev). Only the framework's own sources read these flags.
target_compile_definitions(qzdorna_juce PRIVATE JUCE_JACK=1 JUCE_JACK_CLIENT_NAME="QZ-Dorna")

target_link_libraries(qzdorna_juce
    PUBLIC
        qz_sanitizers
        juce::juce_recommended_config_flags
        PkgConfig::QZ_CODECS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        pthread dl rt)
if(TARGET juce::pkgconfig_juce_audio_devices_LINUX_DEPS)
    target_link_libraries(qzdorna_juce PUBLIC juce::pkgconfig_juce_audio_devices_LINUX_DEPS)
endif()
if(TARGET juce::pkgconfig_juce_graphics_LINUX_DEPS)
    target_link_libraries(qzdorna_juce PUBLIC juce::pkgconfig_juce_graphics_LINUX_DEPS)
endif()

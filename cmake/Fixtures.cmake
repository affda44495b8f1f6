# Test-only VST3 instruments, built as real bundles from tests/fixtures/synth.
# Each variant differs only by QZ_FIXTURE_VARIANT (see FixtureSynth.h).
function(qz_add_fixture_synth target product code variant)
    juce_add_plugin(${target}
        PRODUCT_NAME "${product}"
        COMPANY_NAME "QZ Fixtures"
        PLUGIN_MANUFACTURER_CODE Qzfx
        PLUGIN_CODE ${code}
        FORMATS VST3
        IS_SYNTH TRUE
        NEEDS_MIDI_INPUT TRUE
        VST3_CATEGORIES Instrument Synth
        COPY_PLUGIN_AFTER_BUILD FALSE)
    # The program's XML check too, so that a fuzzed state finds the program's faults, not the fixture's.
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fixtures/synth/FixtureSynth.cpp"
                                     "${PROJECT_SOURCE_DIR}/source/platform/SafeXml.cpp")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/source")
    target_compile_definitions(${target} PUBLIC QZ_FIXTURE_VARIANT=${variant})
    target_link_libraries(${target} PRIVATE qzdorna_juce)
    target_link_libraries(${target} PUBLIC qz_sanitizers) # the bundle's own wrapper sources too
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

qz_add_fixture_synth(QZFixtureSynth "QZ Fixture Synth" Qfs1 0)
qz_add_fixture_synth(QZFixtureMono "QZ Fixture Mono" Qfs2 1)
qz_add_fixture_synth(QZFixtureCrash "QZ Fixture Crash" Qfs3 2)
qz_add_fixture_synth(QZFixtureHang "QZ Fixture Hang" Qfs4 3)
qz_add_fixture_synth(QZFixtureHuge "QZ Fixture Huge" Qfs5 4)

# Where the tests find the bundles (a .vst3 bundle is a folder on Linux).
add_library(qz_fixture_paths INTERFACE)
foreach(fx IN ITEMS Synth Mono Crash Hang Huge)
    string(TOUPPER ${fx} upper)
    target_compile_definitions(qz_fixture_paths INTERFACE
        QZ_FIXTURE_${upper}_SO="$<TARGET_FILE:QZFixture${fx}_VST3>")
endforeach()
# Committed fixture files (small audio files made for the tests).
target_compile_definitions(qz_fixture_paths INTERFACE
    QZ_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")

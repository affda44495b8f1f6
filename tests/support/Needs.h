#pragma once
// What a test needs from the machine (an X display, a JACK server). On a developer's machine a missing
// server is the machine's business and the test skips; in CI (CI=true) a skip would let the suite pass
// without running the test, so there it fails with the same reason.
//
//     QZ_NEEDS(server.running()) << "no JACK server for this test: " << server.failure();
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace qztest
{
inline bool inCI()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

inline ::testing::TestPartResult::Type whenMissing()
{
    return inCI() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}
} // namespace qztest

// Returns from the test (or its SetUp) when the condition is false, as GTEST_SKIP() and GTEST_FAIL() do;
// what is streamed into it is the reason.
#define QZ_NEEDS(condition)                                                                                    \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                              \
    if (condition)                                                                                             \
        ;                                                                                                      \
    else                                                                                                       \
        return ::testing::internal::AssertHelper(::qztest::whenMissing(), __FILE__, __LINE__,                  \
                                                 ::qztest::inCI() ? "CI runs every test, and this one lacks "  \
                                                                    "what it needs"                            \
                                                                  : "Skipped")                                 \
            = ::testing::Message()

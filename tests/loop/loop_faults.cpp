// Cases that end in each way a case can end, for the test loop's own test
// (loop_selftest.sh). They run only in a test tree of their own, never in the
// suite: each but the first must be reported failed, for its own reason.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

namespace {

// An address in the first page, which is never mapped; held in a volatile so
// that the compiler neither sees it nor drops the write.
int* volatile UnmappedAddress = reinterpret_cast<int*>(0x10);

void WriteToUnmappedPage() { *UnmappedAddress = 1; }

DWORD WINAPI FaultingThread(void*) {
    WriteToUnmappedPage();
    return 0;
}

TEST(LoopFaults, Passes) { EXPECT_EQ(GetCurrentProcessId(), GetCurrentProcessId()); }

TEST(LoopFaults, FailsAnAssertion) { EXPECT_EQ(1 + 1, 3); }

TEST(LoopFaults, FaultsInTheMainThread) { WriteToUnmappedPage(); }

TEST(LoopFaults, FaultsInASecondThread) {
    HANDLE thread = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
}

TEST(LoopFaults, ExitsZeroWithoutItsReport) { std::exit(0); }

TEST(LoopFaults, Hangs) { Sleep(INFINITE); }

// The report is written when the cases are done; this fault comes after it.
TEST(LoopFaults, PassesThenFaultsAtExit) { ASSERT_EQ(std::atexit(WriteToUnmappedPage), 0); }

}  // namespace

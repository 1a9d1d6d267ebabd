// Cases that end in each way a case can end, for the test loop's own test
// (loop_selftest.sh). They run only in a test tree of their own, never in the
// suite: each but the first must be reported failed, for its own reason.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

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

// The report is written when the cases are done; these endings come after it.
TEST(LoopFaults, PassesThenFaultsAtExit) { ASSERT_EQ(std::atexit(WriteToUnmappedPage), 0); }

// An exception's code is the exit code, and its low byte the status: 139
// here, what Wine dying of SIGSEGV gives too.
void RaiseExceptionOfStatus139() { RaiseException(0xE000008B, 0, 0, nullptr); }

TEST(LoopFaults, PassesThenRaisesStatus139AtExit) { ASSERT_EQ(std::atexit(RaiseExceptionOfStatus139), 0); }

// A fault with the stack pointer in the unmapped first page leaves Wine no
// stack to hand the program the exception on: Wine itself dies of SIGSEGV,
// as it now and then does on its own.
void FaultWithTheStackPointerUnmapped() {
    asm volatile("movl $0x10, %%esp\n\tmovl %%eax, 0" ::: "memory");
}

// Whether this is the case's first run: the self-test names a folder
// (QUINDLE_LOOP_RUNS) where the first run leaves a file.
bool FirstRun() {
    char folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("QUINDLE_LOOP_RUNS", folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) {
        ADD_FAILURE() << "QUINDLE_LOOP_RUNS names no folder";
        return false;
    }
    const std::string mark = std::string(folder) + "\\" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ran";
    HANDLE file = CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << mark;
    return false;
}

TEST(LoopFaults, PassesThenWineDiesOnce) {
    if (FirstRun()) {
        ASSERT_EQ(std::atexit(FaultWithTheStackPointerUnmapped), 0);
    }
}

TEST(LoopFaults, PassesThenWineDiesEveryTime) { ASSERT_EQ(std::atexit(FaultWithTheStackPointerUnmapped), 0); }

TEST(LoopFaults, PassesThenWineDiesThenExitsZeroWithoutItsReport) {
    if (FirstRun()) {
        ASSERT_EQ(std::atexit(FaultWithTheStackPointerUnmapped), 0);
    } else {
        std::exit(0);
    }
}

}  // namespace

// Linked into every test program. A program that ends in the middle of a test (an exit path
// reached by mistake, DOS terminate with code 0 among them) would otherwise end with whatever
// code it was given and pass under CTest; it ends with a code of its own instead. Death tests
// and children a test forks end on purpose and are left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quillon {

namespace {

constexpr int endedInsideATest = 3;

pid_t testProcess = 0;  // the process running a test; 0 between tests

void CheckNotInsideATest() {
  if (testProcess != getpid() || testing::internal::InDeathTestChild()) return;
  std::fputs("the test program ended inside a test\n", stderr);
  std::_Exit(endedInsideATest);
}

class InsideATest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { testProcess = getpid(); }
  void OnTestEnd(const testing::TestInfo&) override { testProcess = 0; }
};

const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new InsideATest);
  std::atexit(CheckNotInsideATest);
  return true;
}();

}  // namespace

}  // namespace quillon

// A search cancelled in one test may still be ending on its worker thread: every test waits
// for such threads after it has ended, so that none runs into the next test or into the
// process's exit. One that does not end in time is a fault of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/worker_thread.h"

namespace {

class TWaitForDetachedWorkers : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (WaitForDetachedWorkers(60'000)) return;
    std::fprintf(stderr, "%s.%s: a cancelled search does not end\n", test.test_suite_name(),
                 test.name());
    std::abort();
  }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TWaitForDetachedWorkers);
  return true;
}();

}  // namespace

#include "system/disk_serial.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace folvane {
namespace {

using Outcome = DiskSerialAnswer::Outcome;

// Gives its answers in order, then fails; counts the queries.
class ScriptedSource final : public DiskSerialSource {
 public:
  explicit ScriptedSource(std::deque<DiskSerialAnswer> answers) : answers_(std::move(answers)) {}
  int queries = 0;

  DiskSerialAnswer Query() override {
    ++queries;
    if (answers_.empty()) return {Outcome::Failed, ""};
    DiskSerialAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

 private:
  std::deque<DiskSerialAnswer> answers_;
};

// Ten opens of data files in one run: the source is asked until it answers or fails,
// and then never again.
TEST(KeptDiskSerial, AsksUntilTheMachineAnswersOrFailsThenNeverAgain) {
  struct Case {
    const char* what;
    std::deque<DiskSerialAnswer> answers;
    int queries;
    std::vector<std::string> texts;  // of the first calls; the later ones give the last
  };
  const Case cases[] = {
      {"answers at once", {{Outcome::Serial, "WINEHDISK"}}, 1, {"WINEHDISK"}},
      {"fails at once", {{Outcome::Failed, ""}, {Outcome::Serial, "LATE"}}, 1, {""}},
      {"an empty serial is an answer", {{Outcome::Serial, ""}, {Outcome::Serial, "LATE"}}, 1, {""}},
      {"a thread that could not ask, then the answer",
       {{Outcome::NotNow, ""}, {Outcome::NotNow, ""}, {Outcome::Serial, "S1"}},
       3,
       {"", "", "S1"}},
      {"a thread that could not ask, then a failure",
       {{Outcome::NotNow, ""}, {Outcome::Failed, ""}, {Outcome::Serial, "LATE"}},
       2,
       {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSource source(c.answers);
    KeptDiskSerial serial(source);
    std::vector<std::string> texts;
    for (int call = 0; call < 10; ++call) texts.push_back(serial.Get());
    EXPECT_EQ(source.queries, c.queries);
    std::vector<std::string> expected = c.texts;
    expected.resize(texts.size(), c.texts.back());
    EXPECT_EQ(texts, expected);
  }
}

}  // namespace
}  // namespace folvane

// TERM and HUP reach the desktop program's loop, also while it plays, and
// stop the play as a key release does.

#include "platform/qt/ending_signals.h"

#include <signal.h>

#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

#include "tests/app/arrangement.h"
#include "tests/support/sounding_notes.h"

namespace sonavine {
namespace {

using testing::Arrangement;
using Bytes = std::vector<uint8_t>;

TEST(EndingSignals, TermAndHupStopAPlayWithEveryNoteOffAndTheDefaults) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    Arrangement a;
    a.model.controllerDefaults.fill(-1);
    a.model.controllerDefaults[7] = 32767;
    a.storeLoop(0, "Up", {.channel = 0, .values{60, 64, 67}, .unitTime = 10});
    a.event(2, 0, 0);
    a.model.totalTenths = 36000;
    a.compo().refreshComposition();
    EndingSignals endings;
    std::vector<int> received;
    QObject::connect(&endings, &EndingSignals::ending, [&](int s) {
      received.push_back(s);
      stopPlayFor(a.frame);
    });

    QTimer::singleShot(0, [signal] { raise(signal); });
    a.compo().EvCommand(kIdPlay, 0);

    EXPECT_EQ(received, std::vector<int>{signal});
    const std::vector<Bytes> sent = a.outputs.bytes();
    ASSERT_GE(sent.size(), 16u);
    EXPECT_LT(sent.size(), 200u);  // an hour would have played thousands of units
    EXPECT_EQ(testing::soundingNotes(sent), (std::map<std::pair<int, int>, int>{}));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sent[sent.size() - 16 + k], (Bytes{uint8_t(0xB0 + k), 7, 127}));

    // Outside a play the stop means nothing: no message, no question.
    stopPlayFor(a.frame);
    EXPECT_EQ(a.outputs.bytes().size(), sent.size());
    EXPECT_TRUE(a.shell.messages.empty());
    EXPECT_TRUE(a.frame.isVisible());
  }
}

}  // namespace
}  // namespace sonavine

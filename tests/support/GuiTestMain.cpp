// gtest main for the widget tests: one QApplication for the whole run, deferred
// deletes flushed at the end.
#include "Termination.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// A test that closes its main window ends the program's run; the next test starts anew.
class FreshProgramRun final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ResetProgramTermination(); }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramRun);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

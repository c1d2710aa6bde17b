// The input dialog that opens without a loop of its own: the caller goes on at once, and
// the answer (or the cancel of a termination request) arrives from the event loop.
#include "Dialogs.h"
#include "Termination.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Finds the first visible input dialog, or null if there is none. Visibility matters because an
// answered dialog may be hidden yet not deleted. The tests keep one question open at a time, so
// the first match is the right one.
QInputDialog* OpenInput() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* input = qobject_cast<QInputDialog*>(widget); input && input->isVisible()) {
            return input;
        }
    }
    return nullptr;
}

// Keeps "not answered yet" apart from "cancelled": text is empty in both cases, but given turns
// true only when the callback has run.
struct Answer {
    bool given = false;
    std::optional<QString> text;
};

// The callback writes through a reference, so the answer has to live until it has run. The tests
// wait for given before they leave.
void Ask(QWidget& owner, Answer& answer) {
    AskTextLater(&owner, QStringLiteral("lotsentry"), QStringLiteral("Enter auction number:"), 64,
                 [&answer](const std::optional<QString>& text) {
                     answer.given = true;
                     answer.text = text;
                 });
}

TEST(AskTextLater, ReturnsAtOnceAndHandsOverTheTypedText) {
    QWidget owner;
    owner.show();
    Answer answer;
    Ask(owner, answer);
    EXPECT_FALSE(answer.given) << "returned only once answered";
    QInputDialog* input = OpenInput();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->labelText(), QStringLiteral("Enter auction number:"));
    EXPECT_EQ(input->windowTitle(), QStringLiteral("lotsentry"));
    input->setTextValue(QStringLiteral("123456789"));
    input->accept();
    ASSERT_TRUE(WaitUntil([&] { return answer.given; }));
    EXPECT_EQ(answer.text, QStringLiteral("123456789"));
    // The dialog may vanish only after the answer is handed over; waiting keeps it out of the next
    // test's search.
    EXPECT_TRUE(WaitUntil([] { return OpenInput() == nullptr; }));
}

TEST(AskTextLater, CancelledByHandOrByATerminationRequest) {
    QWidget owner;
    owner.show();
    Answer byHand;
    Ask(owner, byHand);
    ASSERT_NE(OpenInput(), nullptr);
    OpenInput()->reject();
    ASSERT_TRUE(WaitUntil([&] { return byHand.given; }));
    EXPECT_FALSE(byHand.text);

    Answer ended;
    Ask(owner, ended);
    ASSERT_NE(OpenInput(), nullptr);
    // Text is already filled in, so an ended dialog must drop it and report a cancel.
    OpenInput()->setTextValue(QStringLiteral("123456789"));
    RequestProgramTermination();
    CancelOpenDialogs();
    ASSERT_TRUE(WaitUntil([&] { return ended.given; }));
    EXPECT_FALSE(ended.text);

    Answer late;
    Ask(owner, late);
    // The callback has run before Ask returns, so there is nothing to wait for.
    EXPECT_TRUE(late.given) << "no question once the program is ending";
    EXPECT_FALSE(late.text);
    // The termination state outlives the test. Left set, it would make the next AskTextLater
    // answer at once without a dialog.
    ResetProgramTermination();
}

TEST(AskTextLater, ALongPromptWrapsWithinTheScreen) {
    QWidget owner;
    owner.show();
    Answer answer;
    const QString prompt = QStringLiteral("Snipe group of auction 139482017: a group from 1 to "
                                          "9, then how many of its auctions you want to win. ")
                               .repeated(4);
    AskTextLater(&owner, QStringLiteral("lotsentry - snipe group"), prompt, 10,
                 [&answer](const std::optional<QString>& text) {
                     answer.given = true;
                     answer.text = text;
                 });
    QInputDialog* input = OpenInput();
    ASSERT_NE(input, nullptr);
    const auto* label = input->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->wordWrap());
    const int screenWidth = owner.screen()->availableGeometry().width();
    // Checks the test's own premise: on one line the prompt would be wider than the screen, so the
    // width checks below mean something.
    EXPECT_GT(label->fontMetrics().horizontalAdvance(prompt), screenWidth) << "a prompt too short";
    EXPECT_LE(input->frameGeometry().width(), screenWidth);
    EXPECT_LE(input->sizeHint().width(), screenWidth);
    // Ends the question before the local answer, which the callback refers to, goes out of scope.
    input->reject();
    ASSERT_TRUE(WaitUntil([&] { return answer.given; }));
}

} // namespace

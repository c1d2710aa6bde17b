#pragma once

#include "AuctionStats.h"
#include "ScriptedDialogs.h"
#include "TODButton.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A main window set up and shown offscreen, with scripted message boxes.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<AuctionStats>();
        window->move(10, 10);
        window->SetupWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A real click on one of the window's buttons, then the posted command runs.
    void Click(int buttonId) {
        TODButton* button = window->Button(buttonId);
        ASSERT_NE(button, nullptr);
        const QPoint centre(button->width() / 2, button->height() / 2);
        QTest::mouseMove(button, centre);
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        QCoreApplication::sendPostedEvents(window.get());
    }

    QImage Shot() { return window->grab().toImage(); }

    ScriptedDialogs dialogs;
    std::unique_ptr<AuctionStats> window;
};

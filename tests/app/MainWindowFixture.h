#pragma once

#include "AuctionStats.h"
#include "MemorySecrets.h"
#include "ProgramIds.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SiteConfig.h"
#include "TODButton.h"
#include "UnusedPort.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// A main window set up and shown offscreen, with scripted message boxes, in a throw-away
// working directory, with an in-memory password store, no sleep lock and a site address
// where nothing listens. Its timers are stopped once set up (setupTimers keeps what they were): a
// test ticks them by number.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        SetSecretBackend(&secrets);
        SiteConfig site;
        site.primary.port = site.secondary.port = site.host.port = m_nobody.Port();
        SetSiteConfig(site);
        window = std::make_unique<AuctionStats>();
        window->Session().UseSleepBus(QDBusConnection(QStringLiteral("lotsentry-test-no-bus")));
        window->move(10, 10);
        window->SetupWindow();
        for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
            if (window->Session().TimerRunning(timer)) {
                setupTimers[timer] = window->Session().TimerInterval(timer);
            }
            window->Session().KillTimer(timer);
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetSecretBackend(nullptr);
        SetSiteConfig(SiteConfig{});
        QDir::setCurrent(m_oldDir);
    }

    // A real click on one of the window's buttons, then the posted command runs.
    void Click(int buttonId) {
        TODButton* button = window->Button(buttonId);
        ASSERT_NE(button, nullptr);
        const QPoint centre(button->width() / 2, button->height() / 2);
        QTest::mouseMove(button, centre);
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
    }

    QImage Shot() { return window->grab().toImage(); }

    ScriptedDialogs dialogs;
    MemorySecrets secrets;
    std::unique_ptr<AuctionStats> window;
    std::map<int, int> setupTimers; // number -> interval, as the set-up started them

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    UnusedPort m_nobody;
};

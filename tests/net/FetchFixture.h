#pragma once

#include "LoopbackServer.h"
#include "SiteConfig.h"
#include "TGetHtml.h"
#include "WaitForFetch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// Points both servers at loopback ports and restores the configuration and the
// receive time-out afterwards.
class FetchTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetSiteConfig(m_saved);
        TGetHtml::SetReceiveTimeoutMs(m_savedTimeout);
        TGetHtml::SetOverallLimitMs(TGetHtml::DefaultOverallLimitMs);
    }

    static void PointAt(std::uint16_t primary, std::uint16_t secondary = 1) {
        SiteConfig config;
        config.primary.port = primary;
        config.secondary.port = secondary;
        SetSiteConfig(config);
    }

    // Runs the wait loop without a message pump, one millisecond a tick.
    static bool Finish(TGetHtml& fetch) {
        WaitOptions options;
        options.tickMs = 1;
        return WaitForFetch(fetch, options, {});
    }

    // For pump callbacks that must let the worker end before the loop looks again.
    static bool WaitUntilFinished(const TGetHtml& fetch) {
        for (int i = 0; i < 10000 && fetch.IsRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !fetch.IsRunning();
    }

private:
    SiteConfig m_saved = CurrentSiteConfig();
    int m_savedTimeout = TGetHtml::ReceiveTimeoutMs();
};

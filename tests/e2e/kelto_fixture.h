// A fresh program for each test, ended afterwards whatever the test left open; and the texts it shows.
#pragma once

#include <gtest/gtest.h>

#include "e2e_paths.h"
#include "kelto_app.h"
#include "resource.h"
#include "wait_until.h"
#include "window_texts.h"

class KeltoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartKelto(app, keltoPath, workFolder)) << "no main window from " << keltoPath;
    }
    void TearDown() override { EndKelto(app); }
    KeltoApp app;
};

// After a press of Start: true once the run is over, the label is back and
// the worker has let go of the output and, when it is named, of the image,
// which the worker closes last.
inline bool WaitForRunToEnd(const KeltoApp& app, const std::string& output, const std::string& image = "")
{
    return WaitUntil([&] {
        return ControlText(app, IDC_BTN_START) == START_LABEL && FileIsFree(output) &&
               (image.empty() || FileIsFree(image));
    });
}

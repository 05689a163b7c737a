// A fresh program for each test, ended afterwards whatever the test left open; and the texts it shows.
#pragma once

#include <gtest/gtest.h>

#include "e2e_paths.h"
#include "kelto_app.h"
#include "resource.h"
#include "wait_until.h"

const char TITLE[] = "Kelto v0.2";
const char START_LABEL[] = "Старт !";
const char STOP_LABEL[] = "Стоп";
const char MSG_READ_OPEN_FAILED[] = "Ошибка открытия файла для чтения!";
const char MSG_WRITE_OPEN_FAILED[] = "Ошибка открытия файла для записи!";
const char MSG_FILES_MISSING[] = "Необходимо указать входной и выходной файлы!";
const char MSG_READ_FAILED[] = "Ошибка чтения файла!";
const char MSG_WRITE_FAILED[] = "Ошибка записи в файл!";
const char MSG_NO_VIDEO_FOUND[] = "В образе не найдено видео!";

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

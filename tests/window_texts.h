// The texts that the window and its boxes must show, as a user reads them.
#pragma once

#include "kelto_version.h"

const char TITLE[] = PROGRAM_TITLE;  // made from the project version
const char START_LABEL[] = "Старт !";
const char STOP_LABEL[] = "Стоп";
const char MSG_READ_OPEN_FAILED[] = "Ошибка открытия файла для чтения!";
const char MSG_WRITE_OPEN_FAILED[] = "Ошибка открытия файла для записи!";
const char MSG_FILES_MISSING[] = "Необходимо указать входной и выходной файлы!";
const char MSG_READ_FAILED[] = "Ошибка чтения файла!";
const char MSG_WRITE_FAILED[] = "Ошибка записи в файл!";
const char MSG_NO_VIDEO_FOUND[] = "В образе не найдено видео!";

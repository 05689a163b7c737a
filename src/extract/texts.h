// The job's labels and the table of messages shown to the user, in the build's character set.
#pragma once

enum MessageNumber {
    MSG_READ_OPEN_FAILED = 0,   // the image cannot be opened
    MSG_WRITE_OPEN_FAILED = 1,  // the output cannot be created
    MSG_FILES_MISSING = 2,      // Start pressed while a path is empty
    MSG_READ_FAILED = 3,        // a read of the image failed
    MSG_WRITE_FAILED = 4,       // a write of the output failed or fell short
    MSG_NO_VIDEO_FOUND = 5,     // the image holds no video pack on a block boundary
    MSG_COUNT
};

constexpr int MESSAGE_SLOT_SIZE = 1024;

extern const char messageTexts[MSG_COUNT][MESSAGE_SLOT_SIZE];

#define LABEL_START "Старт !"
#define LABEL_STOP "Стоп"
#define COMPLETION_SOUND "tada.wav"

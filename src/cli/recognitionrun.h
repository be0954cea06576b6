#pragma once

#include <QtGlobal>

class TextRecognitionQueue;

// What a recognition pass of the command line did.
struct RecognitionTally
{
    qsizetype withText = 0;
    qsizetype withoutText = 0;
    qsizetype unreadable = 0;
};

// Waits until the queue has read what it holds, printing a progress line on standard error for
// each record read.
RecognitionTally waitForRecognition(TextRecognitionQueue &queue);

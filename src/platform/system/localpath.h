#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Paths as the file system has them: bytes, nearly always UTF-8. A name that is not valid UTF-8
// (written on a system with another charset) is held in a QString without loss: each byte that
// is not part of a UTF-8 character becomes the lone surrogate U+DC80 + byte, which encoding
// turns back into that byte. Valid UTF-8 decodes and encodes as QFile::decodeName does.
QString decodeLocalPath(QByteArrayView bytes);
QByteArray encodeLocalPath(QStringView path);

// Whether `path` holds such bytes, and so cannot be handed to Qt's file classes.
bool hasUndecodedBytes(QStringView path);

// The text to show for `path`: undecoded bytes appear as U+FFFD, the replacement character.
QString displayedPath(QStringView path);

// What the import roads ask of a path before they read it (links followed, except by isLink).
struct LocalPathState
{
    bool exists = false;
    bool isDirectory = false;
    bool isLink = false;
};
LocalPathState localPathState(QStringView path);

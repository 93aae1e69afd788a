// SPDX-License-Identifier: GPL-3.0-or-later
// Files as the program reads them: small, regular, never waited for.
#pragma once

#include <QByteArray>
#include <QString>

enum class TFileReadError {
    None,
    CannotOpen, // missing, unreadable, or refused by the system
    NotRegular, // a folder, a FIFO, a device or a socket
    TooLarge,   // more bytes than the limit
    ReadFailed, // an error while reading
};

struct TFileContents {
    TFileReadError Error = TFileReadError::CannotOpen;
    QByteArray Data; // the whole file when Error is None
};

// Reads a regular file of at most limit bytes. Opened without blocking and checked with fstat before any
// read, so that a FIFO or a device named like a file never holds the program up; at most limit + 1 bytes
// are read, which tells a file that grew past the limit after the check.
TFileContents ReadSmallFile(const QString& path, qsizetype limit);

#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, and not every name is valid UTF-8. The program carries a name
// as a QString in which each byte that is no part of valid UTF-8 stands as a lone surrogate,
// U+DC80 to U+DCFF, so that the exact bytes come back for the file system.

// The name as the program carries it.
QString PathFromNative(const QByteArray& bytes);
// The exact bytes of a name, for the file system.
QByteArray NativePath(const QString& path);
// The name as a person can read it: each byte that is not UTF-8 shows as U+FFFD.
QString DisplayPath(const QString& path);

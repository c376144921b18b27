#pragma once

#include <sys/stat.h>

class QByteArray;

// Gives the new, still empty file the owner, group, permissions, access control list and
// extended attributes of the file at `oldPath`, whose status is `old`. 0 when all are kept,
// else the system's reason for the first that could not be: a save must then write through
// the old file instead.
int KeepAttributes(int fd, const QByteArray& oldPath, const struct stat& old);

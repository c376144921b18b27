#pragma once

#include <QByteArray>

struct Place;
class SaveContent;

// How writing through a file went.
struct ThroughWritten {
    int error = 0;      // the system's reason; 0 when the new picture is in the file, synced
    QByteArray keptIn;  // where the old contents stay when they could not be put back
};

// Writes the content into the existing file at the place itself, so that it keeps its links, owner
// and all else. Its old contents are first copied to a backup, beside it or in the user's state
// folder when its folder takes no new file, and synced; they are removed once the new contents are
// synced, and put back should the writing fail.
ThroughWritten WriteThrough(const SaveContent& content, const Place& place);

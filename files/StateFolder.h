#pragma once

#include "files/Descriptor.h"

#include <QByteArray>

// Where a user's programs keep what must outlast a restart and is no document of theirs:
// $XDG_STATE_HOME/daub, or ~/.local/state/daub; empty when neither can be known.
QByteArray StateFolder();

// Opens the folder, making it and the missing ones above it, for the user alone.
Descriptor MakeFolder(const QByteArray& path);

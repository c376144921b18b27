#pragma once

#include "files/Descriptor.h"

#include <QByteArray>

#include <sys/types.h>

// The file a save writes before it takes the old one's place: unnamed where the file system
// allows it, so that a save killed part-way leaves nothing behind, and else under a name that
// marks it as a save's own. It is locked from before it has a name until it is closed, which
// tells every other save that it is not debris.
class NewFile {
public:
    // In the folder, with the permissions given (before the umask); the system's reason on failure.
    static NewFile Create(int folder, mode_t mode, int& error);

    NewFile(NewFile&&) = default;
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile(); // removes it if it never took its place

    bool IsOpen() const { return fd_.IsOpen(); }
    int Fd() const { return fd_.Get(); }
    // Gives it the name in the folder, in place of whatever file has that name now; 0 when
    // done, else the system's reason, and the new file is gone.
    int TakePlace(const QByteArray& name, bool replacing);

private:
    NewFile(int folder, Descriptor fd, QByteArray name);
    int LinkAs(const QByteArray& name) const;

    int folder_;
    Descriptor fd_;
    QByteArray name_; // empty while it has none
};

// Removes what killed saves left in the folder, and nothing else.
void RemoveDebris(int folder);

#pragma once

#include "files/Descriptor.h"
#include "files/keep/KeptFile.h"

#include <QByteArray>

#include <atomic>
#include <vector>

// The kept copies live in the state folder, one slot a window: "kept-ID.bmp" holds its copy,
// "kept-ID.lock" is the file its window holds locked for as long as it runs, and
// "kept-ID.damaged" a copy set aside as unreadable. The system drops a lock with its process,
// however that ends, so a slot whose lock can be taken belongs to no running window.
// The state folder, as the slots are looked for in it.
struct KeptFolder {
    Descriptor fd;
    QByteArray path;

    // The folder if it is there; not open when it is not, which costs one failed call.
    static KeptFolder Open();
    bool IsOpen() const { return fd.IsOpen(); }
};

class Slot {
public:
    // A new slot for this window in the state folder, which is made if missing; locked before
    // it has a name, so that no one ever finds it unlocked. Not held, with the system's reason
    // in `error`, when it cannot be made.
    static Slot Create(int& error);
    // A slot of no running window, locked now; not held when a window holds it or it is gone.
    static Slot Take(const KeptFolder& folder, const QByteArray& id);

    Slot() = default;
    Slot(Slot&&) = default;
    Slot& operator=(Slot&& other) noexcept;
    ~Slot() { Release(); }

    bool IsHeld() const { return lock_.IsOpen(); }
    const QByteArray& Id() const { return id_; }
    // The copy's path, for the picture loader.
    QByteArray CopyPath() const;

    // Writes a copy beside the last, syncs it and renames it over the last, then syncs the
    // folder: an end at any moment leaves the last copy or this one, whole. 0, or the system's
    // reason; ECANCELED once `abandon` is set.
    int Write(const QImage& pixels, const KeptInfo& info, const std::atomic<bool>* abandon = nullptr);
    ReadKept Read() const;
    bool HasCopy() const;
    // The copy goes; the slot stays held.
    void RemoveCopy();
    // The copy is renamed so that it is never offered again, and pruned as the others are.
    void SetAside();
    // Everything of the slot goes, and it is released.
    void Remove();
    // Lets go of the slot. Its files stay, but a slot that holds nothing leaves nothing.
    void Release();

private:
    Slot(Descriptor folder, QByteArray folderPath, QByteArray id, Descriptor lock);
    QByteArray Name(const char* suffix) const { return "kept-" + id_ + suffix; }

    Descriptor folder_;
    QByteArray folderPath_;
    QByteArray id_;
    Descriptor lock_;
};

// The ids of the slots holding a copy in the folder, the newest copy first.
std::vector<QByteArray> KeptSlots(const KeptFolder& folder);

// Keeps the `count` newest slots and none whose copy is older than `maxAgeSeconds`; removes
// what a window ended before its first copy left, and what killed writes left. A slot that a
// window holds is never touched.
void PruneSlots(const KeptFolder& folder, qint64 nowSeconds, int count = 8, qint64 maxAgeSeconds = 30 * 24 * 3600);

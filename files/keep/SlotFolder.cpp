/*
 * Finds the slot files in the state folder, ranks the slots that hold a copy by age, and clears
 * out those past a count or an age. One listing turns file names into entries of id, part and
 * time, which both callers then filter for themselves. Pruning takes a slot by its lock before
 * deleting its files, so a slot held by a running window stays even though it was listed.
 */
#include "files/keep/SlotNames.h"
#include "files/keep/Slots.h"

#include "files/NewFile.h"

#include <QtGlobal>

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace SlotNames;

namespace {

// A lock file being made has a name of its own only for a moment.
constexpr qint64 NewLockLifeSeconds = 24 * 3600;

} // namespace

std::vector<Entry> SlotNames::List(int folder)
{
    std::vector<Entry> found;
    // Opening the folder anew gives the listing its own read position and a descriptor that
    // closedir may close, leaving the caller's as it was.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return found;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(Prefix))
            continue;
        for (const auto& [part, suffix] : Suffixes) {
            if (!name.endsWith(suffix))
                continue;
            const qsizetype start = qsizetype(sizeof Prefix) - 1;
            // "kept-12-ab-9.bmp" has 16 characters, so 16 - 5 - 4 = 7 are taken after the prefix:
            // "12-ab-9".
            QByteArray id = name.mid(start, name.size() - start - qsizetype(qstrlen(suffix)));
            struct stat info {};
            if (IsId(id) && ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(info.st_mode))
                found.push_back({std::move(id), part, info.st_mtim.tv_sec});
            break;
        }
    }
    ::closedir(entries);
    return found;
}

std::vector<QByteArray> KeptSlots(const KeptFolder& folder)
{
    std::vector<std::pair<qint64, QByteArray>> copies;
    if (folder.IsOpen())
        for (Entry& entry : List(folder.fd.Get()))
            if (entry.part == Part::Copy)
                copies.emplace_back(entry.time, std::move(entry.id));
    std::sort(copies.begin(), copies.end(), std::greater<>());
    std::vector<QByteArray> ids;
    for (auto& copy : copies)
        ids.push_back(std::move(copy.second));
    return ids;
}

void PruneSlots(const KeptFolder& folder, qint64 nowSeconds, int count, qint64 maxAgeSeconds)
{
    if (!folder.IsOpen())
        return;
    struct Found {
        bool holds = false, lock = false;
        qint64 time = 0;        // of the newest copy, set aside or not
        qint64 madeTime = -1;   // of a lock file being made
    };
    std::map<QByteArray, Found> seen;
    for (const Entry& entry : List(folder.fd.Get())) {
        Found& f = seen[entry.id];
        if (entry.part == Part::Copy || entry.part == Part::Aside) {
            f.holds = true;
            f.time = std::max(f.time, entry.time);
        } else if (entry.part == Part::Lock) {
            f.lock = true;
        } else {
            f.madeTime = entry.time;
        }
    }
    // What killed writes left, found by its name and its lock as a killed save's is.
    RemoveDebris(folder.fd.Get());
    const auto remove = [&folder](const QByteArray& id) { Slot::Take(folder, id).Remove(); };
    std::vector<std::pair<qint64, QByteArray>> holding;
    for (const auto& [id, f] : seen) {
        // A lock without a copy goes at once if it can be taken. A slot with only a ".new" file
        // waits a day, since its maker may be just about to link it.
        if (f.holds)
            holding.emplace_back(f.time, id);
        else if (f.lock || nowSeconds - f.madeTime > NewLockLifeSeconds)
            remove(id);
    }
    std::sort(holding.begin(), holding.end(), std::greater<>());
    // With a count of 8, the ninth newest sits at index 8 and goes; a copy exactly as old as the
    // limit stays. Slots of running windows use up places too.
    for (std::size_t i = 0; i < holding.size(); ++i)
        if (i >= std::size_t(count) || nowSeconds - holding[i].first > maxAgeSeconds)
            remove(holding[i].second);
}

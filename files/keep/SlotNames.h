#pragma once

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

// How the files of a slot are named in the state folder: "kept-" ID and a suffix for each part.
namespace SlotNames {

enum class Part { Copy, Lock, Aside, NewLock };
constexpr std::pair<Part, const char*> Suffixes[] = {
    {Part::Copy, ".bmp"}, {Part::Lock, ".lock"}, {Part::Aside, ".damaged"}, {Part::NewLock, ".new"}};
constexpr char Prefix[] = "kept-";

inline QByteArray NameOf(const QByteArray& id, Part part)
{
    for (const auto& [p, suffix] : Suffixes)
        if (p == part)
            return Prefix + id + suffix;
    return {};
}

// An id of letters, digits and dashes, as a window makes it.
inline bool IsId(const QByteArray& id)
{
    return !id.isEmpty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

// A file of a slot in the folder, with its time of last change in seconds.
struct Entry {
    QByteArray id;
    Part part;
    qint64 time;
};
// Every file of a slot the folder holds, each a regular file.
std::vector<Entry> List(int folder);

} // namespace SlotNames

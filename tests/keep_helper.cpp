// A second process for the tests of kept copies, working in the state folder its environment
// names. It says on stdout what it did, then waits until stdin ends or it is killed, holding
// whatever slot it took for as long as it runs.
// Usage: keep_helper create WIDTH HEIGHT SEED NAME   makes a slot holding a copy; prints its id
//        keep_helper take ID                         prints "held" when it took the slot, else "free"

#include "KeptFixtures.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[])
{
    Slot slot;
    if (argc == 6 && std::strcmp(argv[1], "create") == 0) {
        int error = 0;
        slot = Slot::Create(error);
        const QImage picture = kept::Pattern(QSize(std::atoi(argv[2]), std::atoi(argv[3])), std::atoi(argv[4]));
        if (!slot.IsHeld() || slot.Write(picture, {argv[5], picture.size(), QDateTime::currentMSecsSinceEpoch()}))
            return 1;
        std::printf("%s\n", slot.Id().constData());
    } else if (argc == 3 && std::strcmp(argv[1], "take") == 0) {
        slot = Slot::Take(KeptFolder::Open(), argv[2]);
        std::printf("%s\n", slot.IsHeld() ? "held" : "not held");
    } else {
        std::fprintf(stderr, "usage: keep_helper create WIDTH HEIGHT SEED NAME | take ID\n");
        return 2;
    }
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

#include "files/StateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

QByteArray StateFolder()
{
    // A relative path is to be ignored, as if the variable were not set.
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        return state + "/daub";
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? home + "/.local/state/daub" : QByteArray();
}

Descriptor MakeFolder(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
    return Descriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

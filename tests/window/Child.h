#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>

// A child started through QProcess is killed when the test process dies, even by SIGKILL.
inline void EndWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

#pragma once

// What save_helper can do to itself before it saves, so that a test sees a save under
// conditions it cannot make otherwise. Each says false, with the reason on stderr, when it
// cannot be done here.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace limits {

inline bool Failed(const char* what)
{
    std::perror(what);
    return false;
}

// A write past the limit fails with EFBIG, as on a file system that takes no larger file.
inline bool FileSizeLimit(rlim_t bytes)
{
    const rlimit limit{bytes, bytes};
    if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return Failed("save_helper: limiting the file size");
    return true;
}

inline void Stop(int)
{
    static const char line[] = "stopped\n";
    [[maybe_unused]] const ssize_t told = write(STDOUT_FILENO, line, sizeof line - 1);
    for (;;)
        pause();
}

// The write that would pass the limit stops the process where it is, in the middle of its
// save, after telling "stopped" on stdout, until it is killed.
inline bool StopPast(rlim_t bytes)
{
    struct sigaction stop {};
    stop.sa_handler = Stop;
    const rlimit limit{bytes, bytes};
    if (sigaction(SIGXFSZ, &stop, nullptr) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return Failed("save_helper: stopping past a size");
    return true;
}

// Becomes the unprivileged user "nobody" for good, still able to be traced as the leak
// checker traces its own process.
inline bool BecomeNobody()
{
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return Failed("save_helper: no user nobody");
    if (setgroups(0, nullptr) != 0 || setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0
        || setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0
        || prctl(PR_SET_DUMPABLE, 1) != 0)
        return Failed("save_helper: becoming nobody");
    return true;
}

// Opening an unnamed file fails as it does on a file system that has none.
inline bool NoUnnamedFiles()
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr unsigned Arch = AUDIT_ARCH_X86_64;
#else
    constexpr unsigned Arch = AUDIT_ARCH_AARCH64;
#endif
    // The flag that makes a file unnamed, without the folder flag it includes.
    constexpr unsigned Unnamed = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        // The low half of the flags, on a little-endian machine.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, Unnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return Failed("save_helper: filtering unnamed files");
    return true;
#else
    errno = ENOSYS;
    return Failed("save_helper: no filter for this machine");
#endif
}

} // namespace limits

// The open path under libFuzzer: every input becomes the content of a file, which is loaded
// for the canvas's size and set as the canvas's picture, as Open does.

#include "files/PictureLoader.h"
#include "surface/Surface.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One file in memory that every input is written into, and its name under /proc.
struct InputFile {
    int fd = ::memfd_create("daub-fuzz-input", MFD_CLOEXEC);
    QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
};

InputFile& Input()
{
    static InputFile file;
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's picture plugins are found through the application; it lives as long as the run.
    static QCoreApplication app(*argc, *argv);
    // The decoders' complaints about every broken input would bury libFuzzer's report.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    if (Input().fd < 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = Input().fd;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    Surface canvas(QSize(640, 480));
    const LoadedPicture picture = LoadPicture(Input().path, White, canvas.Size());
    if (picture.ok())
        canvas.SetPicture(picture.image);
    return 0;
}

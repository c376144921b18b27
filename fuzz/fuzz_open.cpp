// The open and paste paths under libFuzzer: every input is read as a picture's bytes, as the
// clipboard and a drop hand them over (a file in memory, which is how a file is read too), for
// the canvas's size; the picture is then set as the canvas's picture, as Open does, and laid
// over it, as a paste does.

#include "files/PictureLoader.h"
#include "surface/Journal.h"
#include "surface/Surface.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's picture plugins are found through the application; it lives as long as the run.
    static QCoreApplication app(*argc, *argv);
    // The decoders' complaints about every broken input would bury libFuzzer's report.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    Journal journal;
    Surface canvas(QSize(640, 480));
    canvas.SetJournal(&journal);
    const LoadedPicture picture = LoadPictureBytes(bytes, QStringLiteral("input"), White, canvas.Size());
    if (picture.ok()) {
        canvas.SetPicture(picture.image);
        canvas.PaintPicture(picture.image);
        journal.TakeStep(canvas.Buffer());
    }
    return 0;
}

// The memory a load holds at its height, for pictures of 8000 x 8000 pixels in each format,
// against what it may hold: the limit on decoding plus the canvas it is opened into.
// With --table it prints each file's peak and outcome instead, refused files included.

#include "Fixtures.h"
#include "MallocPeak.h"
#include "Report.h"
#include "files/PictureLoader.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The row titles in main spell out 8000 x 8000 as text, so a change here has to be made there too.
// At four bytes a pixel such a picture takes 256,000,000 bytes, at eight bytes twice that.
constexpr int Side = 8000;
// Both the size handed to LoadPicture and the canvas's share of the allowance in main; the ratio
// holds only while the two agree.
const QSize Canvas(640, 480);

// Smooth gradients with grain, something like a photograph for the encoders.
QRgb PhotoPixel(int x, int y, int side)
{
    // Runs from 0 to 7. At the far edge of an 8000 side the gradient is 254, so a grain of 7 gives
    // 261, which the mask wraps to 5.
    const int grain = int((x * 7 + y * 13) & 7);
    return qRgb((x * 255 / side + grain) & 255, (y * 255 / side + grain) & 255, ((x + y) / 64) & 255);
}

QImage Photo(int side, QImage::Format format)
{
    QImage image(side, side, format);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, PhotoPixel(x, y, side));
    return image;
}

// Tiles of 50 x 50 pixels, each of one index: at x 120, y 60 it is 2 + 1 * 3 = 5. An index is
// stored in one byte and the green is 255 - i, so colours must lie between 1 and 256.
QImage Indexed(int side, int colours)
{
    QImage image(side, side, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgb(i, 255 - i, (i * 7) & 255);
    image.setColorTable(table);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x)
            line[x] = uchar(((x / 50) + (y / 50) * 3) % colours);
    }
    return image;
}

bool Write(const QImage& image, const QString& path, const char* format, bool progressive = false)
{
    QImageWriter writer(path, format);
    writer.setProgressiveScanWrite(progressive);
    // Compared as QByteArray because == on two char pointers would compare addresses. Other
    // formats keep the writer's default quality.
    if (QByteArray(format) == "jpeg")
        writer.setQuality(90);
    return writer.write(image);
}

// A four-colour GIF written as it is made: a clear code every two pixels keeps the codes at
// three bits.
bool WriteGif(const QString& path, int side)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray head("GIF89a");
    fixtures::Put16(head, side);
    fixtures::Put16(head, side);
    // The lengths are given here and below because these strings contain zero bytes, at which an
    // append without a length would stop.
    head.append("\x91\x00\x00", 3);
    head.append("\xff\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00", 12);
    head.append("\x2c\x00\x00\x00\x00", 5);
    fixtures::Put16(head, side);
    fixtures::Put16(head, side);
    head.append("\x00\x02", 2);
    file.write(head);
    QByteArray block, data;
    std::uint32_t bits = 0;
    int count = 0;
    // Packs three-bit codes, lowest bits first. Up to seven bits wait between calls, so a call
    // completes one byte at most: 4, 0, 0 make nine bits, of which the byte 4 goes out and one bit
    // stays.
    auto code = [&](int c) {
        bits |= std::uint32_t(c) << count;
        count += 3;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
        // GIF data comes in sub-blocks of at most 255 bytes, each led by its length.
        while (data.size() >= 255) {
            block.append(char(255));
            block.append(data.left(255));
            data.remove(0, 255);
        }
        // Written out at about a megabyte, since the whole stream for a side of 8000 is some 36
        // MB.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    };
    // Counted in 64 bits, as side * side would overflow an int from 46341 on.
    for (qint64 i = 0; i < qint64(side) * side; ++i) {
        // With two-bit colours, 4 is the clear code and 5 the end code. The first pixel after a
        // clear adds no table entry and the second adds only entry 6, so the table never reaches
        // the size at which codes grow to four bits.
        if (i % 2 == 0)
            code(4);
        code(int((i / side / 64 + i % side / 64) % 3));
    }
    code(5);
    // The last bits go out as a byte filled up with zeros.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // At most 254 bytes were left by the packing and one was added above, so this makes a single
    // sub-block.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        block.append(char(std::min<qsizetype>(255, data.size() - i)));
        block.append(data.mid(i, 255));
    }
    block.append("\x00\x3b", 2);
    return file.write(block) == block.size();
}

// One test file. The key names its benchmark and finds its counter again in the report, so keys
// must be unique; main also picks out two of them by their text.
struct Picture {
    const char* key;
    const char* name;
    QString file;
    std::function<bool(const QString&)> make;
};

// Only paths and recipes are put together here; no file exists until make is called, and dir has
// to outlive their use.
std::vector<Picture> Pictures(const QTemporaryDir& dir)
{
    return {
        {"Baseline", "baseline JPEG", dir.filePath("baseline.jpg"),
         [](const QString& p) { return Write(Photo(Side, QImage::Format_RGB32), p, "jpeg"); }},
        {"Progressive", "progressive JPEG", dir.filePath("progressive.jpg"),
         [](const QString& p) { return Write(Photo(Side, QImage::Format_RGB32), p, "jpeg", true); }},
        {"Png16", "16-bit PNG", dir.filePath("deep.png"),
         [](const QString& p) { return fixtures::Write(p, fixtures::PngDeclaring(Side, Side, 16, 2)); }},
        {"Png16Small", "16-bit PNG, 5000 x 5000", dir.filePath("deep5000.png"),
         [](const QString& p) { return Write(Photo(5000, QImage::Format_RGBX64), p, "png"); }},
        {"PngIndexed", "indexed PNG", dir.filePath("indexed.png"),
         [](const QString& p) { return Write(Indexed(Side, 200), p, "png"); }},
        {"Bmp8", "8-bit BMP", dir.filePath("indexed.bmp"),
         [](const QString& p) { return Write(Indexed(Side, 200), p, "bmp"); }},
        {"Bmp24", "24-bit BMP", dir.filePath("photo.bmp"),
         [](const QString& p) { return Write(Photo(Side, QImage::Format_RGB32), p, "bmp"); }},
        {"Gif", "GIF", dir.filePath("picture.gif"), [](const QString& p) { return WriteGif(p, Side); }},
    };
}

// The most held while loading, beyond what was held before, and the outcome.
std::pair<double, QString> PeakOfLoad(const QString& path)
{
    // Taken before the reset and the load, so that what the process already holds is not charged
    // to the picture. An empty string in the result stands for success.
    const std::size_t before = mallocs::Live();
    mallocs::ResetPeak();
    const LoadedPicture picture = LoadPicture(path, White, Canvas);
    return {double(mallocs::Peak() - before), picture.ok() ? QString() : picture.error};
}

void Peak(benchmark::State& state, QString path)
{
    double peak = 0;
    for (auto _ : state) {
        const auto [bytes, error] = PeakOfLoad(path);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
        peak = std::max(peak, bytes);
    }
    // The counter is the result the report reads; the time the library measures is not used.
    state.counters["peak"] = peak;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The crafted 16-bit PNG has no data for the decoder to complain of, and no other does.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    const bool table = argc > 1 && QByteArray(argv[1]) == "--table";
    // Its destructor deletes the pictures on each return from main, so it must stay alive until
    // the last load.
    const QTemporaryDir dir;
    const std::vector<Picture> pictures = Pictures(dir);
    for (const Picture& picture : pictures) {
        std::fprintf(stderr, "bench_openpeak: writing the %s\n", picture.name);
        if (!picture.make(picture.file)) {
            std::fprintf(stderr, "bench_openpeak: cannot write %s\n", qPrintable(picture.file));
            return 1;
        }
    }
    // The canvas adds 640 * 480 * 4 = 1,228,800 bytes to the limit.
    const double allowed = double(MaxPictureBytes) + double(Canvas.width()) * Canvas.height() * 4;
    if (table) {
        for (const Picture& picture : pictures) {
            const auto [bytes, error] = PeakOfLoad(picture.file);
            // Tab-separated: name, peak in MiB, share of the allowance, outcome. Progress goes to
            // stderr, which keeps this output a plain table.
            std::printf("%s\t%.1f MiB\t%.2f\t%s\n", picture.name, bytes / (1 << 20), bytes / allowed,
                        error.isEmpty() ? "opened" : qPrintable(error));
        }
        return 0;
    }
    for (const Picture& picture : pictures)
        if (QByteArray(picture.key) != "Png16") // refused before decoding: nothing to measure
            benchmark::RegisterBenchmark(picture.key, Peak, picture.file)
                ->Iterations(1)
                ->Repetitions(2)
                ->Unit(benchmark::kMillisecond);
    // The same picture is left out here as at registration, so that each row asks for a benchmark
    // that was registered. Png16Small gets no size added because its name already tells it.
    return RunAndReport(argc, argv, [&](const Medians& m) {
        std::vector<Row> rows;
        for (const Picture& picture : pictures)
            if (QByteArray(picture.key) != "Png16")
                rows.push_back({std::string("Open ") + picture.name
                                    + (QByteArray(picture.key) == "Png16Small" ? "" : ", 8000 x 8000")
                                    + ": peak memory / (limit + canvas)",
                                CounterOf(m, picture.key, "peak"), allowed, Row::Unit::MiB, "<= 1"});
        return rows;
    });
}

// Run by the build: paints the tool strip's pictures and the window icon with the program's own
// art and writes them as a C++ source of pixels, for start-up to show without painting.
#include "panel/icons/AppIcon.h"
#include "panel/icons/IconStyle.h"
#include "panel/icons/ToolIconArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The pixels as an array of the given name.
void Write(std::ostringstream& pixels, const QImage& image, const std::string& name)
{
    pixels << "const QRgb " << name << "[] = {";
    for (int y = 0; y < image.height(); ++y) {
        pixels << "\n   ";
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " 0x%08x,", unsigned(line[x]));
            pixels << hex;
        }
    }
    pixels << "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: prepaint_icons OUTPUT.cpp\n");
        return 2;
    }
    const char* const output = argv[1];
    QGuiApplication app(argc, argv);
    const QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const IconStyle style{ink};
    constexpr int Sides[] = {16, 24, 32};

    std::ostringstream pixels, table;
    int count = 0;
    // One size after another, so that a start-up at one scale reads only that size's pages.
    for (const int side : Sides) {
        for (int button = 1; button <= 14; ++button) {
            const ToolArt art = ToolArtFor(button);
            if (!art)
                continue;
            const std::string name = "Button" + std::to_string(button) + "Side" + std::to_string(side);
            Write(pixels, RenderToolArt(art, QSize(side, side), style), name);
            table << "    {" << button << ", " << side << ", " << name << "},\n";
            ++count;
        }
    }
    // The window icon, as its engine paints it at each size the window system is offered.
    std::ostringstream icons;
    const QList<QSize> iconSizes = AppIconSizes();
    for (const QSize size : iconSizes) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PaintAppIconAt(painter, size);
        painter.end();
        const std::string name = "AppIconSide" + std::to_string(size.width());
        Write(pixels, image, name);
        icons << "    {0, " << size.width() << ", " << name << "},\n";
    }

    char inkHex[16];
    std::snprintf(inkHex, sizeof inkHex, "0x%08x", unsigned(ink.rgba()));
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << "// Written by prepaint_icons at build time.\n"
        << "#include \"panel/icons/Prepainted.h\"\n\n"
        << "namespace prepainted {\nnamespace {\n"
        << pixels.str() << "} // namespace\n\n"
        << "const QRgb Ink = " << inkHex << ";\n"
        << "const Picture Pictures[] = {\n" << table.str() << "};\n"
        << "const int Count = " << count << ";\n"
        << "const Picture AppIcons[] = {\n" << icons.str() << "};\n"
        << "const int AppIconCount = " << iconSizes.size() << ";\n} // namespace prepainted\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "prepaint_icons: could not write %s\n", output);
        return 1;
    }
    return 0;
}

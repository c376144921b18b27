#pragma once

#include <QString>

#include <functional>

class CommonDialog;
class DialogHost;
class Surface;
class QWidget;

// What the Save and Open buttons work with.
struct FileContext {
    QWidget* parent;
    CommonDialog& cd;
    DialogHost& dialogs;
    Surface& canvas;
    QString& docName;
    std::function<void()> layoutAndTitle;
};

inline const QString SaveFilter = QStringLiteral("Bitmap Image (*.bmp)|*.bmp");
inline const QString OpenFilter = QStringLiteral(
    "All Pictures (*.bmp *.jpg *.jpeg *.gif *.png *.dib)|*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.dib"
    "|Bitmap Image (*.bmp)|*.bmp"
    "|Device Independant Bitmap (*.dib)|*.dib"
    "|Joint Photogrophers Expert Group (*.jpg *.jpeg)|*.jpg;*.jpeg"
    "|Graphic Interchange Format (*.gif)|*.gif"
    "|Portable Network Graphic (*.png)|*.png");

// Saves the whole canvas image as a Windows bitmap under a name from the save dialog. Only a
// save that succeeded names the document; a failed one says why and changes nothing. Saving
// over a file that is not a bitmap asks first, and No changes nothing.
void SaveCommand(FileContext& ctx);
// Opens a picture chosen in the open dialog into the canvas.
void OpenCommand(FileContext& ctx);
// Opens the picture file into the canvas, as the open dialog's choice, and names the document
// after it. A file that cannot be opened is reported and changes nothing; false then.
bool OpenPictureFile(FileContext& ctx, const QString& path);

#pragma once

#include <QString>

#include <optional>

class CommonDialog;
class DialogHost;
class Document;
class QWidget;

// What the Save and Open buttons work with.
struct FileContext {
    QWidget* parent;
    CommonDialog& cd;
    DialogHost& dialogs;
    Document& document;
};

// What a file command did: the name the document took, and what to tell the user once the
// window shows it (why it could not be done, or that an opened file ended early); neither when
// the user let it be (Cancel).
struct FileOutcome {
    std::optional<QString> name;
    QString message;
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
// over a file that is not a bitmap asks first; No goes back to the dialog with the name.
FileOutcome SaveCommand(FileContext& ctx);
// Opens a picture chosen in the open dialog into the canvas.
FileOutcome OpenCommand(FileContext& ctx);
// Opens the picture file into the canvas, as the open dialog's choice, as one step that names
// the document after it. A file that cannot be opened is told and changes nothing.
FileOutcome OpenPictureFile(FileContext& ctx, const QString& path);

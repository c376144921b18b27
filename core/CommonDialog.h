#pragma once

#include "core/DialogHost.h"
#include "surface/Colour.h"

#include <QString>

class QWidget;

// The common dialog control: one object that keeps the colour, the flags, the filter, the file
// name and the default extension for the life of the window, and shows the colour, open and
// save dialogs through the dialog host.
class CommonDialog {
public:
    explicit CommonDialog(DialogHost& host) : host_(host) {}

    // Colour dialog flags: start from Color; show the custom-colour part open. File dialog
    // flag: hide the read-only check box.
    static constexpr int cdlCCRGBInit = 1;
    static constexpr int cdlCCFullOpen = 2;
    static constexpr int cdlOFNHideReadOnly = 4;

    Colour Color = Black;
    int Flags = cdlOFNHideReadOnly;
    // Entries of "description|patterns", joined by "|"; patterns joined by ";".
    QString Filter = QStringLiteral("Bitmap files (*.bmp)|*.bmp");
    QString FileName;
    QString DefaultExt = QStringLiteral("bmp");

    // Each returns false on Cancel, leaving Color or FileName as they were.
    bool ShowColor(QWidget* parent);
    bool ShowOpen(QWidget* parent);
    // The save dialog starts from FileName with the default extension in place of another,
    // or from FileName as it is, when it comes back to a name just chosen.
    enum class StartName { WithExtension, AsChosen };
    bool ShowSave(QWidget* parent, StartName start = StartName::WithExtension);

    // The filter as Qt's name filters, each description carrying its patterns.
    QStringList NameFilters() const;

private:
    bool ShowFile(QWidget* parent, FileDialogRequest::Mode mode, const QString& startName);

    DialogHost& host_;
};

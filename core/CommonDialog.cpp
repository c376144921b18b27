#include "core/CommonDialog.h"

#include <QFileInfo>

bool CommonDialog::ShowColor(QWidget* parent)
{
    const auto chosen = host_.GetColour(parent, ToQColor(Color));
    if (!chosen || !chosen->isValid())
        return false;
    Color = FromQColor(*chosen);
    return true;
}

namespace {

// A save starts from the last name with the default extension in place of any other, so that
// pressing Enter never puts a bitmap into a file named as another kind of picture.
QString WithExtension(const QString& name, const QString& extension)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    if (extension.isEmpty() || suffix.isEmpty() || info.completeBaseName().isEmpty()
        || suffix.compare(extension, Qt::CaseInsensitive) == 0)
        return name;
    return name.left(name.size() - suffix.size()) + extension;
}

} // namespace

bool CommonDialog::ShowOpen(QWidget* parent) { return ShowFile(parent, FileDialogRequest::Open, FileName); }

bool CommonDialog::ShowSave(QWidget* parent, StartName start)
{
    return ShowFile(parent, FileDialogRequest::Save,
                    start == StartName::AsChosen ? FileName : WithExtension(FileName, DefaultExt));
}

bool CommonDialog::ShowFile(QWidget* parent, FileDialogRequest::Mode mode, const QString& startName)
{
    FileDialogRequest request;
    request.mode = mode;
    request.nameFilters = NameFilters();
    request.fileName = startName;
    request.defaultSuffix = DefaultExt;
    const std::optional<FileChoice> choice = host_.GetFileName(parent, request);
    if (!choice || choice->fileName.isEmpty())
        return false;
    QString chosen = choice->fileName;
    // A name typed without an extension gets the default one when saving, whatever dialog
    // asked for it.
    if (mode == FileDialogRequest::Save && !DefaultExt.isEmpty()
        && QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith('/'))
        chosen += '.' + DefaultExt;
    FileName = chosen;
    return true;
}

QStringList CommonDialog::NameFilters() const
{
    QStringList filters;
    const QStringList parts = Filter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt reads the patterns from the parentheses; most descriptions already carry them.
        if (description.endsWith('(' + patterns + ')'))
            filters << description;
        else
            filters << description + " (" + patterns + ')';
    }
    return filters;
}

#include "panel/QtDialogHost.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

std::optional<QColor> QtDialogHost::GetColour(QWidget* parent, const QColor& initial)
{
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QString> QtDialogHost::GetFileName(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent);
    const bool save = request.mode == FileDialogRequest::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing: Save itself asks, and only before replacing what is no bitmap.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtDialogHost::Message(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("daub"), text);
}

bool QtDialogHost::Ask(QWidget* parent, const QString& question)
{
    return QMessageBox::question(parent, QStringLiteral("daub"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

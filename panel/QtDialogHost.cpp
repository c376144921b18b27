#include "panel/QtDialogHost.h"

#include "panel/KeptQuestion.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

// Gives the keyboard back to the window a dialog was shown over once the dialog has gone. A
// window manager does that for us; without one (a bare X server, a kiosk) the focus would stay
// with the screen's root, and the window's keys, Ctrl+Z among them, would do nothing until a
// click.
class GivesFocusBack {
public:
    explicit GivesFocusBack(QWidget* parent) : window_(parent ? parent->window() : nullptr) {}
    ~GivesFocusBack()
    {
        if (window_ && window_->isVisible())
            window_->activateWindow();
    }
    GivesFocusBack(const GivesFocusBack&) = delete;
    GivesFocusBack& operator=(const GivesFocusBack&) = delete;

private:
    QPointer<QWidget> window_;
};

} // namespace

std::optional<QColor> QtDialogHost::GetColour(QWidget* parent, const QColor& initial)
{
    const GivesFocusBack focus(parent);
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<FileChoice> QtDialogHost::GetFileName(QWidget* parent, const FileDialogRequest& request)
{
    const GivesFocusBack focus(parent);
    QFileDialog dialog(parent);
    const bool save = request.mode == FileDialogRequest::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing: Save and Export ask for themselves, each when it must.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setNameFilters(request.nameFilters);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileChoice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

void QtDialogHost::Message(QWidget* parent, const QString& text)
{
    const GivesFocusBack focus(parent);
    QMessageBox::warning(parent, QStringLiteral("daub"), text);
}

bool QtDialogHost::Ask(QWidget* parent, const QString& question)
{
    const GivesFocusBack focus(parent);
    return QMessageBox::question(parent, QStringLiteral("daub"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

KeptAnswer QtDialogHost::OfferKept(QWidget* parent, const QString& question)
{
    const GivesFocusBack focus(parent);
    return AskKeptQuestion(parent, question);
}

#pragma once

#include "core/DialogHost.h"

// Qt's own dialogs: native where the desktop provides them.
class QtDialogHost final : public DialogHost {
public:
    std::optional<QColor> GetColour(QWidget* parent, const QColor& initial) override;
    std::optional<FileChoice> GetFileName(QWidget* parent, const FileDialogRequest& request) override;
    void Message(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& question) override;
    KeptAnswer OfferKept(QWidget* parent, const QString& question) override;
};

#pragma once

#include "core/DialogHost.h"

// Answers every file dialog with one path at once, on the filter it starts on, and keeps the
// last message shown, so that the commands run without a window and a failure can be told. A
// question is answered No and kept as a message, as the benchmarks never mean to ask one,
// unless they mean to replace files.
class Answers final : public DialogHost {
public:
    QString path;
    QString message;
    bool replace = false; // the question before replacing a file is answered Yes

    std::optional<QColor> GetColour(QWidget*, const QColor&) override { return std::nullopt; }
    std::optional<FileChoice> GetFileName(QWidget*, const FileDialogRequest& request) override
    {
        return FileChoice{path, request.selectedFilter.isEmpty() ? request.nameFilters.value(0)
                                                                 : request.selectedFilter};
    }
    void Message(QWidget*, const QString& text) override { message = text; }
    bool Ask(QWidget*, const QString& question) override
    {
        if (replace)
            return true;
        message = question;
        return false;
    }
    KeptAnswer OfferKept(QWidget*, const QString& question) override
    {
        message = question;
        return KeptAnswer::Keep;
    }
};

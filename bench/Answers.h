#pragma once

#include "core/DialogHost.h"

// Answers every file dialog with one path at once and keeps the last message shown, so that
// the commands run without a window and a failure can be told. A question is answered No and
// kept as a message: the benchmarks never mean to ask one.
class Answers final : public DialogHost {
public:
    QString path;
    QString message;

    std::optional<QColor> GetColour(QWidget*, const QColor&) override { return std::nullopt; }
    std::optional<QString> GetFileName(QWidget*, const FileDialogRequest&) override { return path; }
    void Message(QWidget*, const QString& text) override { message = text; }
    bool Ask(QWidget*, const QString& question) override
    {
        message = question;
        return false;
    }
    KeptAnswer OfferKept(QWidget*, const QString& question) override
    {
        message = question;
        return KeptAnswer::Keep;
    }
};

#pragma once

#include "core/DialogHost.h"

#include <QList>

#include <deque>
#include <functional>
#include <optional>

// Answers dialogs from a script and records what was asked and shown; nothing ever blocks.
// A dialog with no reply left is cancelled.
class ScriptedDialogs final : public DialogHost {
public:
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<QString>> fileNames;

    QList<QColor> colourStarts;          // the colour each colour dialog started from
    QList<FileDialogRequest> fileRequests;
    QStringList messages;
    std::function<void()> whileShown; // runs inside every dialog, to look at the program then

    std::optional<QColor> GetColour(QWidget*, const QColor& initial) override
    {
        colourStarts << initial;
        if (whileShown)
            whileShown();
        return Next(colours);
    }
    std::optional<QString> GetFileName(QWidget*, const FileDialogRequest& request) override
    {
        fileRequests << request;
        if (whileShown)
            whileShown();
        return Next(fileNames);
    }
    void Message(QWidget*, const QString& text) override { messages << text; }

private:
    template <typename T>
    static std::optional<T> Next(std::deque<std::optional<T>>& replies)
    {
        if (replies.empty())
            return std::nullopt;
        auto reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

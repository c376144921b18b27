#pragma once

#include "core/DialogHost.h"

#include <QList>

#include <deque>
#include <functional>
#include <optional>

// Answers dialogs from a script and records what was asked and shown; nothing ever blocks.
// A dialog with no reply left is cancelled, and a question with no answer left gets No.
class ScriptedDialogs final : public DialogHost {
public:
    // A file name reply that takes the name the dialog starts with, as pressing Enter does.
    static inline const QString Enter = QStringLiteral("\n(Enter)");

    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<QString>> fileNames;
    std::deque<QString> nameFilters; // the filter each file dialog is left on; else where it started
    std::deque<bool> answers;
    std::deque<KeptAnswer> keptAnswers;

    QList<QColor> colourStarts;          // the colour each colour dialog started from
    QList<FileDialogRequest> fileRequests;
    QStringList messages;
    QStringList questions;
    QStringList offers; // the questions that offered a kept drawing back
    std::function<void()> whileShown; // runs inside every dialog, to look at the program then

    std::optional<QColor> GetColour(QWidget*, const QColor& initial) override
    {
        colourStarts << initial;
        if (whileShown)
            whileShown();
        return Next(colours);
    }
    std::optional<FileChoice> GetFileName(QWidget*, const FileDialogRequest& request) override
    {
        fileRequests << request;
        if (whileShown)
            whileShown();
        const std::optional<QString> reply = Next(fileNames);
        QString filter = request.selectedFilter.isEmpty() ? request.nameFilters.value(0)
                                                          : request.selectedFilter;
        if (!nameFilters.empty()) {
            filter = nameFilters.front();
            nameFilters.pop_front();
        }
        if (!reply)
            return std::nullopt;
        return FileChoice{*reply == Enter ? request.fileName : *reply, filter};
    }
    void Message(QWidget*, const QString& text) override
    {
        messages << text;
        if (whileShown)
            whileShown();
    }
    bool Ask(QWidget*, const QString& question) override
    {
        questions << question;
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // A kept drawing with no answer left is kept for the next start, as Escape does.
    KeptAnswer OfferKept(QWidget*, const QString& question) override
    {
        offers << question;
        if (whileShown)
            whileShown();
        if (keptAnswers.empty())
            return KeptAnswer::Keep;
        const KeptAnswer answer = keptAnswers.front();
        keptAnswers.pop_front();
        return answer;
    }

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

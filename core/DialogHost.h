#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What a file dialog is asked to show.
struct FileDialogRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    QStringList nameFilters; // "Description (*.a *.b)", in order
    QString fileName;        // the name it starts with
    QString defaultSuffix;   // added to a typed name without an extension
    QString title;           // the toolkit's own when empty
    QString selectedFilter;  // the filter it starts on; the first when empty
};

// What a file dialog was accepted with.
struct FileChoice {
    QString fileName;
    QString nameFilter; // the filter chosen then, one of the request's
};

// What to do with a drawing kept from an earlier run that was not saved.
enum class KeptAnswer { Restore, Discard, Keep };

// Every dialog and message the program shows goes through this, so that tests can answer with
// scripted replies and nothing blocks on a modal window.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The chosen colour, or nothing on Cancel.
    virtual std::optional<QColor> GetColour(QWidget* parent, const QColor& initial) = 0;
    // The chosen path and filter, or nothing on Cancel.
    virtual std::optional<FileChoice> GetFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual void Message(QWidget* parent, const QString& text) = 0;
    // A question answered Yes or No; No is the default answer.
    virtual bool Ask(QWidget* parent, const QString& question) = 0;
    // Offers a kept drawing back: "Restore" or "Discard"; Escape or closing the question keeps
    // it for the next start.
    virtual KeptAnswer OfferKept(QWidget* parent, const QString& question) = 0;
};

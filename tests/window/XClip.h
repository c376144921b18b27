#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// A display's clipboard read and set through xclip, as another program uses it. Every read has
// a deadline, after which it fails with the reason in error().
class XClip {
public:
    explicit XClip(const QString& display);
    ~XClip() { Stop(); }
    XClip(const XClip&) = delete;
    XClip& operator=(const XClip&) = delete;

    // Empty when xclip can be run; else why not.
    static QString Missing();

    // The types the clipboard's owner offers.
    std::optional<QStringList> Targets();
    std::optional<QByteArray> Read(const QString& type);
    // Takes the clipboard and offers the bytes as the type, until Stop() or until another
    // program takes it; true once the clipboard offers them and nothing else.
    bool Offer(const QString& type, const QByteArray& bytes);
    void Stop();
    const QString& error() const { return error_; }

private:
    std::optional<QByteArray> Run(const QStringList& args);

    QProcessEnvironment environment_;
    QProcess offering_;
    QString error_;
};

#pragma once

#include "Fixtures.h"
#include "FormFixture.h"
#include "KeptFixtures.h"
#include "app/Keeper.h"
#include "core/NativePath.h"

#include <QBuffer>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>

// A started window that keeps its copies in a state folder of the test's own, and the steps
// the tests take in it.
struct KeptForm : FormFixture {
    explicit KeptForm(std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                      const QString& commandLine = QString())
        : FormFixture(commandLine)
    {
        keeper().SetDelay(delay);
    }

    Keeper& keeper() const { return form->keeper(); }

    // Lets the keeper's timer run out and the writer finish what it was given.
    void Keep() const
    {
        QTest::qWait(20);
        keeper().Settle();
    }

    // One step, each of its own pixels: "stroke" and "box" drag, "fill" floods the canvas's
    // white, "paste" lays a picture over its top-left, "undo", "redo", "save" under the path, "open" the path; "-" takes the copy now
    // and lets it be written.
    void Step(const QString& step, const QString& path = QString())
    {
        static int row = 0;
        row = (row + 17) % 400;
        if (step == "stroke") {
            Choose(Tools::Draw);
            Drag({{10, 20.0 + row}, {300, 40.0 + row}, {500, 30.0 + row}});
        } else if (step == "box") {
            Choose(Tools::Square);
            Drag({{40, 50.0 + row}, {120, 90.0 + row}});
        } else if (step == "fill") {
            form->Picture2_MouseDown(1, 0, 165, 90 + 180 * 6); // bright red
            Choose(Tools::Fill);
            Drag({{630, 470}});
        } else if (step == "paste") {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            kept::Pattern(QSize(50, 40), row).save(&buffer, "PNG");
            QMimeData mime;
            mime.setData(QStringLiteral("image/png"), png);
            form->PasteOffered(&mime);
        } else if (step == "-") {
            keeper().TakeCopy();
            keeper().Settle();
        } else if (step == "undo") {
            form->Undo();
        } else if (step == "redo") {
            form->Redo();
        } else if (step == "save") {
            dialogs.fileNames.push_back(path);
            Save();
        } else if (step == "open") {
            dialogs.fileNames.push_back(path);
            Load();
        } else {
            QFAIL(qPrintable("unknown step: " + step));
        }
    }

    // Empty when the state folder holds one copy, and it is this canvas under this name.
    QString KeptAsShown() const
    {
        const QStringList copies = kept::Copies();
        if (copies.size() != 1)
            return QStringLiteral("copies kept: [%1]").arg(copies.join(", "));
        const QString path = kept::Folder() + '/' + copies.front();
        const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        const ReadKept read = ReadKeptInfo(fd.Get());
        if (!read.error.isEmpty())
            return read.error;
        if (read.info.name != NativePath(document().docName()))
            return QStringLiteral("kept under the name %1").arg(QString::fromUtf8(read.info.name));
        const QString diff = kept::Differs(kept::Picture(path), surface().Image());
        return diff.isEmpty() ? QString() : QStringLiteral("the copy differs: ") + diff;
    }
};

// A state folder of a test's own, for as long as it lives.
struct OwnState {
    QTemporaryDir dir;
    OwnState() { qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path())); }
};

#pragma once

#include "app/Form1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QString>

// Loads and shows the window, sized so that its canvas is `canvas` beside the tool strip, and
// waits for the layout to give the canvas that size; false when it did not within 5 s.
inline bool ShowWithCanvas(Form1& form, QSize canvas)
{
    form.Form_Load(QString());
    form.show();
    form.resize(canvas + QSize(54, 0));
    QElapsedTimer waited;
    waited.start();
    while (form.document().surface().Size() != canvas && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    return form.document().surface().Size() == canvas;
}

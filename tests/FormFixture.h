#pragma once

#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "panel/Palette.h"
#include "panel/Shape.h"
#include "panel/Toolbar.h"
#include "view/Canvas.h"

#include <QApplication>
#include <QPointF>
#include <QTest>

#include <deque>
#include <memory>

// A started window answered by scripted dialogs, with shorthands for driving its handlers.
struct FormFixture {
    ScriptedDialogs dialogs;
    std::unique_ptr<Form1> form;

    explicit FormFixture(const QString& commandLine = QString(), bool show = true)
        : form(std::make_unique<Form1>(dialogs))
    {
        form->Form_Load(commandLine);
        if (show) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        }
    }

    Canvas& canvas() const { return *form->ui().Picture1; }
    Surface& surface() const { return form->document().surface(); }
    const Document& document() const { return form->document(); }
    Toolbar& toolbar() const { return *form->ui().Toolbar1; }
    const EditorState& state() const { return form->state(); }

    // A click on a tool's button, found through the tool table; on the Save and Load buttons.
    void Choose(Tools::Code tool) const { form->Toolbar1_ButtonClick(Tools::ButtonOf(tool)); }
    void Save() const { form->Toolbar1_ButtonClick(Toolbar::SaveButton); }
    void Load() const { form->Toolbar1_ButtonClick(Toolbar::LoadButton); }

    // The window active, the keyboard on the palette at a cell.
    void FocusPalette(int cell = 0) const
    {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        Palette* palette = form->ui().Picture2;
        palette->setFocus(Qt::TabFocusReason);
        palette->SetFocusCell(cell);
        QCOMPARE(QApplication::focusWidget(), palette);
    }

    // Press at the first point, move through the others holding `buttons`, release at the last.
    void Drag(std::initializer_list<QPointF> points, std::int16_t button = 1,
              std::int16_t shift = 0, std::int16_t releaseShift = -1) const
    {
        const QPointF first = *points.begin();
        form->Picture1_MouseDown(button, shift, float(first.x()), float(first.y()));
        QPointF last = first;
        for (auto it = points.begin() + 1; it != points.end(); ++it) {
            form->Picture1_MouseMove(button, shift, float(it->x()), float(it->y()));
            last = *it;
        }
        form->Picture1_MouseUp(button, releaseShift < 0 ? shift : releaseShift, float(last.x()),
                               float(last.y()));
    }
};

// A tool's name, its tooltip text, for the rows of a table.
inline QByteArray ToolName(Tools::Code tool)
{
    return Toolbar::TooltipText(Tools::ButtonOf(tool)).toUtf8();
}

// Replays a fixed list of numbers, then repeats it.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(std::deque<float> values) : values_(std::move(values)) {}
    float Next() override
    {
        const float v = values_.front();
        values_.pop_front();
        values_.push_back(v);
        return v;
    }

private:
    std::deque<float> values_;
};

#pragma once

#include "core/EditorState.h"
#include "app/Layout.h"
#include "core/CommonDialog.h"
#include "tools/CanvasTools.h"
#include "tools/Random.h"

#include <QWidget>

#include <array>
#include <cstdint>

class Canvas;
class Toolbar;
class Palette;
class PressArea;
class Shape;
class SampleLine;
class QMenu;
class QAction;
class DialogHost;

// The main window. It owns the editor state and every control, and its handlers are where
// events enter the program's logic.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // The window's controls, named as the program knows them.
    struct Controls {
        Canvas* Picture1 = nullptr;
        Toolbar* Toolbar1 = nullptr;
        QWidget* Frame1 = nullptr;
        Palette* Picture2 = nullptr;
        Shape* Shape1 = nullptr;
        PressArea* Image1 = nullptr;
        SampleLine* Line1 = nullptr;
        PressArea* Linewidth = nullptr;
        QMenu* mnupt = nullptr;
        std::array<QAction*, 9> pt{}; // pt[1] to pt[8]
    };

    explicit Form1(DialogHost& dialogs, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up; stops at the first step that fails and says whether it ran to the end.
    bool Form_Load(const QString& commandLine);
    // Layout and title.
    void Form_Resize();

    void Picture1_MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    void Picture1_MouseMove(std::int16_t button, std::int16_t shift, float X, float Y);
    void Picture1_MouseUp(std::int16_t button, std::int16_t shift, float X, float Y);
    void Toolbar1_ButtonClick(int index);
    void Picture2_MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    void Image1_Click();
    void Linewidth_MouseDown(std::int16_t button, std::int16_t shift, float X, float Y);
    void pt_Click(int index);

    const EditorState& state() const { return state_; }
    const Controls& ui() const { return ui_; }
    CommonDialog& cd() { return cd_; }
    const Twips& twips() const { return twips_; }
    // Tests give the air brush a fixed sequence.
    void UseRandomSource(RandomSource& random) { random_ = &random; }

    // The arguments after the program name, byte for byte, joined by single spaces.
    static QString CommandLineText(const QList<QByteArray>& arguments);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    ToolContext Tools();

    DialogHost& dialogs_;
    Twips twips_;
    EditorState state_;
    Controls ui_;
    CommonDialog cd_;
    TimeSeededRandom generator_;
    RandomSource* random_ = &generator_;
};

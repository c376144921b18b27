#pragma once

#include "app/Layout.h"
#include "core/CommonDialog.h"
#include "core/Document.h"
#include "core/EditorState.h"
#include "tools/ToolContext.h"
#include "tools/Random.h"
#include "view/Zoom.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class Canvas;
class Toolbar;
class Palette;
class PressArea;
class Shape;
class SampleLine;
class QMenu;
class QAction;
class QScrollBar;
class DialogHost;
class Keeper;
class Slot;
class ClipboardImage;
class QMimeData;
struct FileContext;
struct KeptInfo;
struct FileOutcome;

// The main window. It owns the document, the editor state and every control, and its handlers
// are where events enter the program's logic.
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
        QScrollBar* HScroll1 = nullptr; // shown while the zoomed canvas is wider than its area
        QScrollBar* VScroll1 = nullptr; // and taller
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
    // A wheel over the canvas: with Ctrl it zooms about the pointer, with Shift it scrolls
    // sideways, else up and down.
    void Picture1_Wheel(QPoint angleDelta, QPoint pixelDelta, std::int16_t shift, QPointF position);

    // Undo and redo of the canvas's changes (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y). They do nothing
    // while a mouse button is held on the canvas, as the other keys.
    void Undo();
    void Redo();
    // Opens a picture file as Load does with it, for a file dropped on the window.
    void OpenDropped(const QString& path);
    // The zoom keys: one level up or down, or back to 1:1 (steps 0), about the keyboard pointer
    // while it shows and the mouse has not moved since its keys were used, else about the mouse
    // pointer when it is over the canvas, else about the middle of what is shown. The view then
    // keeps the keyboard pointer in sight.
    void ZoomKey(int steps);
    // The level the canvas is shown at.
    int Zoom() const;
    // Offers back each drawing kept by a window no longer running, once the window is up.
    void OfferKeptCopies();
    // Ends a stroke still held and keeps what no file holds, as a close does; for a program
    // about to end without one.
    void KeepBeforeEnd();
    // The clipboard (Ctrl+C, Ctrl+V) and Export (Ctrl+Shift+S). They do nothing while a mouse
    // button is held on the canvas. Copy puts the canvas on the clipboard; Paste lays a
    // picture from it over the canvas, or opens the one picture file it names.
    void Copy();
    void Paste();
    void Export();
    // Pastes what a drop or the clipboard holds, as Ctrl+V pastes it.
    void PasteOffered(const QMimeData* mime);

    const EditorState& state() const { return state_; }
    Document& document() { return document_; }
    const Document& document() const { return document_; }
    // The window's controls. The width menu is made when it is first needed, at the first press
    // on the sample line or choice of a width; asking for the controls makes it too.
    const Controls& ui();
    CommonDialog& cd() { return cd_; }
    const Twips& twips() const { return twips_; }
    Keeper& keeper() { return *keeper_; }
    // Tests give the air brush a fixed sequence.
    void UseRandomSource(RandomSource& random) { random_ = &random; }

    // The arguments after the program name, byte for byte, joined by single spaces.
    static QString CommandLineText(const QList<QByteArray>& arguments);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateWidthMenu();
    void ConnectHandlers();
    void ConnectKeyboardPointer();
    void CreateShortcuts();
    ToolContext Tools();
    // A key's command, unless a button is held on the canvas, the mouse's or the keyboard's.
    bool KeysWork() const { return held_ == 0; }
    // Undoes the last step done, or redoes the last undone.
    void Revert(bool undo);
    FileContext Files();
    // Tells what a file command could not do, and retitles the window for a new name.
    void ShowOutcome(const FileOutcome& outcome);
    void CreateScrollBars();
    // Shows the canvas at a level, the position in the canvas control kept where it is.
    void ZoomTo(int level, QPointF about);
    // Lays out the canvas's area: the canvas alone at 1:1; while zoomed, the view of it and the
    // scroll bars it needs, the view held to the canvas.
    void PlaceView(QSize area, const ViewTransform& view);
    // Moves the view by whole logical pixels, or to a scroll bar's place.
    void ScrollBy(QPoint delta);
    void ScrollBarMoved();
    // Scrolls the zoomed view as little as brings a canvas pixel's whole block into it, with a
    // margin round it where the view has room.
    void ShowPixel(QPoint pixel);
    // Lays a kept drawing on the canvas as an Open does, at the canvas size it had. False with
    // `damage` saying why when the copy cannot be read; false with it empty, and the slot left
    // for the next start, when it could not be laid on the canvas.
    bool RestoreKept(Slot& slot, const KeptInfo& info, QString& damage);

    DialogHost& dialogs_;
    Twips twips_;
    Document document_;
    std::unique_ptr<Keeper> keeper_; // after the document, so that it goes first
    EditorState state_;
    std::int16_t held_ = 0; // the buttons held on the canvas
    QString startupMessage_; // why the command-line picture did not open, told once shown
    Controls ui_;
    CommonDialog cd_;
    TimeSeededRandom generator_;
    RandomSource* random_ = &generator_;
    WheelSteps wheelZoom_;
    QPointF wheelScroll_; // what the wheel scrolled short of a whole pixel
    QPointer<ClipboardImage> copied_; // the canvas last copied, while the clipboard holds it
    QString exportName_;             // the name Export was last given
};

#include "app/Form1.h"

#include "app/CanvasAccessible.h"
#include "app/Keeper.h"
#include "core/NativePath.h"

#include "panel/icons/LineWidthIcon.h"
#include "panel/Palette.h"
#include "panel/PopupMenu.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"
#include "panel/Shape.h"
#include "panel/Toolbar.h"
#include "panel/WidthMenuStyle.h"
#include "view/Canvas.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>

#include <utility>

Form1::Form1(DialogHost& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs),
      twips_(Twips::ForDpi(logicalDpiX(), logicalDpiY())),
      keeper_(std::make_unique<Keeper>(document_, *this, dialogs, [this] { return !KeysWork(); })),
      cd_(dialogs)
{
    setObjectName("Form1");
    setWindowTitle("Form1");
    InstallCanvasAccessible();
    CreateControls();
    CreateShortcuts();
    setAcceptDrops(true);
    resize(twips_.X(4800), twips_.Y(4665));
    setMinimumSize(MinimumFormSize(twips_));
}

// The canvas shows the document's surface, which goes before the window's children do.
Form1::~Form1() { delete std::exchange(ui_.Picture1, nullptr); }

void Form1::CreateControls()
{
    const Twips& t = twips_;
    auto place = [&t](QWidget* w, const Design::TwipRect& r) {
        w->setGeometry(t.Rect(r.left, r.top, r.width, r.height));
    };

    ui_.Picture1 = new Canvas(document_.surface(), this);
    document_.surface().Resize(t.Rect(0, 0, 3495, 4500).size());
    ui_.Picture1->FitSurface();
    CreateScrollBars();

    ui_.Toolbar1 = new Toolbar(this);
    place(ui_.Toolbar1, Design::Toolbar1);

    // The side panel lies in front of the tool strip's band.
    ui_.Frame1 = new QWidget(this);
    ui_.Frame1->setObjectName("Frame1");
    ui_.Frame1->setAccessibleName("Side panel");
    ui_.Frame1->setAutoFillBackground(true);
    place(ui_.Frame1, Design::Frame1);

    ui_.Picture2 = new Palette(t.perPixelX, ui_.Frame1);
    place(ui_.Picture2, Design::Picture2);
    ui_.Picture2->SetHeight(ui_.Picture2->height());

    ui_.Shape1 = new Shape(ui_.Frame1);
    place(ui_.Shape1, Design::Shape1);
    ui_.Picture2->FollowSwatch(ui_.Shape1);
    ui_.Image1 = new PressArea(ui_.Frame1);
    ui_.Image1->setObjectName("Image1");
    ui_.Image1->setAccessibleName("Colour");
    place(ui_.Image1, Design::Image1);

    ui_.Line1 = new SampleLine(QPoint(t.X(Design::Line1X1), t.Y(Design::Line1Y)),
                               t.X(Design::Line1X2), ui_.Frame1);
    ui_.Linewidth = new PressArea(ui_.Frame1);
    ui_.Linewidth->setObjectName("Linewidth");
    ui_.Linewidth->setAccessibleName("Line width");
    place(ui_.Linewidth, Design::Linewidth);
    ui_.Frame1->raise();
    // The keyboard goes down the window: the tool strip, then the side panel from the top.
    setTabOrder(ui_.Toolbar1->Button(Toolbar::ButtonCount), ui_.Linewidth);
    setTabOrder(ui_.Linewidth, ui_.Image1);
    setTabOrder(ui_.Image1, ui_.Picture2);
    ConnectHandlers();
}

// Nothing of the menu shows before a press on the sample line, so start-up makes none of it.
void Form1::CreateWidthMenu()
{
    if (ui_.mnupt)
        return;
    ui_.mnupt = new PopupMenu(QStringLiteral("ptsizes"), this);
    ui_.mnupt->setObjectName("mnupt");
    ui_.mnupt->setAccessibleName("Line width");
    ui_.mnupt->setStyle(new WidthMenuStyle(ui_.mnupt)); // the menu owns it
    for (int i = 1; i <= 8; ++i) {
        QAction* item = ui_.mnupt->addAction(QStringLiteral("%1pt").arg(i));
        item->setObjectName(QStringLiteral("pt%1").arg(i));
        item->setCheckable(true);
        item->setIcon(LineWidthIcon(i));
        connect(item, &QAction::triggered, this, [this, i] { pt_Click(i); });
        ui_.pt[std::size_t(i)] = item;
    }
}

const Form1::Controls& Form1::ui()
{
    CreateWidthMenu();
    return ui_;
}

QString Form1::CommandLineText(const QList<QByteArray>& arguments)
{
    return PathFromNative(arguments.mid(1).join(' '));
}

void Form1::Form_Resize()
{
    const QString& docName = document_.docName();
    const FormLayout layout = LayOut(size(), twips_, docName);
    // While zoomed the canvas keeps its size, and the window shows more or less of it. A canvas
    // that cannot grow keeps its size, and the title tells that size.
    if (Zoom() == 1) {
        document_.surface().Resize(layout.canvas);
        ui_.Picture1->FitSurface();
    }
    PlaceView(layout.canvas, ui_.Picture1->View());
    const QString title = Title(docName, document_.surface().Size(), Zoom());
    ui_.Toolbar1->setGeometry(layout.toolbar);
    ui_.Frame1->move(layout.frame.topLeft());
    ui_.Picture2->SetHeight(layout.picture2Height);
    // "[*]" in a name would otherwise be taken for the modified-document mark.
    setWindowTitle(DisplayPath(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    Form_Resize();
    // A picture named on the command line that did not open is told once the window is up.
    if (!startupMessage_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            dialogs_.Message(this, std::exchange(startupMessage_, QString()));
        });
}

void Form1::closeEvent(QCloseEvent* event)
{
    KeepBeforeEnd();
    QWidget::closeEvent(event);
}

void Form1::KeepBeforeEnd()
{
    // Nothing asks before closing: what no file holds is kept instead, a stroke still held too.
    if (held_)
        document_.EndStep();
    keeper_->Close();
}

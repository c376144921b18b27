#include "panel/Accessible.h"

#include "panel/MenuAccessible.h"
#include "panel/PaletteAccessible.h"
#include "panel/PaletteCells.h"
#include "panel/Palette.h"
#include "panel/PressArea.h"
#include "panel/SampleLine.h"
#include "panel/Shape.h"
#include "panel/ToolButton.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// A control whose role Qt cannot guess, with a description read from the control and a press
// where it acts. One class for all of them keeps start-up lean.
class Described final : public QAccessibleWidget {
public:
    using Describe = QString (*)(const QWidget&);
    using Press = void (*)(QWidget&);
    struct Traits {
        QAccessible::Role role;
        Describe describe = nullptr;
        Press press = nullptr;
    };
    Described(QWidget* w, Traits traits) : QAccessibleWidget(w, traits.role), traits_(traits) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && traits_.describe)
            return traits_.describe(*widget());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        const QStringList own = traits_.press ? QStringList{pressAction()} : QStringList{};
        return own + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override
    {
        if (traits_.press && actionName == pressAction())
            traits_.press(*widget());
        else
            QAccessibleWidget::doAction(actionName);
    }
    // A button that stays pressed is one choice of a set; it may become one after it is made.
    QAccessible::Role role() const override
    {
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        return button && button->isCheckable() ? QAccessible::RadioButton : QAccessibleWidget::role();
    }
    // A button of the strip tells whether it stays pressed, and whether it is.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            s.checkable = button->isCheckable();
            s.checked = button->isChecked();
            s.pressed = button->isDown();
        }
        return s;
    }
    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        return traits_.press && actionName == pressAction() ? QStringList{QStringLiteral("Space")}
                                                            : QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    Traits traits_;
};

QString SwatchColour(const QWidget& w) { return ColourName(static_cast<const Shape&>(w).FillColor()); }

QString LineWidth(const QWidget& w)
{
    const int width = static_cast<const SampleLine&>(w).BorderWidth();
    return width == 1 ? QStringLiteral("1 pixel") : QStringLiteral("%1 pixels").arg(width);
}

// What may show a modal dialog runs once the screen reader has had its answer: a reader that
// waits for the answer would otherwise stall until the dialog closes.
void Soon(QWidget& w, void (*run)(QWidget&))
{
    QMetaObject::invokeMethod(&w, [&w, run] { run(w); }, Qt::QueuedConnection);
}

// The swatch's area opens the colour dialog, the sample line's pops up the width menu.
void Activate(QWidget& w)
{
    Soon(w, [](QWidget& area) { static_cast<PressArea&>(area).Activate(); });
}

// A click, as the mouse makes it: a tool is chosen through the strip's own handler at once,
// and save and load, which show a dialog, run soon.
void Click(QWidget& w)
{
    auto& button = static_cast<QAbstractButton&>(w);
    if (button.isCheckable())
        button.click();
    else
        Soon(w, [](QWidget& b) { static_cast<QAbstractButton&>(b).click(); });
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (className == QLatin1String("Palette"))
        return new PaletteAccessible(static_cast<Palette*>(w));
    if (className == QLatin1String("PressArea"))
        return new Described(w, {QAccessible::Button, nullptr, Activate});
    if (className == QLatin1String("Toolbar"))
        return new Described(w, {QAccessible::ToolBar});
    if (className == QLatin1String("Shape"))
        return new Described(w, {QAccessible::Graphic, SwatchColour});
    if (className == QLatin1String("SampleLine"))
        return new Described(w, {QAccessible::Graphic, LineWidth});
    // The tools choose one of a set; save and load run at once.
    if (className == QLatin1String("ToolButton"))
        return new Described(w, {QAccessible::Button, nullptr, Click});
    if (className == QLatin1String("StripRule"))
        return new Described(w, {QAccessible::Separator});
    if (className == QLatin1String("PopupMenu"))
        return new MenuAccessible(static_cast<QMenu*>(w));
    // The program's own windows; Qt's dialogs keep theirs.
    if (w->isWindow() && !qobject_cast<QDialog*>(w) && className == QLatin1String(w->metaObject()->className()))
        return new WindowAccessible(w);
    return nullptr;
}

// Before any control is made: an interface Qt made without the factory would be kept for good.
void InstallFactory() { QAccessible::installFactory(Factory); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFactory)

void AnnounceFocus(QWidget* control, int child)
{
    if (!QAccessible::isActive() || !control->hasFocus())
        return;
    QAccessibleEvent event(control, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void AnnounceFocusSoon(QWidget* control, int child)
{
    if (!QAccessible::isActive())
        return;
    QTimer::singleShot(0, control, [control = QPointer<QWidget>(control), child] {
        if (control)
            AnnounceFocus(control, child);
    });
}

void AnnounceDescription(QWidget* control)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void AnnounceOpen(QWidget* popup, bool open)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(popup, open ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&event);
}

void AnnounceSelection(QWidget* control, int child, bool selected)
{
    if (!QAccessible::isActive() || child < 0)
        return;
    QAccessibleEvent event(control, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

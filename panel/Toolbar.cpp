#include "panel/Toolbar.h"

#include "core/EditorState.h"
#include "panel/ToolButton.h"
#include "panel/icons/ToolIcons.h"

namespace {

constexpr int SeparatorHeight = 6;
constexpr int Margin = 2;

} // namespace

QString Toolbar::TooltipText(int index)
{
    if (index == SaveButton)
        return QStringLiteral("save");
    if (index == LoadButton)
        return QStringLiteral("Load");
    if (const auto tool = Tools::ForButton(index))
        return QString::fromLatin1(tool->tooltip);
    return {};
}

QString Toolbar::AccessibleName(int index)
{
    // The tooltip keeps its old spelling; a screen reader says plainly what the tool draws.
    if (const auto tool = Tools::ForButton(index); tool && tool->code == Tools::Rounded)
        return QStringLiteral("Rounded rectangle");
    return TooltipText(index);
}

Toolbar::Toolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName("Toolbar1");
    setAccessibleName("Tools");
    setAutoFillBackground(true);
    int y = Margin;
    int column = 0;
    for (int index = 1; index <= ButtonCount; ++index) {
        QWidget* widget = nullptr;
        if (IsSeparator(index)) {
            if (column == 1) { // a rule always starts a row of its own
                column = 0;
                y += ButtonHeight;
            }
            auto* rule = new StripRule(this);
            rule->setGeometry(Margin, y, 2 * ButtonWidth, SeparatorHeight);
            y += SeparatorHeight;
            widget = rule;
        } else {
            auto* button = new ToolButton(this);
            button->setObjectName(QStringLiteral("Button%1").arg(index));
            button->setToolTip(TooltipText(index));
            button->setAccessibleName(AccessibleName(index));
            button->setIcon(ToolIcon(index));
            button->setIconSize(QSize(16, 16));
            button->setAutoRaise(true);
            button->setCheckable(IsTwoState(index));
            button->setGeometry(Margin + column * ButtonWidth, y, ButtonWidth, ButtonHeight);
            connect(button, &QToolButton::clicked, this, [this, index] { emit ButtonClick(index); });
            if (++column == 2) {
                column = 0;
                y += ButtonHeight;
            }
            widget = button;
        }
        buttons_[std::size_t(index - 1)] = widget;
    }
}

QAbstractButton* Toolbar::Button(int index) const
{
    if (index < 1 || index > ButtonCount || IsSeparator(index))
        return nullptr;
    return static_cast<QAbstractButton*>(buttons_[std::size_t(index - 1)]);
}

int Toolbar::Value(int index) const
{
    if (index < 1 || index > ButtonCount)
        return 0;
    if (const QAbstractButton* button = Button(index))
        return button->isCheckable() ? int(button->isChecked()) : int(button->isDown());
    return separatorValues_[std::size_t(index - 1)];
}

bool Toolbar::SetValue(int index, int value)
{
    if (index < 1 || index > ButtonCount || (value != 0 && value != 1))
        return false;
    if (QAbstractButton* button = Button(index)) {
        if (button->isCheckable())
            button->setChecked(value == 1);
        else
            button->setDown(value == 1);
    } else {
        separatorValues_[std::size_t(index - 1)] = value;
    }
    return true;
}

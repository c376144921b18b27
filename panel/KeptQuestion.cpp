#include "panel/KeptQuestion.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

KeptAnswer AskKeptQuestion(QWidget* parent, const QString& question)
{
    // A message box takes Escape and the close button only with a button to give them to;
    // this question gives them neither answer.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("daub"));
    auto* icon = new QLabel(&dialog);
    const int side = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &dialog).pixmap(side));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(question, &dialog);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* restore = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    QPushButton* discard = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
    restore->setDefault(true);
    constexpr int Discarded = QDialog::Accepted + 1;
    QObject::connect(restore, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(discard, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(Discarded); });

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 50);

    switch (dialog.exec()) {
    case QDialog::Accepted:
        return KeptAnswer::Restore;
    case Discarded:
        return KeptAnswer::Discard;
    default:
        return KeptAnswer::Keep;
    }
}

#pragma once

#include "core/DialogHost.h"

class QWidget;

// The question that offers a kept drawing back, with a "Restore" button, the default, and a
// "Discard" button; Escape or closing it keeps the drawing for the next start.
KeptAnswer AskKeptQuestion(QWidget* parent, const QString& question);

#pragma once

#include "Session.h"

#include <QString>

// The drawing that a close request follows: a Draw stroke, an Oval, a palette press and a Fill
// of the oval, each checked on the screen. Empty when all of it showed, else what did not.
QString DrawBeforeClosing(Session& session);

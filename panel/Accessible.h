#pragma once

class QWidget;

// What screen readers learn about the window's own controls: a role for each, a name, the
// action a control carries out. The interfaces are handed to Qt from its start on.

// Tells screen readers that the keyboard is now on a child item of a control.
void AnnounceFocus(QWidget* control, int child);
// The same, once the focus change under way has been told, so that the item comes last.
void AnnounceFocusSoon(QWidget* control, int child);
// Tells screen readers that what a control describes has changed.
void AnnounceDescription(QWidget* control);
// Tells screen readers that a pop-up joins the children of its window as it opens, and leaves
// them as it closes, for those that keep a copy of the tree.
void AnnounceOpen(QWidget* popup, bool open);
// Tells screen readers that a child item of a control has become chosen, or is no longer; no
// item when child is -1.
void AnnounceSelection(QWidget* control, int child, bool selected);

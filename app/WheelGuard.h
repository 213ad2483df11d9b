// Scrolling a panel with the mouse wheel: the pop-up menus, number fields and tab bars under the
// pointer take the wheel only once they have the keyboard focus, so scrolling past them changes nothing.
#pragma once

class QWidget;

// Guards every pop-up menu, spin box and tab bar inside root (made so far). Their wheel events
// go on to the scroll area unless the control has the focus; a click still gives them the focus,
// the wheel alone never does.
void guardWheelOfControlsIn(QWidget* root);

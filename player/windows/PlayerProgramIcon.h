// The player's program icon, big (32 px) and small (16 px): every window and
// dialog of the player carries it. A minimised window is not painted by Qt
// (it is not exposed); the window system shows this icon for it instead.
#pragma once

#include <QIcon>

QIcon PlayerProgramIcon();

#include "player/windows/PlayerProgramIcon.h"

QIcon PlayerProgramIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/skin/program-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/skin/program-32.png"), QSize(32, 32));
    return icon;
}

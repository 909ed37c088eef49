// icons.cpp: the Qt icon of a window class's icon handle. The program's
// icon is the one its desktop entry and the hicolor theme hold (an SVG,
// drawn by Qt's SVG icon engine at every size the desktop asks for), not a
// resource linked into the program.
#include "platform/user/icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace win16u {

namespace {

const HICON kApplicationIcon = static_cast<HICON>(reinterpret_cast<uintptr_t>(IDI_APPLICATION));

} // namespace

QIcon IconOf(HICON icon) {
    if (icon != kApplicationIcon)
        return {};
    return QIcon::fromTheme(QGuiApplication::desktopFileName());
}

void AddProgramIconFolder() {
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/icons");
    QStringList paths = QIcon::themeSearchPaths();
    if (QDir(folder).exists() && !paths.contains(QDir::cleanPath(folder))) {
        paths.append(QDir::cleanPath(folder));
        QIcon::setThemeSearchPaths(paths);
    }
}

} // namespace win16u

// icons.cpp: the Qt icon of a window class's icon handle. The program's
// icon is the one its desktop entry and the hicolor theme hold (an SVG,
// drawn by Qt's SVG icon engine at every size the desktop asks for), not a
// resource linked into the program. A frame gets it once its first frame is
// on the screen.
#include "platform/user/icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace win16u {

namespace {

const HICON kApplicationIcon = static_cast<HICON>(reinterpret_cast<uintptr_t>(IDI_APPLICATION));

// The frame's dynamic property that holds the icon still to be set.
constexpr char kPendingIcon[] = "win16PendingIcon";
constexpr int kIconWithinMs = 1000;

void setPendingIcon(QWidget *frame) {
    const QVariant icon = frame->property(kPendingIcon);
    if (!icon.isValid())
        return;
    frame->setProperty(kPendingIcon, QVariant());
    frame->setWindowIcon(IconOf(static_cast<HICON>(icon.toUInt())));
}

} // namespace

void SetIconAfterFirstPaint(QWidget *frame, HICON icon) {
    if (icon != kApplicationIcon)
        return; // no icon of its own: the desktop shows its own
    frame->setProperty(kPendingIcon, static_cast<uint>(icon));
    QPointer<QWidget> f(frame);
    QTimer::singleShot(kIconWithinMs, frame, [f] {
        if (f)
            setPendingIcon(f);
    });
}

void IconAfterPaint(QWidget *frame) {
    if (!frame || !frame->property(kPendingIcon).isValid())
        return;
    // Queued, so that the painted frame reaches the screen first.
    QPointer<QWidget> f(frame);
    QMetaObject::invokeMethod(
        frame,
        [f] {
            if (f)
                setPendingIcon(f);
        },
        Qt::QueuedConnection);
}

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

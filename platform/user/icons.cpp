// icons.cpp: LoadIcon, and the Qt icon of a loaded program icon. A stock
// icon's handle is its resource number; a program icon's comes from
// LoadedResources.
#include "platform/user/icons.h"

#include "platform/resource.h"
#include "platform/user/loaded_resources.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace win16u {

namespace {

LoadedResources<IconDef> &loadedIcons() {
    static LoadedResources<IconDef> icons(0x3800);
    return icons;
}

} // namespace

QIcon IconOf(HICON icon) {
    const IconDef *def = loadedIcons().DefOf(icon);
    if (!def)
        return {};
    QSvgRenderer svg(QByteArray(def->svg, static_cast<qsizetype>(def->size)));
    if (!svg.isValid())
        return {};
    QIcon result;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

} // namespace win16u

using namespace win16u;

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon) {
    if (!hInstance)
        return IS_INTRESOURCE(lpszIcon) ? static_cast<HICON>(reinterpret_cast<uintptr_t>(lpszIcon))
                                        : 0;
    const IconDef *def = FindIcon(hInstance, lpszIcon);
    return def ? loadedIcons().HandleOf(def) : 0;
}

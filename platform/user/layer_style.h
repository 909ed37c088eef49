// layer_style.h: the application style of the layer's windows.
#pragma once

class QStyle;

namespace win16u {

// The platform's own style, except that the icons of tool bar extension
// buttons (every menu bar makes one, shown only when the titles do not fit)
// are read from their image files when first drawn, not when the bar is made.
QStyle *MakeLayerStyle();

} // namespace win16u

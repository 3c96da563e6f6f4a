#pragma once
// The program icon (a bevelled button drawn by the program's own shader): 32 x 32 in 16
// colours, and 48, 64, 128 and 256 pixels for large displays. The pictures live in the
// resources compiled into tessaly_ui.

#include <QIcon>

class AppIcon {
public:
    /// The sizes of the icon's pictures, in pixels (square).
    static constexpr int kSizes[] = {32, 48, 64, 128, 256};

    /// Every size of the icon; the application sets it as the icon of all its windows.
    /// The pictures are decoded when a picture of the icon is first asked for.
    static QIcon icon();
    /// The same icon with its pictures decoded now.
    static QIcon decodedIcon();

    /// Registers the resources (pictures, icons) of tessaly_ui. tessaly_ui is a static
    /// library, so its resources must be pulled in explicitly; calling this more than
    /// once is harmless.
    static void initResources();
};

#pragma once
// The application's style with a shorter least thumb length for scroll bars. The short
// vertical caption slider (57 pixels for a range of about two hundred) would otherwise show a thumb
// that fills its track, so its position could not be seen and a drag of one pixel
// jumped by a third of the range.

#include <QProxyStyle>

class SmallThumbStyle : public QProxyStyle {
public:
    /// The least thumb length in pixels.
    static constexpr int kMinThumb = 6;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

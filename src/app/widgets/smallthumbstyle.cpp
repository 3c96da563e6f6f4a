/*
 * Answers the scroll bars' least thumb length with its own constant and forwards other metrics to
 * the base style.
 */
#include "app/widgets/smallthumbstyle.h"

int SmallThumbStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (metric == PM_ScrollBarSliderMin) {
        return kMinThumb;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

/*
 * Makes the picture list once on demand and cuts icon strips into squares.
 */
#include "app/ImageListManager.h"

QList<QImage> TImageListManager::GetImageList()
{
    if (!m_created) {
        // Set apart from the list, so an empty result also counts as made.
        m_created = true;
        m_images = CreateImageList();
    }
    return m_images;
}

QList<QImage> SplitIconStrip(const QImage& strip, QRgb transparent)
{
    QList<QImage> icons;
    const int size = strip.height();
    if (strip.isNull() || size <= 0) return icons;
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // A remainder narrower than one icon is dropped: a 40 x 16 strip yields icons at 0 and 16.
    for (int x = 0; x + size <= argb.width(); x += size) {
        QImage icon = argb.copy(x, 0, size, size);
        for (int py = 0; py < size; ++py) {
            auto* line = reinterpret_cast<QRgb*>(icon.scanLine(py));
            for (int px = 0; px < size; ++px) {
                if ((line[px] & 0x00FFFFFF) == (transparent & 0x00FFFFFF)) line[px] = 0;
            }
        }
        icons.append(icon);
    }
    return icons;
}

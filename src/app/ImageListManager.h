#pragma once

#include "interfaces/AppInterfaces.h"

// The base of the product's image-list manager: one list of 16 x 16 element
// pictures, made on first use. Aggregated by the program object, whose
// reference count it shares; the program object owns it.
class TImageListManager : public Implements<TAggregatedObject, IImageListManager> {
public:
    explicit TImageListManager(IInterface* controller) : Implements(controller) {}
    ZELVO_CLASS(TImageListManager)

    QList<QImage> GetImageList() override;
    // 255 here: no element has a picture.
    int GetImageIndex(IInterface* element) override { return 255; }

protected:
    // Fills the list; empty here.
    virtual QList<QImage> CreateImageList() { return {}; }

private:
    bool m_created = false;
    QList<QImage> m_images;
};

// Cuts a strip of square icons (height = icon size) into single icons, with
// the given colour made transparent.
QList<QImage> SplitIconStrip(const QImage& strip, QRgb transparent);

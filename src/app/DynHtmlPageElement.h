#pragma once

// A page made on the spot: the main window shows the given text as a web
// page (an address of the makers' web host, for instance).

#include "core/UniqueElement.h"

class TDynHtmlPageElement : public Implements<TUniqueElement, IViewElement> {
public:
    // Keeps the text; the element gets a fresh ID.
    explicit TDynHtmlPageElement(const QString& html);
    ZELVO_CLASS(TDynHtmlPageElement)

    int LoadData() override { return 0; }
    virtual TGUID GetKindIID() { return TGUID(); }

    TGUID GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;
    ComPtr<ISynchronizationAble> GetSynchronization() override;
    // 3: a web page.
    int GetPageKind() override { return 3; }
    Variant GetPageData() override;
    TGUID GetTypeID() override { return TUniqueElement::GetTypeID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override;

private:
    QString m_html;
};

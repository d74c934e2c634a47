#pragma once

// The page the window opens on when no home page is saved (or the saved one
// no longer resolves): the book's name, who is logged in, and a link to
// each of the book's top objects the user may see.

#include "interfaces/AppInterfaces.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "core/UniqueElement.h"

class TBookHomePage : public Implements<TUniqueElement, IViewElement> {
public:
    explicit TBookHomePage(ISqlAccountBookElement* book);
    ZELVO_CLASS(TBookHomePage)

    int LoadData() override { return 0; }
    TGUID GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }
    QString GetTypeCaption() override { return QStringLiteral("主页"); }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    // 0: an HTML page.
    int GetPageKind() override { return 0; }
    Variant GetPageData() override;
    TGUID GetTypeID() override { return TUniqueElement::GetTypeID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }

private:
    ComPtr<ISqlAccountBookElement> m_book;
};

ComPtr<IInterface> NewBookHomePage(ISqlAccountBookElement* book);

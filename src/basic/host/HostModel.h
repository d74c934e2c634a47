#pragma once

// Host models (EModel): the machine types a customer's machines are recorded
// under, each with its product name, maker, reference price, the engine
// models it comes with and its optional configurations, filed in the model
// folders (EModel_Folder) under the manager "主机型号". The name is the
// model's identity once it exists: the dialog does not offer it for a change
// and the update does not write it.

#include "basic/BasicFolder.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// The host models' kind GUID: the manager's ID, the first part of every
// model path, the models' right group.
inline constexpr TGUID kModelKindIID = KindID(TKind::Models);

const TBaseElementKind* ModelKind();

class TModelElement : public Implements<TBasicElement, IModelElement, IHrefElement> {
public:
    explicit TModelElement(const TBaseElementKind* kind = ModelKind()) : Implements(kind) {}
    ZELVO_CLASS(TModelElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    // Model name, CR LF, product name; searched by text and pinyin initials.
    QString GetDescription() override;
    QString GetFilterText() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("主机型号"); }
    // The picture: 1 for a name with "ZL", else 2 with "SK", else 0 (letter
    // case counts).
    int GetTypedStatus() override;

    // IModelElement
    QString GetModelName() override { return FieldText(QStringLiteral("ModelName")); }
    QString GetProductName() override { return FieldText(QStringLiteral("ProductName")); }
    QStringList GetEngineModelList() override;
    Currency GetStandPrice() override { return Field(QStringLiteral("StandPrice")).toCurrency(); }
    QString GetDisposeList() override { return FieldText(QStringLiteral("DisposeList")); }

    // IHrefElement: "{kind}.items[{IID}]".
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://quillmartui.dll/HOSTMODELELEMENT.BMP"); }

    // The card: model, product, maker and remarks in a table, the creation
    // date below; every value as text.
    Variant GetPageData() override;
};

// The class the model folders list.
class TAdvModelElement : public TModelElement {
public:
    using TModelElement::TModelElement;
    ZELVO_CLASS(TAdvModelElement)
};

class TModelFolder : public TBasicFolder<TModelFolder, IModelFolder> {
public:
    explicit TModelFolder(const TBaseElementKind* kind = ModelKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TModelFolder)

    QString GetFolderKindCaption() override { return QStringLiteral("主机型号"); }
    // The folder's own commands only: models keep the order they were
    // made in, no command of the model folders writes it.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override
    {
        return TZelvoDBPathFolder::GetMenuItems(items, kind, onChange);
    }
};

// The root of the model folders and the node "主机型号".
class TModelManager : public TBasicManager<TModelFolder> {
public:
    TModelManager() : TBasicManager(QStringLiteral("主机型号")) {}
    ZELVO_CLASS(TModelManager)
};

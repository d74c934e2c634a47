#pragma once

// Host models (EModel): the machine types a customer's machines are recorded
// under, each with the engine models it comes with. Kept here as one flat
// list so that hosts can name their model and the entry forms can pick one.

#include "basic/BasicElement.h"
#include "basic/FlatList.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// The host models' kind GUID: their list node, right group and the type
// hosts report for their picture.
inline constexpr TGUID kModelKindIID = KindID(TKind::Models);

const TBaseElementKind* ModelKind();

class TModelElement : public Implements<TBasicElement, IModelElement> {
public:
    explicit TModelElement(const TBaseElementKind* kind = ModelKind()) : Implements(kind) {}
    ZELVO_CLASS(TModelElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    QString GetDescription() override { return FieldText(QStringLiteral("ProductName")); }
    QString GetFilterText() override { return GetCaption() + QLatin1Char(' ') + GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("主机型号"); }

    QString GetModelName() override { return FieldText(QStringLiteral("ModelName")); }
    QStringList GetEngineModelList() override;
};

class TAdvModelElement : public TModelElement {
public:
    using TModelElement::TModelElement;
    ZELVO_CLASS(TAdvModelElement)
};

// Every host model, in the user's order.
class TAllModel : public TFlatRecordList {
public:
    TAllModel();
    ZELVO_CLASS(TAllModel)
};

#pragma once

// A customer's machine (CHostObject) as the book hands it out: read-only,
// loaded for one look-up. Hosts are written only by the intake cards, which
// create a host for an unknown machine, rewrite its engine and warranty data
// and delete it again when the card is voided.

#include "basic/BasicElement.h"
#include "basic/FlatList.h"
#include "product/ZelvoInterfaces.h"

const TBaseElementKind* HostKind();

class THostElement : public Implements<TBasicElement, IHostElement, ITextAble, IHtmlAble, IShortCutElement> {
public:
    explicit THostElement(const TBaseElementKind* kind = HostKind()) : Implements(kind) {}
    ZELVO_CLASS(THostElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    // "model(machine number)"; empty without a model.
    QString GetCaption() override;
    QString GetDescription() override { return GetHostSerialNo(); }
    QString GetTypeCaption() override { return QStringLiteral("主机"); }

    // The model, kept while the host names the same one.
    ComPtr<IModelElement> GetModel();
    ComPtr<IElement> GetHostModel() override;
    QString GetHostSerialNo() override { return FieldText(QStringLiteral("Host_serial_number")); }
    QString GetEngineModel() override { return FieldText(QStringLiteral("Engine_model_Name")); }
    QString GetEngineNo() override { return FieldText(QStringLiteral("Engine_serial_number")); }
    QString GetHostConfiguration() override { return FieldText(QStringLiteral("Disposition")); }
    TDateTime GetCompleteDate() override { return Field(QStringLiteral("CompleteDate")).toDateTime(); }
    QString GetGuaranteSn() override { return FieldText(QStringLiteral("HostGuaranteSn")); }
    QString GetEngineGuaranteSn() { return FieldText(QStringLiteral("EngineGuaranteSn")); }
    QString GetHostComments() { return FieldText(QStringLiteral("Comments")); }
    bool HasSrvAgreement() override;
    ComPtr<IInterface> GetCurrentInCard() override;

    // The current intake card.
    ComPtr<IInterface> GetTarget() override { return GetCurrentInCard(); }

    // "主机型号:...\r\n主机号:...\r\n..." (the task panel's host text).
    int GetText(IProgressTaskCallback* progress, QString& text) override;
    // The same without the two delivery lines.
    int GetHtml(IProgressTaskCallback* progress, QString& html) override;

private:
    QString modelName();
    ComPtr<IModelElement> m_model;
};

// A customer's machines: the hosts of the customer's posted and rechecked
// intake cards, as host rows; the dispatch form picks a host from it.
class TCustHostList : public TFlatRecordList {
public:
    TCustHostList(const TGUID& cust, const QString& custName);
    ZELVO_CLASS(TCustHostList)
    QString GetListSQL() override;

private:
    TGUID m_cust;
};

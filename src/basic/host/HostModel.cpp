#include "basic/host/HostModel.h"

#include <QRegularExpression>

namespace {

TBaseElementKind makeModelKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EModel");
    k.TypeCaption = QStringLiteral("主机型号");
    k.TypeIID = kModelKindIID;
    k.AuthorityIID = kModelKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = TextColumn("ModelName", 30);
    name.Caption = QStringLiteral("主机型号");
    name.Required = true;
    TBaseColumn product = TextColumn("ProductName", 100);
    product.Caption = QStringLiteral("产品名称");
    product.Required = true;
    k.Columns << name << TextColumn("Factory_Name", 30) << product << TextColumn("EngineModelList", 0)
              << TextColumn("DisposeList", 0) << TBaseColumn{.Name = QStringLiteral("StandPrice"), .Type = TBaseColumnType::Money};
    k.CaptionColumn = QStringLiteral("ModelName");
    k.ManagerIID = kModelKindIID;
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime asc");
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvModelElement(kind)); };
    // A host names its model.
    k.References = {{QStringLiteral("CHostObject"), QStringLiteral("Host_model_IID")}};
    k.ListColumns = {ListColumn(QStringLiteral("主机型号"), QStringLiteral("ModelName")),
                     ListColumn(QStringLiteral("产品名称"), QStringLiteral("ProductName")),
                     ListColumn(QStringLiteral("生产厂家"), QStringLiteral("Factory_Name")),
                     ListColumn(QStringLiteral("备注"), QStringLiteral("Comments"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* ModelKind()
{
    static const TBaseElementKind kind = makeModelKind();
    return &kind;
}

QStringList TModelElement::GetEngineModelList()
{
    QStringList lines = FieldText(QStringLiteral("EngineModelList")).split(QRegularExpression(QStringLiteral("\r?\n")));
    lines.removeAll(QString());
    return lines;
}

TAllModel::TAllModel() : TFlatRecordList(ModelKind(), QStringLiteral("主机型号"), QStringLiteral("主机型号")) {}

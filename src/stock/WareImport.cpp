/*
 * Describes ware import to the batch importer and supplies its second source, an XML catalogue
 * fetched over the web. makeWareImport() bundles the cell list, row check, extra insert statements
 * and catalogue reader as callbacks of one TImportKind. Store-room cells are found by index, so
 * wareCells() and wareExtras() must agree on the cell order, while catalogue attributes find their
 * cell by field name. A catalogue passes from ReadWareCatalogue(), which requests it, to
 * LoadWareCatalogueXml(), which turns it into rows.
 */
#include "stock/WareImport.h"

#include <QXmlStreamReader>

#include "app/WebSVRConnection.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/TextUtils.h"
#include "interfaces/Program.h"
#include "product/StockJournal.h"
#include "stock/StockCount.h"
#include "stock/StockShared.h"
#include "vouchers/goods/MovementKinds.h"

using namespace stock;

namespace {

// Cells 0-11 are the ware's, then two per store room.
constexpr int kWareCells = 12;

QList<TImportCell> wareCells(ISqlAccountBookElement* book)
{
    // The length of this list must equal kWareCells, because wareExtras() starts reading
    // store-room cells at that index; a ware column added here needs the constant raised too.
    QList<TImportCell> cells{{QStringLiteral("编号"), QStringLiteral("SerialCode")},
                             {QStringLiteral("原厂编号"), QStringLiteral("FactorySN")},
                             {QStringLiteral("配件名称"), QStringLiteral("WareName")},
                             {QStringLiteral("规格型号"), QStringLiteral("OtherDeploy")},
                             {QStringLiteral("车型"), QStringLiteral("ApplyFor")},
                             {QStringLiteral("产地"), QStringLiteral("Manufacturer_Name")},
                             {QStringLiteral("单位"), QStringLiteral("UnitName")},
                             {QStringLiteral("参考购价"), QStringLiteral("InPrice"), true},
                             {QStringLiteral("零售价"), QStringLiteral("OutPrice"), true},
                             {QStringLiteral("代理价"), QStringLiteral("AgentPrice"), true},
                             {QStringLiteral("图释路径"), QStringLiteral("ImgURL")},
                             {QStringLiteral("备注"), QStringLiteral("Comments")}};
    // With two store rooms the first gets cells 12 (quantity) and 13 (position), the second 14 and
    // 15. Both cells of a room carry its id and an empty field name; the money flag is what tells
    // them apart later.
    for (const ComPtr<IStoreRoomElement>& room : AllStoreRooms(book)) {
        const QString caption = Caption(room.get());
        const TGUID id = IdOf(room.get());
        cells << TImportCell{caption + QStringLiteral("库存"), QString(), true, id}
              << TImportCell{caption + QStringLiteral("仓位"), QString(), false, id};
    }
    return cells;
}

void checkWare(TImportRow& row, QStringList& reasons)
{
    // The cast result is used without a test, so the kind's NewRow has to supply records derived
    // from TWareElement.
    auto* ware = dynamic_cast<TWareElement*>(row.Record());
    if (ware->GetWareName().isEmpty()) reasons << QStringLiteral("配件名称不能为空");
    const QString code = ware->GetSerialCode();
    // Reasons add up, so a row lacking both name and code gets two. An empty code is not looked up
    // as a duplicate.
    if (code.isEmpty()) reasons << QStringLiteral("配件编号为空");
    else if (ware->SerialCodeExists(code)) reasons << QStringLiteral("配件编号重复");
}

// What the insert of a new ware adds: its storage positions, and one
// opening-stock row per store room with a quantity.
QStringList wareExtras(TImportRow& row)
{
    TDBBaseElement* ware = row.Record();
    ComPtr<ISqlAccountBookElement> book = ware->GetAccountBook();
    ComPtr<ISqlDataConn> conn = ware->GetConnection();
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    QStringList texts;
    // The journal rows are the product book's to make: without one the
    // ware is not saved at all.
    if (!zelvo) throw Exception(QStringLiteral("账套不能生成期初库存"));
    // The positions of all rooms share one XML text, so each position cell edits this running copy
    // and a single update is written after the loop.
    QString positions = ware->FieldText(QStringLiteral("StockPostionXml"));
    const QString before = positions;
    for (int cell = kWareCells; cell < row.Cells.size(); ++cell) {
        const TImportCell& c = row.Cells[cell];
        // A cell without a value of the row's own leaves that room's position and stock alone.
        if (!row.Own.contains(cell)) continue;
        if (!c.Money) {
            const QString position = VarToStr(row.Own.value(cell));
            if (!position.isEmpty()) positions = WithStockPosition(positions, c.Key, position);
            continue;
        }
        const Currency amount = row.Own.value(cell).toCurrency();
        if (amount == Currency()) continue;
        TWareIORec in;
        in.WareIID = ware->GetID();
        in.Amount = amount;
        // Opening stock is valued at the ware's InPrice: quantity 10 at 2.5 is booked as Amount
        // 10, PerPrice 2.5. The ledger's rowCost() takes PerPrice as the cost of rows of this
        // kind.
        in.PerPrice = ware->Field(QStringLiteral("InPrice")).toCurrency();
        in.StoreRoomIID = c.Key;
        in.OrganType = 2;
        in.CatalogIID = movement::kOpeningStock;
        in.VrDate = book->GetBusinessDate();
        in.Comments = QStringLiteral("批量导入生成期初库存");
        // The movement kind's id also serves as voucher id and voucher type, as the row comes from
        // the import and not from a voucher.
        in.VIID = movement::kOpeningStock;
        in.VTypeIID = movement::kOpeningStock;
        in.VSN = QStringLiteral("期初导入");
        QString sql;
        zelvo->GetWareInRowSQL(in, sql);
        texts << sql;
    }
    // Written only when a position really changed, and placed ahead of the journal statements. The
    // placeholders are numbered: %0 is the ware's id and %1 the XML text, although %1 comes first
    // in the statement.
    if (positions != before)
        texts.prepend(Format(QStringLiteral("update EWare set StockPostionXml=%1:s where IID=%0:s;"),
                             {conn->GuidToSQL(ware->GetID()), conn->StrToSQL(positions)}));
    return texts;
}

bool catalogueFromProgram(TImportCollection* rows, const QString& address, QString& error)
{
    IProgram* program = Program();
    // Without a program the connection stays null, which ReadWareCatalogue() answers with its
    // download error.
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    return ReadWareCatalogue(web.get(), rows, address, error);
}

TImportKind makeWareImport()
{
    TImportKind k;
    k.Kind = WareKind();
    k.RowClass = {"TImprotWareElement", nullptr};
    k.SourceText = QStringLiteral("选择配件目录数据源");
    k.TaskText = QStringLiteral("开始导入配件目录");
    k.StepText = QStringLiteral("正在导入配件目录...");
    k.Cells = wareCells;
    k.Check = checkWare;
    k.NewRow = MakeImportRow<TAdvWareElement>;
    k.InsertExtras = wareExtras;
    k.Catalogue = catalogueFromProgram;
    return k;
}

// The catalogue's attributes that fill import cells, and the one that
// fills a field without a cell.
int cellOfField(const QList<TImportCell>& cells, const QString& field)
{
    // Store-room cells have an empty field name, so a named attribute cannot match one of them.
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].Field == field) return i;
    return -1;
}

}  // namespace

const TImportKind* WareImportKind()
{
    // Built on the first call and kept for the life of the program, so the pointer given to
    // RegisterImportKind() stays valid.
    static const TImportKind kind = makeWareImport();
    return &kind;
}

void RegisterWareImport() { RegisterImportKind(WareImportKind()); }

// Works in two stages: wares are first collected in a local list and handed to rows only after the
// document has ended without error. A refusal halfway through therefore appends nothing.
bool LoadWareCatalogueXml(TImportCollection* rows, const QByteArray& xml, QString& error)
{
    if (xml.size() > kMaxCatalogueBytes) {
        error = QStringLiteral("配件目录过大");
        return false;
    }
    // AgentPrice and ImgURL have import cells but are not listed, so the catalogue does not fill
    // them.
    static const char* const texts[] = {"SerialCode", "FactorySN",  "WareName", "OtherDeploy", "ApplyFor",
                                        "Manufacturer_Name", "UnitName", "InPrice", "OutPrice", "Comments"};
    QXmlStreamReader reader(xml);
    QList<ComPtr<TDBBaseElement>> read;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            // No DTD, so no entity is declared and none expanded.
            error = QStringLiteral("配件目录含有文档类型定义");
            return false;
        }
        if (reader.isEndElement()) --depth;
        if (!reader.isStartElement()) continue;
        // The root is depth 1 and a ware depth 2. For a root with two wares the depth runs 1, 2,
        // 1, 2, 1, 0; anything nested in a ware is skipped below and never counted.
        if (++depth != 2) continue;
        if (read.size() >= kMaxCatalogueWares) {
            error = QStringLiteral("配件目录过大");
            return false;
        }
        ComPtr<TDBBaseElement> element = rows->NewRow();
        auto* row = dynamic_cast<TImportRow*>(element.get());
        row->SheetRow = int(read.size()) + 1;
        const QXmlStreamAttributes a = reader.attributes();
        if (a.hasAttribute(QLatin1String("IID"))) {
            const QString text = a.value(QLatin1String("IID")).toString();
            TGUID id;
            // The attribute holds the id without braces, which the parser is given here. An
            // unreadable or null id is kept as BadGuid, so the row is still listed.
            if (TryStringToGUID(QLatin1Char('{') + text + QLatin1Char('}'), id) && !id.isNull()) element->SetID(id);
            else row->BadGuid = text;
        }
        for (const char* name : texts) {
            const QLatin1String attr(name);
            // A missing attribute leaves the cell untouched, whereas one present but empty sets it
            // to an empty text.
            if (!a.hasAttribute(attr)) continue;
            const int cell = cellOfField(row->Cells, QString::fromLatin1(name));
            if (cell >= 0) row->SetCell(cell, Variant(a.value(attr).toString()));
        }
        if (a.hasAttribute(QLatin1String("BarCode"))) {
            const QString code = a.value(QLatin1String("BarCode")).toString();
            // BarCode has no import cell, so its complaint is filed under -1, which is no cell
            // index. A code of exactly 50 characters is still accepted.
            if (code.size() > 50 || code.contains(QChar(0)))
                row->BadTexts.insert(-1, QStringLiteral("条码 超过 50 个字符"));
            else element->SetField(QStringLiteral("BarCode"), code);
            // Runs after both branches, as neither goes through SetCell().
            row->Recheck();
        }
        read << element;
        reader.skipCurrentElement();
        // skipCurrentElement() has already consumed the ware's end tag, so the loop will not see
        // it and the depth is lowered by hand.
        --depth;
    }
    if (reader.hasError() || depth != 0) {
        error = reader.hasError() ? reader.errorString() : QStringLiteral("配件目录不完整");
        return false;
    }
    for (const ComPtr<TDBBaseElement>& element : read) rows->Append(element.get());
    return true;
}

bool ReadWareCatalogue(IWebSVRConnection* web, TImportCollection* rows, const QString& address, QString& error)
{
    if (!web || address.isEmpty()) {
        error = QStringLiteral("数据下载失败，请重新下载");
        return false;
    }
    // The catalogue is asked over https only; a typed host without a scheme
    // means https.
    QString base = address;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // Trailing slashes are gone by now, so the path appended below does not start with a double
    // one. An address that spells out another scheme keeps it here and is refused by the next
    // check.
    if (!base.contains(QLatin1String("://"))) base = QStringLiteral("https://") + base;
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        error = QStringLiteral("配件目录服务器须使用 https");
        return false;
    }
    const QString url = Format(QStringLiteral("%s/WareList/WareList.Xml"), {base});
    const QString body = Format(QStringLiteral("PathIID=%s"), {UrlEncodeAnsi(rows->FolderID().toString())});
    ComPtr<IXMLHTTPRequest> request = web->PostSyncRequest(url, body, nullptr);
    if (!IsUsableReply(request.get())) {
        error = QStringLiteral("数据下载失败，请重新下载");
        return false;
    }
    return LoadWareCatalogueXml(rows, request->GetResponseBody(), error);
}

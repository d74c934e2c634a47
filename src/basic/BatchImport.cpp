#include "basic/BatchImport.h"

#include <cmath>

#include <QElapsedTimer>

#include "core/CellValues.h"
#include "core/Currency.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "core/TextUtils.h"
#include "data/opclass/PathFolderOP.h"
#include "db/BookStatistics.h"
#include "db/Connection.h"
#include "db/Literals.h"
#include "data/opclass/SqlOp.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "interfaces/Syntax.h"
#include "platform/MsgBox.h"
#include "product/GoodsInterfaces.h"

namespace {

QList<const TImportKind*>& importKinds()
{
    static QList<const TImportKind*> kinds;
    return kinds;
}

Variant cellVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return Variant(qint64(v.toLongLong()));
    case QMetaType::Int: return Variant(v.toInt());
    case QMetaType::Double: return Variant(v.toDouble());
    case QMetaType::QString: return Variant(v.toString());
    default: return v.isNull() ? Variant::Null() : Variant(v.toString());
    }
}

bool emptyRecord(const QList<QVariant>& record)
{
    for (const QVariant& v : record)
        if (!v.isNull() && !v.toString().trimmed().isEmpty()) return false;
    return true;
}

// The width the kind's column allows a text; kMaxImportText without one.
int textWidth(const TBaseElementKind* kind, const QString& field)
{
    for (const TBaseColumn& c : kind->Columns)
        if (c.Name.compare(field, Qt::CaseInsensitive) == 0) return c.Width > 0 ? c.Width : kMaxImportText;
    return kMaxImportText;
}

}  // namespace

ComPtr<ISqlAccountBookElement> ImportBookOf(IInterface* folder)
{
    ComPtr<ISqlElement> sql = query<ISqlElement>(folder);
    ComPtr<IAccountBookSyntax> syntax = sql ? sql->GetAccountBookSyntax() : nullptr;
    return syntax ? syntax->GetAccountBook() : nullptr;
}

TGUID TImportCollection::FolderID() const
{
    ComPtr<IUniqueObject> u = query<IUniqueObject>(m_folder.get());
    return u ? u->GetID() : TGUID();
}

void RegisterImportKind(const TImportKind* import)
{
    for (const TImportKind*& k : importKinds())
        if (k->Kind == import->Kind) {
            k = import;
            return;
        }
    importKinds() << import;
}

const TImportKind* FindImportKind(const TBaseElementKind* kind)
{
    for (const TImportKind* k : importKinds())
        if (k->Kind == kind) return k;
    return nullptr;
}

// ---------------------------------------------------------------------------

void TImportRow::SetCell(int cell, const Variant& value)
{
    if (cell < 0 || cell >= Cells.size() || value.isNull() || value.isEmpty()) return;
    const TImportCell& c = Cells[cell];
    Variant stored;
    if (c.Money) {
        BadNumbers.remove(cell);
        Currency money;
        const QString text = VarToStr(value).trimmed();
        bool bad = false;
        if (value.isNumeric()) {
            // NaN, an infinity or a number beyond Currency's range is no amount.
            try {
                money = value.toCurrency();
            } catch (const Exception&) {
                bad = true;
            }
            // A figure with decimals beyond the four kept (12.34567) is not
            // rounded to a figure the sheet does not hold. It is judged as
            // the spreadsheet shows it, to fifteen digits: a sum the sheet
            // computed (0.1 + 0.2) carries binary noise past them.
            if (!bad && value.type() == VarType::Double &&
                !Currency::fromExactString(QString::number(value.toDouble(), 'g', 15)))
                bad = true;
        } else if (!text.isEmpty()) {
            // A text longer than any kept is no amount, unread. A figure
            // a sheet keeps as text is read as money is ("1,234.50" too),
            // and one with decimals beyond the four kept is not rounded.
            bad = text.size() > kMaxImportText || !TryStrToMoney(text, money);
        }
        // Beyond what every book stores exactly the save would refuse it:
        // the preview says so now.
        if (!bad && !plat::db::SqlLiterals::holdsExactly(money)) bad = true;
        if (bad) {
            // Kept for the preview, which shows the user what failed.
            BadNumbers.insert(cell, text.left(kMaxImportText));
            money = Currency();
        }
        stored = Variant(money);
    } else {
        BadTexts.remove(cell);
        const QString text = VarToStr(value);
        const int width = c.Field.isEmpty() ? kMaxImportText : textWidth(Import->Kind, c.Field);
        // The length first: a shared text of millions of characters that
        // every row names is refused without being scanned row by row.
        if (text.size() > width)
            BadTexts.insert(cell, Format(QStringLiteral("%s 超过 %d 个字符"), {c.Caption, width}));
        else if (text.contains(QChar(0)))
            BadTexts.insert(cell, Format(QStringLiteral("%s 含有无法保存的字符"), {c.Caption}));
        // A refused text is not kept whole: the preview shows its start.
        stored = Variant(BadTexts.contains(cell) ? text.left(width).remove(QChar(0)) : text);
    }
    if (c.Field.isEmpty()) Own.insert(cell, stored);
    else Record()->SetField(c.Field, stored);
    Recheck();
}

Variant TImportRow::CellValue(int cell)
{
    if (cell < 0 || cell >= Cells.size()) return Variant();
    const TImportCell& c = Cells[cell];
    return c.Field.isEmpty() ? Own.value(cell) : Record()->Field(c.Field);
}

const QStringList& TImportRow::Reasons()
{
    if (m_reasons) return *m_reasons;
    QStringList reasons;
    if (Import->Check) Import->Check(*this, reasons);
    reasons << Faults;
    if (BadGuid) reasons << Format(QStringLiteral("全球识别码(GUID)无效: %s"), {BadGuid->left(64)});
    for (auto it = BadTexts.cbegin(); it != BadTexts.cend(); ++it) reasons << it.value();
    for (auto it = BadNumbers.cbegin(); it != BadNumbers.cend(); ++it) {
        // A number that is no amount is too large (or too small) for one,
        // or finer than the four decimals kept.
        QString figure = it.value();
        if (GroupsThousands(figure)) figure.remove(QLatin1Char(','));
        bool number = false;
        const double d = figure.toDouble(&number);
        const bool beyond = number && std::isfinite(d);
        const std::optional<Currency> rounded = beyond ? Currency::fromString(figure) : std::nullopt;
        const bool fine = rounded && plat::db::SqlLiterals::holdsExactly(*rounded);
        // The user may let a cell that is no number go in as 0; an amount
        // beyond what the book stores, or finer, is a figure of the sheet,
        // and 0 is never what it said.
        if (AcceptBadNumbers && !beyond) continue;
        const QString& caption = Cells[it.key()].Caption;
        reasons << (fine     ? Format(QStringLiteral("%s 小数最多 4 位: %s"), {caption, it.value().left(64)})
                    : beyond ? AmountBeyondText(caption, it.value().left(64))
                             : Format(QStringLiteral("%s 不是数字: %s"), {caption, it.value().left(64)}));
    }
    reasons.removeAll(QString());
    m_reasons = reasons;
    return *m_reasons;
}

TImportAction TImportRow::Action()
{
    if (!Reasons().isEmpty()) return TImportAction::Refuse;
    return Updates ? TImportAction::Update : TImportAction::Add;
}

QString TImportRow::ActionText()
{
    switch (Action()) {
    case TImportAction::Add: return QStringLiteral("新增");
    case TImportAction::Update: return QStringLiteral("更新");
    default: return QStringLiteral("不导入");
    }
}

QString TImportRow::RefusedDescription(const QString& recordDescription)
{
    const QStringList& reasons = Reasons();
    if (reasons.isEmpty()) return recordDescription;
    return Format(QStringLiteral("不能导入原因如下：\r\n%s"), {reasons.join(QStringLiteral("\r\n"))});
}

void TImportRow::SetTarget(const TGUID& folder, IInterface* organ)
{
    TDBBaseElement* record = Record();
    record->Prem().PathIID = folder;
    if (!Import->NeedsOrgan || !organ) return;
    if (ComPtr<IUniqueObject> o = query<IUniqueObject>(organ)) record->SetField(QStringLiteral("Organ_IID"), o->GetID().toString());
    if (ComPtr<IOrganElement> o = query<IOrganElement>(organ))
        record->SetField(QStringLiteral("OrganType"), o->GetOrganType());
}

// ---------------------------------------------------------------------------

TImportCollection::TImportCollection(const TImportKind* import, ISqlPathFolder* folder)
    : m_import(import), m_folder(folder)
{
    m_book = ImportBookOf(folder);
    m_cells = import->Cells ? import->Cells(m_book.get()) : QList<TImportCell>();
}

ComPtr<TDBBaseElement> TImportCollection::NewRow()
{
    ComPtr<TDBBaseElement> row = m_import->NewRow(m_import);
    auto* r = dynamic_cast<TImportRow*>(row.get());
    r->Cells = m_cells;
    row->SetAccountBook(m_book.get());
    r->SetTarget(FolderID(), m_organ.get());
    return row;
}

void TImportCollection::Append(TDBBaseElement* row)
{
    ComPtr<IInterfaceList> one = NewInterfaceList();
    one->Add(row->Identity());
    AddItems(one.get());
}

QList<TImportRow*> TImportCollection::Rows()
{
    QList<TImportRow*> rows;
    ComPtr<IInterfaceList> items = GetItems();
    for (int i = 0; items && i < items->Count(); ++i)
        if (auto* row = dynamic_cast<TImportRow*>(query<IPriorityListItem>(items->Get(i)).get())) rows << row;
    return rows;
}

bool TImportCollection::LoadRows(const QList<QList<QVariant>>& records, const QList<int>& map, int guidColumn,
                                 IProgressTaskCallback* progress)
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    const int count = int(records.size());
    if (progress) progress->BeginTask(QStringLiteral("读取导入数据"));
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (int r = 1; r < count; ++r) {
        if (progress && (r == 1 || sinceReport.elapsed() > 100)) {
            progress->SetProgress(r, count, Format(QStringLiteral("第 %d 行"), {r + 1}));
            sinceReport.start();
            if (progress->IsStopped()) {
                progress->EndTask();
                return false;
            }
        }
        const QList<QVariant>& record = records[r];
        if (emptyRecord(record)) continue;
        ComPtr<TDBBaseElement> element = NewRow();
        auto* row = dynamic_cast<TImportRow*>(element.get());
        row->SheetRow = r + 1;
        try {
            loadRow(element.get(), row, record, map, guidColumn);
            // Checked now, under the progress: the preview only shows the result.
            row->Reasons();
        } catch (const Exception& e) {
            row->Faults << e.message();
            row->Recheck();
        }
        list->Add(element->Identity());
    }
    if (progress) progress->EndTask();
    AddItems(list.get());
    return true;
}

void TImportCollection::loadRow(TDBBaseElement* element, TImportRow* row, const QList<QVariant>& record,
                                const QList<int>& map, int guidColumn)
{
    if (guidColumn >= 0 && guidColumn < record.size()) {
        const QString text = record[guidColumn].toString().trimmed();
        // Longer than a braced GUID it is none, and not copied to be read.
        const bool tooLong = text.size() > 38;
        const QString braced = tooLong || text.startsWith(QLatin1Char('{')) ? text : QLatin1Char('{') + text + QLatin1Char('}');
        TGUID id;
        if (text.isEmpty()) {
        } else if (tooLong) {
            row->BadGuid = text.left(64);
        } else if (!TryStringToGUID(braced, id) || id.isNull()) {
            row->BadGuid = text;
        } else {
            element->SetID(id);
            Variant count;
            ComPtr<ISqlDataConn> conn = element->GetConnection();
            if (conn->TryQueryValue(element->GetExistsSQL(), count) == S_OK && count.toInt64() > 0) {
                // The record as it is: the columns the sheet does not
                // carry keep their values.
                if (ComPtr<ISynchronizationAble> sync = element->GetSynchronization()) sync->Synchronize(0, nullptr);
                row->Updates = true;
                row->SetTarget(element->Prem().PathIID, m_organ.get());
            }
        }
    }
    for (int i = 0; i < map.size() && i < row->Cells.size(); ++i)
        if (map[i] >= 0 && map[i] < record.size()) row->SetCell(i, cellVariant(record[map[i]]));
}

void TImportCollection::AcceptBadNumbers(bool accept)
{
    // Only the rows with such a cell change: the others keep the result
    // their check gave (which may have asked the book).
    for (TImportRow* row : Rows()) {
        row->AcceptBadNumbers = accept;
        if (!row->BadNumbers.isEmpty()) row->Recheck();
    }
}

TImportCollection::TSummary TImportCollection::SaveAll(IProgressTaskCallback* given)
{
    TSummary summary;
    const QList<TImportRow*> rows = Rows();
    const int count = int(rows.size());
    IProgram* program = Program();
    ComPtr<IProgressTaskCallback> progress(given);
    if (!progress && program) progress = program->CreateProgressCallback();
    if (progress) progress->BeginTask(m_import->TaskText);
    QElapsedTimer sinceReport;
    for (int i = 0; i < count; ++i) {
        TImportRow* row = rows[i];
        TDBBaseElement* record = row->Record();
        // Checked again now: a row saved before in this import counts.
        row->Recheck();
        const TImportAction action = row->Action();
        auto refuse = [&](const QString& why) {
            ++summary.Refused;
            summary.RefusedRows << Format(QStringLiteral("第 %d 行 %s: %s"),
                                          {row->SheetRow, record->GetCaption().left(64), why});
        };
        if (action == TImportAction::Refuse) {
            refuse(row->Reasons().join(QStringLiteral("；")));
        } else {
            // A value the book cannot take refuses its row; the rows after it still go in.
            int saved = -1;
            QString why;
            try {
                saved = record->Save();
            } catch (const Exception& e) {
                why = e.message();
            }
            if (saved == 0) {
                ++(action == TImportAction::Update ? summary.Updated : summary.Added);
                summary.Saved << record->GetID();
            } else {
                if (why.isEmpty()) why = sqlop::LastFailure();
                refuse(why.isEmpty() ? QStringLiteral("保存失败") : QStringLiteral("保存失败: ") + why);
            }
        }
        if (progress && (i == 0 || sinceReport.elapsed() > 100)) {
            progress->SetProgress(i, count, m_import->StepText + record->GetCaption().left(64));
            sinceReport.start();
        }
        if (progress && progress->IsStopped()) {
            summary.NotReached = count - i - 1;
            break;
        }
    }
    if (progress) progress->EndTask();
    // The rows just imported are planned for at once, not after the
    // server's autovacuum has seen them.
    if (!summary.Saved.isEmpty() && m_book)
        if (ComPtr<ISqlDataConn> conn = m_book->GetDataConn())
            if (TADOConnectionPtr ado = conn->GetConnection()) try {
                    plat::db::analyseSharedBook(*ado);
                } catch (const std::exception& e) {
                    // The rows are in; the server's autovacuum analyses them later.
                    qWarning().noquote() << QStringLiteral("导入后未能更新统计信息:") << QString::fromUtf8(e.what());
                }
    return summary;
}

QString TImportCollection::SummaryText(const TSummary& s)
{
    QString text = Format(QStringLiteral("导入完成：新增 %d 行，更新 %d 行，拒绝 %d 行。"), {s.Added, s.Updated, s.Refused});
    if (s.NotReached > 0) text += Format(QStringLiteral("\r\n导入已停止，%d 行未处理。"), {s.NotReached});
    if (!s.RefusedRows.isEmpty()) {
        constexpr int shown = 20;
        text += QStringLiteral("\r\n\r\n未导入的行：\r\n") + s.RefusedRows.mid(0, shown).join(QStringLiteral("\r\n"));
        if (s.RefusedRows.size() > shown) text += Format(QStringLiteral("\r\n……另有 %d 行"), {int(s.RefusedRows.size()) - shown});
    }
    return text;
}

// ---------------------------------------------------------------------------

QStringList SheetCaptions(const QList<QList<QVariant>>& records)
{
    QStringList captions;
    if (records.isEmpty()) return captions;
    for (int i = 0; i < records[0].size(); ++i) {
        const QString text = records[0][i].toString().trimmed();
        captions << (text.isEmpty() ? Format(QStringLiteral("F%d"), {i + 1}) : text);
    }
    return captions;
}

QList<int> MatchColumns(const QList<TImportCell>& cells, const QStringList& captions)
{
    QList<int> map;
    for (const TImportCell& c : cells) {
        int found = -1;
        for (int i = 0; i < captions.size() && found < 0; ++i)
            if (captions[i].compare(c.Caption, Qt::CaseInsensitive) == 0) found = i;
        map << found;
    }
    return map;
}

int MatchGuidColumn(const QStringList& captions)
{
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i].compare(QLatin1String("IID"), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

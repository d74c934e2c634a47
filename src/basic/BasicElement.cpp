/*
 * Supplies what basic records share: columns for their lists, pieces of HTML for their cards,
 * folder paths, rights checks and the saving of a list's order. The column builders fill
 * descriptions that a kind holds in ListColumns, and the TBasicElement getters at the end read
 * them back through listColumn. Saving an order runs from the menu item through ShownRecords and
 * SaveRecordOrder to SetFrequency, with the rights checked before the first write.
 */
#include "basic/BasicElement.h"

#include <QElapsedTimer>

#include "controls/CellView/CellViewPainter.h"
#include "core/CellValues.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/BaseListRow.h"
#include "data/opclass/RightsGate.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "interfaces/UserRights.h"
#include "interfaces/KindCatalogue.h"

// Value stays empty, so GetColumnValue reads the field named by column.
TBaseListColumn ListColumn(const QString& caption, const QString& column, bool shown)
{
    TBaseListColumn c;
    c.Caption = caption;
    c.Column = column;
    c.Shown = shown;
    return c;
}

// Column stays empty, so GetColumnValue calls value for each record, and GetColumnFlags does not
// take this for the main text column.
TBaseListColumn ComputedColumn(const QString& caption, bool shown, quint32 flags,
                               std::function<Variant(TDBBaseElement*)> value)
{
    TBaseListColumn c;
    c.Caption = caption;
    c.Shown = shown;
    c.Flags = flags;
    c.Value = std::move(value);
    return c;
}

// Every row shows the same text. The target is looked up anew whenever GetColumnTitle asks for it,
// so target must not be an empty function.
TBaseListColumn LinkColumn(const QString& caption, const QString& text,
                           std::function<ComPtr<IInterface>(TDBBaseElement*)> target)
{
    TBaseListColumn c = ComputedColumn(caption, true, CellFlags::MultiLine | CellFlags::Link,
                                       [text](TDBBaseElement*) { return Variant(text); });
    c.Target = [target = std::move(target)](TDBBaseElement* record) { return Variant(target(record)); };
    return c;
}

TBaseColumn TextColumn(const char* name, int width)
{
    return TBaseColumn{QString::fromLatin1(name), TBaseColumnType::Text, QString(), width};
}

// Placeholders count through texts first and then markup: with two texts and one piece of markup,
// the markup is number 2. Only texts are escaped, so whatever goes into markup must be finished
// HTML. A page that cannot be filled gives an empty string.
QString FillCard(const QString& page, const QStringList& texts, const QStringList& markup)
{
    if (page.isEmpty()) return QString();
    QList<Variant> values;
    for (const QString& text : texts) values << Variant(HtmlEscape(text));
    for (const QString& piece : markup) values << Variant(piece);
    try {
        return Format(page, values);
    } catch (const std::exception&) {
        return QString();
    }
}

// A missing program or a failed load gives an empty template, which FillCard turns into an empty
// card.
QString CardTemplate(const char* name)
{
    IProgram* program = Program();
    try {
        return program ? program->LoadResourceText(QString::fromLatin1(name)) : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Climbs from the record's own folder to its parents and puts each name in front, so folder C
// inside B inside A gives A\B\C. A row that cannot be read ends the climb, and the names found
// below it are still returned.
QString RecordFolderPath(TDBBaseElement* record, const QString& folderTable)
{
    const TBaseElementKind* kind = record ? record->Kind() : nullptr;
    const QString table = folderTable.isEmpty() && kind ? kind->FolderTable : folderTable;
    if (table.isEmpty() || !record->GetAccountBook()) return QString();
    ComPtr<ISqlDataConn> conn = record->GetConnection();
    QStringList names;
    TGUID id = record->Prem().PathIID;
    // A folder tree is shallow; the bound stops a loop of bad rows.
    for (int depth = 0; depth < 64 && !id.isNull(); ++depth) {
        const QString where = Format(QStringLiteral(" from %s where IID=%s"), {table, conn->GuidToSQL(id)});
        Variant name, parent;
        if (conn->TryQueryValue(QStringLiteral("select FolderName") + where, name) != S_OK || name.isNull() ||
            conn->TryQueryValue(QStringLiteral("select PathIID") + where, parent) != S_OK)
            break;
        names.prepend(VarToStr(name));
        id = ColumnGuid(parent);
    }
    return names.join(QLatin1Char('\\'));
}

// Empty unless the element offers both interfaces and has an address of its own.
QString ElementLinkHtml(IInterface* element)
{
    ComPtr<IElement> e = query<IElement>(element);
    ComPtr<IHrefElement> href = query<IHrefElement>(element);
    if (!e || !href || href->GetHref().isEmpty()) return QString();
    return ElementPageLink(element, e->GetCaption(), e->GetDescription());
}

QString CardAddress(const QString& path, const char* view)
{
    return Format(QStringLiteral("zizorur:%s.%s"), {path, QString::fromLatin1(view)});
}

// The label serves as link text and as title. Address and label are escaped here and must come in
// plain; the result is markup, so in FillCard it belongs in that list, as texts would escape it
// again.
QString CardLink(const QString& address, const QString& label)
{
    const QString text = HtmlEscape(label);
    return Format(QStringLiteral("<a href=\"%1:s\" title=\"%2:s\">%0:s</a>"), {text, HtmlEscape(address), text});
}

namespace {
// Without a book there is no user, and UserMayAny decides on null.
bool holdsAny(TDBBaseElement* record, const TGUID& group)
{
    ComPtr<ISqlAccountBookElement> book = record->GetAccountBook();
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    return UserMayAny(user, group);
}
}  // namespace

// The view must match exactly, case included. Either right opens c_a_v, only the goods right opens
// c_a_w, and an unknown view is refused.
bool MayOpenOrganList(TDBBaseElement* record, const TOrganCardRights& rights, const char* view)
{
    if (qstrcmp(view, "c_a_v") == 0) return holdsAny(record, rights.Money) || holdsAny(record, rights.Goods);
    if (qstrcmp(view, "c_a_w") == 0) return holdsAny(record, rights.Goods);
    return false;
}

// Checks the rights again when the list is asked for, so having the address of a list is not
// enough to open it. Part may hold more than the view's name and may be in any case.
ComPtr<IInterface> ResolveOrganList(TDBBaseElement* record, IOrganElement* organ, const TOrganCardRights& rights,
                                    const QString& part,
                                    const std::function<ComPtr<IInterface>(IZelvoAccountBookElement*)>& statement)
{
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(record->GetAccountBook());
    if (!book) return nullptr;
    const QString p = part.toLower();
    if (p.contains(QLatin1String("c_a_v"))) {
        if (!MayOpenOrganList(record, rights, "c_a_v")) return nullptr;
        // A user with the money right gets the statement, also when holding both rights; one with
        // the goods right alone gets the store-room vouchers.
        return holdsAny(record, rights.Money) ? statement(book.get()) : book->GetOrganStoreRoomVouchers(organ);
    }
    if (p.contains(QLatin1String("c_a_w")))
        return MayOpenOrganList(record, rights, "c_a_w") ? book->GetOrganWareLines(organ) : nullptr;
    return nullptr;
}

namespace {
// The refusal of an operation on records the user lacks the right for.
bool refuseRecords(ISqlAccountBookElement* book, const QString& operation)
{
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    if (IProgram* program = Program())
        program->MessageBox(Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n"
                                                  "请联系管理员调整权限或以其他用户登陆。"),
                                   {user ? user->GetUserName() : QString(), operation}),
                            program->GetCaption(), MB_ICONINFORMATION);
    // The constant false lets callers write "right or refuseRecords", which shows the message only
    // when the right is missing.
    return false;
}
}  // namespace

bool MayEditRecords(IInterface* element, ISqlAccountBookElement* book, const QString& operation)
{
    return HoldsRight(element, book, kOpEdit) || refuseRecords(book, operation);
}

bool MayReorderRecords(IInterface* element, ISqlAccountBookElement* book, const QString& operation)
{
    // Reordering rewrites every row's place: the kind's delete right (3)
    // with its read right (0), not the edit right.
    ComPtr<IAuthorityAble> guard = query<IAuthorityAble>(element);
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    // An element without an authority group is not guarded, so anyone may reorder its records.
    if (!guard) return true;
    const TGUID group = guard->GetAuthorityIID();
    return (UserMay(user, group, 3) && UserMay(user, group, 0)) || refuseRecords(book, operation);
}

// The record's own row is left out, so keeping its present value does not count as a clash. A
// failed or null count answers true, so a value is not called free when that could not be checked.
// Column goes into the statement as it is and must be a real column name.
bool TBasicElement::IsValueUsed(const QString& column, const QString& value)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant n;
    const HRESULT r = conn->TryQueryValue(Format(QStringLiteral("Select Count(1) From %0:s Where %1:s=%2:s  and IID<>%3:s;"),
                                                 {Kind()->Table, column, conn->StrToSQL(value), conn->GuidToSQL(GetID())}),
                                          n);
    return r != S_OK || n.isNull() || n.toInt() != 0;
}

// Writes this one column straight to the table. The record in memory follows only after the update
// succeeded, and only if it carries the field, so the two do not drift apart on an error.
int TBasicElement::SetFrequency(int n)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    const int r = conn->Execute(Format(QStringLiteral("update %2:s Set Frequency=%1:s where IID=%0:s;"),
                                       {conn->GuidToSQL(GetID()), QString::number(n), Kind()->Table}));
    if (r != 0) return r;
    if (HasField(QStringLiteral("Frequency"))) SetField(QStringLiteral("Frequency"), n);
    return 0;
}

// Returns 1 when the right is missing, otherwise the first error of SetFrequency or 0. A stop by
// the user also gives 0, and nothing here takes back the rows already written.
int SaveRecordOrder(IInterface* guarded, ISqlAccountBookElement* book, const TBaseElementKind* kind,
                    const QList<TBasicElement*>& rowsInOrder, IProgressTaskCallback* given)
{
    if (!MayReorderRecords(guarded, book, QStringLiteral("设置数据默认顺序"))) return 1;
    // Numbers follow the kind's sort direction so that the list reads back in the same order:
    // three rows get 0, 1, 2 when ascending and 3, 2, 1 otherwise.
    const bool ascending = kind->ElementOrder.trimmed().startsWith(QLatin1String("Frequency Asc"), Qt::CaseInsensitive);
    const int count = int(rowsInOrder.size());
    IProgram* program = Program();
    ComPtr<IProgressTaskCallback> progress(given);
    if (!progress && program) progress = program->CreateProgressCallback();
    if (progress) progress->BeginTask(Format(QStringLiteral("开始保存%s目录顺序"), {kind->TypeCaption}));
    const QString step = Format(QStringLiteral("正在设置%s顺序..."), {kind->TypeCaption});
    QElapsedTimer sinceReport;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        // Reports the first row and then at most once in 100 ms, as drawing progress for each row
        // would slow the saving. The first pass also starts the timer, which elapsed() needs. A
        // stop is noticed only at these reports.
        if (progress && (i == 0 || sinceReport.elapsed() > 100)) {
            progress->SetProgress(i, count, step);
            sinceReport.start();
            if (progress->IsStopped()) break;
        }
        // An empty place is skipped but uses up its number, so the others keep their positions.
        if (TBasicElement* record = rowsInOrder[i])
            if ((result = record->SetFrequency(ascending ? i : count - i)) != 0) break;
    }
    // Reached after a stop or an error as well, so each BeginTask has its EndTask.
    if (progress) progress->EndTask();
    return result;
}

QList<TBasicElement*> ShownRecords(IInterface* list, const TBaseElementKind* kind)
{
    QList<TBasicElement*> rows;
    ComPtr<ICellSet> set = query<ICellSet>(list);
    ComPtr<IInterfaceList> items = set ? set->GetItems() : nullptr;
    for (int i = 0; items && i < items->Count(); ++i) {
        // A light row of a folder's list stands for its record (opened here).
        auto* record = dynamic_cast<TBasicElement*>(BaseRecordOf(query<IPriorityListItem>(items->Get(i)).get()));
        // Rows of another kind become null instead of being dropped, which keeps the index equal
        // to the place in the list. The pointers do not keep the records alive.
        rows << (record && record->Kind() == kind ? record : nullptr);
    }
    return rows;
}

void AddSaveOrderMenuItem(TMenuItemDynArray& items, IInterface* list, ISqlAccountBookElement* book,
                          const TBaseElementKind* kind, const TNotifyEvent& onChange)
{
    TMenuItem order;
    order.Caption = QStringLiteral("保存当前目录顺序(&Q)");
    // The item keeps the list and its book alive while the menu lives.
    ComPtr<IInterface> keep(list);
    ComPtr<ISqlAccountBookElement> held(book);
    // The rows are read at the click, so the order saved is the one the list has then. The kind is
    // held as a plain pointer and must outlive the menu.
    order.OnClick = [keep, held, kind, onChange](TMenuItem&) {
        if (SaveRecordOrder(keep.get(), held.get(), kind, ShownRecords(keep.get(), kind)) == 0 && onChange) onChange();
    };
    items << TMenuItem::separator() << order;
}

// Null without a kind or outside 0 to size - 1; the getters below turn that into their empty
// answers. The pointer leads into the kind's own list.
const TBaseListColumn* TBasicElement::listColumn(int column) const
{
    if (!Kind() || column < 0 || column >= Kind()->ListColumns.size()) return nullptr;
    return &Kind()->ListColumns[column];
}

int TBasicElement::GetColumnCount() { return Kind() ? int(Kind()->ListColumns.size()) : 0; }

QString TBasicElement::GetColumnCaption(int column)
{
    const TBaseListColumn* c = listColumn(column);
    return c ? c->Caption : QString();
}

// A computed value goes before a field, and a column with neither shows nothing.
Variant TBasicElement::GetColumnValue(int column)
{
    const TBaseListColumn* c = listColumn(column);
    if (!c) return Variant();
    if (c->Value) return c->Value(this);
    return c->Column.isEmpty() ? Variant() : Field(c->Column);
}

// 0 is a shown column, -1 a hidden or unknown one.
int TBasicElement::GetColumnOption(int column)
{
    const TBaseListColumn* c = listColumn(column);
    return c && c->Shown ? 0 : -1;
}

// For a link column this is the object it leads to, not a text, so callers must look at what the
// Variant holds.
Variant TBasicElement::GetColumnTitle(int column)
{
    const TBaseListColumn* c = listColumn(column);
    if (!c) return Variant(QString());
    return c->Target ? c->Target(this) : Variant(c->Caption);
}

quint32 TBasicElement::GetColumnFlags(int column)
{
    const TBaseListColumn* c = listColumn(column);
    if (!c) return 0;
    // The record's name is the list's main text column.
    const quint32 main = !c->Column.isEmpty() && c->Column == Kind()->CaptionColumn ? CellViewBits::MainText : 0;
    return c->Flags | main | (GetRecordStatus() == -1 ? kDisabledCellFlag : 0);
}

// No book, a failed query and a null or non-numeric answer all give zero; SQL's sum over no rows
// is null, for example. A caller cannot tell these from a true total of zero.
Currency TBasicElement::querySum(const QString& sql)
{
    if (!GetAccountBook()) return Currency();
    Variant v;
    if (GetConnection()->TryQueryValue(sql, v) != S_OK || v.isNull() || !v.isNumeric()) return Currency();
    return v.toCurrency();
}

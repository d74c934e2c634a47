// The list operation's outputs: tab and comma separated text, HTML tables,
// the clipboard and drag data.

#include <cmath>

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QRandomGenerator>

#include "core/ExportText.h"
#include "core/ProgressTaskScope.h"
#include "core/AnsiCodePage.h"
#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "framework/opclass/CellsetFunctions.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/ListSupport.h"

namespace {

QString plainText(const Variant& value, quint32 flags)
{
    // Decided by the flag, because readCell has already emptied the value and a concealed cell
    // would otherwise look like a blank one.
    if (flags & CellFlags::Concealed) return QStringLiteral("***");
    return VarToText(value);
}

// The visible columns of a list with their captions.
struct TVisibleColumns {
    int count = 0;
    QStringList captions;
};

TVisibleColumns visibleColumns(ICellSet* cellset)
{
    TVisibleColumns v;
    ComPtr<IColumnsAble> columns = cellset->GetColumnsAble();
    columns->EnsureColumns();
    v.count = columns->GetVisibleCount();
    for (int j = 0; j < v.count; ++j) v.captions << columns->GetColumnCaption(j);
    return v;
}

void readCell(ICellSet* cellset, int col, int row, Variant& value, quint32& flags)
{
    cellset->GetCellValue(col, row, value);
    flags = cellset->GetCellFlags(col, row);
    MaskConcealed(value, flags);
}

// The cells of every row as texts, one line per row.
QStringList rowTexts(ICellSet* cellset, int row, int columns)
{
    QStringList cells;
    for (int col = 0; col < columns; ++col) {
        Variant value;
        quint32 flags = 0;
        readCell(cellset, col, row, value, flags);
        cells << plainText(value, flags);
    }
    return cells;
}

struct THtmlStyle {
    QString task;
    bool rich;               // cells with the rich-HTML flag show their rich value
    QString cellSeparator;   // after each data and footer cell
    bool rowNumberText;      // progress text: the rows done, else "构造"
};

// Builds header, rows and footer as separate strings and joins them at the end, because the totals
// are known only after the last row. Without a progress object the rows are built with no reports
// and no way to stop.
QString buildHtmlTable(ICellSet* cellset, IProgressTaskCallback* progress, const THtmlStyle& style)
{
    TProgressTaskScope task(progress, style.task);
    const TVisibleColumns visible = visibleColumns(cellset);
    ComPtr<IInterfaceList> items = cellset->GetItems();
    const int count = items ? items->Count() : 0;
    // The captions of amounts stand right, over their right-aligned figures.
    QString header;
    for (int col = 0; col < visible.count; ++col) {
        Variant value;
        quint32 flags = 0;
        // The first row speaks for the whole column: Money there sets the caption right, Money
        // with MultiLine leaves it left. An empty list keeps flags at 0, so its captions stay
        // left.
        if (count > 0) readCell(cellset, col, 0, value, flags);
        const bool figures = (flags & (CellFlags::Money | CellFlags::Number)) && !(flags & CellFlags::MultiLine);
        header += Format(figures ? QStringLiteral("<td align=\"right\">%s</td> ") : QStringLiteral("<td>%s</td> "),
                         {HtmlEscape(visible.captions.at(col))});
    }
    header = Format(QStringLiteral("<TR class=\"th\">%s</TR>"), {header});

    const QString cellFormat = QStringLiteral("<td>%s</td>") + style.cellSeparator;
    QList<Variant> sums(visible.count, Variant(0));
    // 0 stays for a column where no cell was added up, and its footer cell is then blank.
    // Otherwise it holds the flags of the last cell added, which give the total its format.
    QList<quint32> sumFlags(visible.count, 0);
    QString rows;
    for (int row = 0; row < count; ++row) {
        QString line;
        for (int col = 0; col < visible.count; ++col) {
            Variant value;
            quint32 flags = 0;
            readCell(cellset, col, row, value, flags);
            if (style.rich && (flags & CellFlags::RichHtml)) {
                // The rich value is HTML the program built (a link): as it is.
                Variant rich;
                // This value has not passed readCell's mask; plainText puts "***" in its place
                // when the flags say concealed.
                cellset->GetRichCellValue(col, row, rich);
                line += Format(cellFormat, {plainText(rich, flags)});
                // Skips the addition below, so a cell shown with its rich value adds nothing to
                // the total.
                continue;
            }
            if ((flags & CellFlags::Summed) && value.isNumeric()) {
                try {
                    // If the addition throws, the assignment is not reached: the total stays as it
                    // was and the row goes on.
                    sums[col] = sums[col] + value;
                } catch (const Exception&) {
                }
                sumFlags[col] = flags;
            }
            line += Format(cellFormat, {FormatExcelHtmlCell(flags, value)});
        }
        rows += Format(QStringLiteral("<TR>%s</TR>"), {line});
        if (progress) {
            progress->SetProgress(row + 1, count, style.rowNumberText ? IntToStr(row + 1) : QStringLiteral("构造"));
            // Asked after the row is complete, so no row is cut in half. Stopping after the third
            // of 8 rows gives 3 * 100 / 8 = 37 percent, and the note stands in front of the rows.
            if (progress->IsStopped()) {
                rows = Format(QStringLiteral("中断读取,%d%%的数据%s"), {(row + 1) * 100 / count, rows});
                break;
            }
        }
    }
    QString footer;
    // An empty list gets no footer. The first column shows the row count even if its cells are
    // summed.
    if (count > 0) {
        for (int col = 0; col < visible.count; ++col) {
            if (col == 0)
                footer += Format(QStringLiteral("<td>计%d项</td>") + style.cellSeparator, {count});
            else if (sumFlags[col] & CellFlags::Summed)
                footer += Format(QStringLiteral("<td>%0:s</td>") + style.cellSeparator,
                                 {FormatExcelHtmlCell(sumFlags[col], sums[col])});
            else
                footer += Format(cellFormat, {QString()});
        }
        footer = Format(QStringLiteral("<TR class=\"th\">%s</TR>"), {footer});
    }
    return Format(QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                                 "width=\"98%%\">%s%s%s</TABLE>"),
                  {header, rows, footer});
}

// A token that tells this program's element lists from anything else
// claiming the format.
const QByteArray& processToken()
{
    // Made once per process, at the first call, and unchanged after that: a data object created
    // earlier must still match when it is dropped or pasted.
    static const QByteArray token =
        QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '-' + QByteArray::number(qApp ? qApp->applicationPid() : 0);
    return token;
}

const QString kInterfaceListFormat = QStringLiteral("interfaceList Format");
const QString kHtmlFormat = QStringLiteral("HTML Format");
const QString kCsvFormat = QStringLiteral("CSV");

// The list's data for the clipboard and for drags, produced when a receiver
// first asks for a format. It keeps the list alive while it exists.
class TCellsetMimeData : public QMimeData {
public:
    // m_op is a bare pointer that stays valid through m_keep. The cast picks one of the
    // operation's many interface bases to hold the reference.
    TCellsetMimeData(TCellsetOP* op) : m_op(op), m_keep(static_cast<IDataObject*>(op)) {}

    QStringList formats() const override
    {
        return {QStringLiteral("text/plain"), QStringLiteral("text/html"), kHtmlFormat, kCsvFormat,
                kInterfaceListFormat};
    }

    ComPtr<IInterfaceList> Items() const { return m_op->CellSet()->GetItems(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        // A format is produced at its first request and kept, so asking again gives the same data
        // even if the list has changed since. The cache is mutable because Qt declares this method
        // const.
        if (!m_cache.contains(mimeType)) m_cache.insert(mimeType, produce(mimeType));
        return m_cache.value(mimeType);
    }

private:
    QVariant produce(const QString& mimeType) const
    {
        // Answered before the progress window is made: InterfaceListFromMimeData asks for this
        // format only to compare the token.
        if (mimeType == kInterfaceListFormat) return processToken();
        ComPtr<IProgressTaskCallback> progress = NewProgressWindow();
        QString text;
        if (mimeType == QLatin1String("text/plain")) {
            m_op->GetText(progress.get(), text);
            return text;
        }
        if (mimeType == kCsvFormat) {
            m_op->GetCSV(progress.get(), text);
            return ToAnsiCodePage(text);
        }
        if (mimeType == kHtmlFormat || mimeType == QLatin1String("text/html")) {
            m_op->GetExcelHtml(progress.get(), text);
            const QString clip = FormatClipboardHtml(text, HtmlStyleElement());
            // The clipboard format carries a header in front of the page and is handed over as
            // UTF-8 bytes, while text/html is a string.
            if (mimeType == kHtmlFormat) return clip.toUtf8();
            // Receivers here read the page itself, without the header.
            return clip.mid(clip.indexOf(QLatin1String("<HTML>")));
        }
        return QVariant();
    }

    TCellsetOP* m_op;
    ComPtr<IDataObject> m_keep;
    mutable QHash<QString, QVariant> m_cache;
};

}  // namespace

int TCellsetOP::GetText(IProgressTaskCallback*, QString& text)
{
    // A value holding a tab or a line break is quoted, as spreadsheet
    // programs write and read such text, so it stays one cell.
    const auto line = [](const QStringList& fields) {
        // Captions and rows go through the same function: the fields A and B give A, a tab, B and
        // a line end, so the last line ends with one too.
        QStringList out;
        for (const QString& f : fields) out << TabField(f);
        return out.join(QLatin1Char('\t')) + kCrLf;
    };
    const TVisibleColumns visible = visibleColumns(CellSet());
    text = line(visible.captions);
    ComPtr<IInterfaceList> items = CellSet()->GetItems();
    for (int row = 0; items && row < items->Count(); ++row) text += line(rowTexts(CellSet(), row, visible.count));
    return 0;
}

int TCellsetOP::GetCSV(IProgressTaskCallback*, QString& text)
{
    // Quoted where a field holds a comma, a quote or a line break, so that
    // every reader splits the fields where they are.
    const TVisibleColumns visible = visibleColumns(CellSet());
    text = CsvLine(visible.captions);
    ComPtr<IInterfaceList> items = CellSet()->GetItems();
    for (int row = 0; items && row < items->Count(); ++row) text += CsvLine(rowTexts(CellSet(), row, visible.count));
    return 0;
}

int TCellsetOP::GetHtml(IProgressTaskCallback* progress, QString& html)
{
    html = buildHtmlTable(CellSet(), progress, THtmlStyle{QStringLiteral("读取"), true, QStringLiteral(" "), true});
    return 0;
}

int TCellsetOP::GetExcelHtml(IProgressTaskCallback* progress, QString& html)
{
    // Unlike in GetHtml, rich cells show their plain value and take part in the sums, and no space
    // is put between cells.
    html = buildHtmlTable(CellSet(), progress, THtmlStyle{QStringLiteral("Excel格式"), false, QString(), false});
    return 0;
}

bool TCellsetOP::PrepareCopy(IProgressTaskCallback* progress)
{
    if (!progress) return false;
    // What is copied is the whole list, never the rows read so far.
    if (ComPtr<ISynchronizationAble> loader = CellSet()->GetSynchronization())
        if (FinishReadingOf(loader.get(), progress) != 0) return true;
    TProgressTaskScope task(progress, CellSet()->GetCaption());
    const TVisibleColumns visible = visibleColumns(CellSet());
    ComPtr<IInterfaceList> items = CellSet()->GetItems();
    const int count = items ? items->Count() : 0;
    // Serves only the progress text; the cell texts are dropped after counting. The pass lets the
    // user stop before anything reaches the clipboard.
    qint64 characters = 0;
    for (int row = 0; row < count; ++row) {
        for (int col = 0; col < visible.count; ++col) {
            Variant value;
            quint32 flags = 0;
            readCell(CellSet(), col, row, value, flags);
            characters += plainText(value, flags).size();
            if (progress->IsStopped()) return true;
        }
        progress->SetProgress(row, count, Format(QStringLiteral("读取 %d"), {characters}));
    }
    return false;
}

HRESULT TCellsetOP::CopyToClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return E_FAIL;
    // The clipboard takes ownership of the data object, which in turn keeps the list alive until
    // other content replaces it.
    QGuiApplication::clipboard()->setMimeData(CreateMimeData());
    return S_OK;
}

QMimeData* TCellsetOP::CreateMimeData() { return new TCellsetMimeData(this); }

HRESULT TCellsetOP::QueryContinueDrag(bool escapePressed, int keyState)
{
    // Escape wins over the key state. While one of the two lowest bits of keyState is set the drag
    // goes on; once both are clear the last effect decides: copy or move drops, anything else
    // cancels.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (keyState & 3) return S_OK;
    return (m_lastEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

HRESULT TCellsetOP::GiveFeedback(int effect)
{
    // Kept for QueryContinueDrag, which is not told the effect itself. It starts at 0, so a
    // release before the first feedback cancels.
    m_lastEffect = effect;
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

ComPtr<IInterfaceList> InterfaceListFromMimeData(const QMimeData* data)
{
    // Only a data object this program made itself carries live elements;
    // bytes that merely name the format (from another program) do not.
    const auto* own = dynamic_cast<const TCellsetMimeData*>(data);
    // A null pointer fails the cast as well. The data call goes through retrieveData and yields
    // this process's token.
    if (!own || own->data(kInterfaceListFormat) != processToken()) return nullptr;
    return own->Items();
}

int DragListData(IInterface* source, QObject* dragSource)
{
    auto data = query<IDataObject>(source);
    if (!data || !dragSource) return DROPEFFECT_NONE;
    auto dropSource = query<IDropSource>(source);
    auto effectOf = [](Qt::DropAction a) {
        if (a == Qt::MoveAction) return DROPEFFECT_MOVE;
        if (a == Qt::CopyAction) return DROPEFFECT_COPY;
        return DROPEFFECT_NONE;
    };
    // Made with new and not deleted here, because Qt disposes of the drag itself once it is over.
    // The drag also takes over the mime data.
    auto* drag = new QDrag(dragSource);
    drag->setMimeData(data->CreateMimeData());
    // A source without IDropSource can still be dragged; it just gets no feedback. The lambda
    // holds its own reference to the drop source, and the connection ends with the drag.
    if (dropSource)
        QObject::connect(drag, &QDrag::actionChanged, drag,
                         [dropSource, effectOf](Qt::DropAction a) { dropSource->GiveFeedback(effectOf(a)); });
    // Returns only when the drag is over. Copy is the default action; a cancelled drag gives an
    // ignored action, which effectOf turns into DROPEFFECT_NONE.
    return effectOf(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction));
}

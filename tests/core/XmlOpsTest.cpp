/*
 * Checks the two XML operations that write an object's named attributes and read them back, one as
 * child tags and one as XML attributes, together with the escaping functions. A stub row stands in
 * for the stored object: asked for an XML interface, it hands out one of the two operations, which
 * then reads and writes the row's values by index. A round trip fills one row, takes its text or
 * DOM element and reads that into a second, fresh row. The tag or attribute form must be chosen
 * before the interface is queried, because the query makes the choice.
 */
#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Interfaces.h"
#include "core/XmlOps.h"

namespace XmlOpsTestFile {

namespace {

// A stored object with named string attributes; hands out both XML operations.
class TRowStub : public Implements<TInterfacedObject, IXmlAttrObject> {
public:
    ZELVO_CLASS(TRowStub)
    TRowStub(QString node, QStringList names) : m_node(std::move(node)), m_names(std::move(names))
    {
        // Each name gets an empty string as its value, so both lists share one index. A test that
        // assigns the whole value list must keep the same length.
        for (qsizetype i = 0; i < m_names.size(); ++i) m_values << Variant(QString());
    }
    ~TRowStub() override
    {
        // The row owns both operations, so an interface pointer taken from one is good only while
        // the row lives. An operation never asked for is still null, which delete accepts.
        delete m_attrOp;
        delete m_tagOp;
    }
    // Sends the two XML interfaces to an operation and answers everything else from the row's own
    // table. The switch is read at each query, so changing it later does not affect an interface
    // already handed out.
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        if (iid == IXmlNodeAble::IID || iid == IXmlAble::IID) {
            if (m_useTags) return tagOp()->LocalQuery(iid, out);
            return attrOp()->LocalQuery(iid, out);
        }
        return LocalQuery(iid, out);
    }

    QString GetNodeName() override { return m_node; }
    // The index is not checked here; callers stay between 0 and GetAttrCount() - 1.
    QString GetAttrName(int i) override { return m_names[i]; }
    Variant GetAttrValue(int i) override { return m_values[i]; }
    void SetAttrValue(int i, const Variant& v) override { m_values[i] = v; }
    int GetAttrCount() override { return int(m_names.size()); }

    void useTags(bool on) { m_useTags = on; }
    QList<Variant> m_values;

private:
    // Created at the first query and kept, so later queries reach the same operation and the
    // destructor has one to delete.
    TAttrXmlOp* attrOp() { return m_attrOp ? m_attrOp : (m_attrOp = new TAttrXmlOp(AsInterface())); }
    TTagXmlOp* tagOp() { return m_tagOp ? m_tagOp : (m_tagOp = new TTagXmlOp(AsInterface())); }

    QString m_node;
    QStringList m_names;
    bool m_useTags = false;
    TAttrXmlOp* m_attrOp = nullptr;
    TTagXmlOp* m_tagOp = nullptr;
};

// A row in attribute form. The tests address its values by place: 0 is IID, 2 Number, 3 PerPrice,
// 4 UnitName and 5 Comments.
ComPtr<TRowStub> wareRow()
{
    return ComPtr<TRowStub>(new TRowStub(QStringLiteral("WareRow"),
                                         {QStringLiteral("IID"), QStringLiteral("WareIID"), QStringLiteral("Number"),
                                          QStringLiteral("PerPrice"), QStringLiteral("UnitName"),
                                          QStringLiteral("Comments")}));
}

// A set of column settings in tag form, with four values in the order of the names below.
ComPtr<TRowStub> columnSet()
{
    ComPtr<TRowStub> row(new TRowStub(QStringLiteral("ColumnsAble"),
                                      {QStringLiteral("AbsoluteIndexSequence"), QStringLiteral("DisplayCaptions"),
                                       QStringLiteral("Captions"), QStringLiteral("VisibleSet")}));
    row->useTags(true);
    return row;
}

// Texts a user can type into a caption or a comment.
const QString kHostile[] = {
    QStringLiteral("plain"),
    QStringLiteral("a < b & c > d"),
    QStringLiteral("&amp; &lt; literally"),
    QStringLiteral("</Captions>"),
    QStringLiteral("<Captions>x</Captions>"),
    QStringLiteral("</Comments>"),
    QStringLiteral("it's \"quoted\" ''twice''"),
    QStringLiteral("line1\r\nline2\r\n"),
    QStringLiteral("tab\tand ]]> end"),
    QStringLiteral("中文，备注"),
    QStringLiteral("&#65; &bogus; & alone"),
    QString(),
};

// The element belongs to another document, so a deep copy is imported. An indent of -1 adds no
// white space, which could otherwise be mistaken for part of a value.
QString serialized(const QDomElement& e)
{
    QDomDocument doc;
    doc.appendChild(doc.importNode(e, true));
    return doc.toString(-1);
}

QDomElement parsed(const QString& xml)
{
    QDomDocument doc;
    // A text that does not parse is recorded as a failure with its XML, but the calling test goes
    // on.
    EXPECT_TRUE(bool(doc.setContent(xml))) << xml.toStdString();
    return doc.documentElement();
}

}  // namespace

TEST(TTagXmlOp, HostileTextsRoundTripThroughTheTagText)
{
    for (const QString& text : kHostile) {
        ComPtr<TRowStub> src = columnSet();
        // The second value differs by a "!" so that neighbouring attributes mixed up on the way
        // would show.
        src->m_values = {Variant(text), Variant(text + QStringLiteral("!")), Variant(text), Variant(7)};
        const QString xml = query<IXmlAble>(src.get())->Get_XMLValue();

        ComPtr<TRowStub> dst = columnSet();
        query<IXmlAble>(dst.get())->Set_XMLValue(xml);
        EXPECT_EQ(VarToStr(dst->m_values[0]), text) << xml.toStdString();
        EXPECT_EQ(VarToStr(dst->m_values[1]), text + QStringLiteral("!"));
        EXPECT_EQ(VarToStr(dst->m_values[2]), text);
        // The number went in as an integer; tag text carries no types, so it is compared as text.
        EXPECT_EQ(VarToStr(dst->m_values[3]), QStringLiteral("7"));
    }
}

TEST(TTagXmlOp, TextFormIsOneLinePerAttribute)
{
    ComPtr<TRowStub> row = columnSet();
    row->m_values = {Variant(QStringLiteral("1\r\n0")), Variant(QString()), Variant(QStringLiteral("名称\r\n数量")),
                     Variant(3)};
    // The raw pointer outlasts the temporary ComPtr because the row keeps the operation until its
    // own end.
    IXmlAble* xml = query<IXmlAble>(row.get()).get();
    // Line ends stand between the tags and not after the last one. An empty value still writes its
    // pair of tags, and line ends inside a value stay as they are.
    EXPECT_EQ(xml->Get_XMLValue(),
              QStringLiteral("<AbsoluteIndexSequence>1\r\n0</AbsoluteIndexSequence>\r\n<DisplayCaptions></DisplayCaptions>"
                             "\r\n<Captions>名称\r\n数量</Captions>\r\n<VisibleSet>3</VisibleSet>"));
    EXPECT_EQ(xml->Get_DocumentXml(), xml->Get_XMLValue());

    ComPtr<TRowStub> empty(new TRowStub(QStringLiteral("Nothing"), {}));
    empty->useTags(true);
    // An object with an empty list of attributes is allowed and gives an empty text; an object
    // that offers no attributes at all is an error, as a later test shows.
    EXPECT_EQ(query<IXmlAble>(empty.get())->Get_XMLValue(), QString());
}

TEST(TTagXmlOp, MissingTagsEmptyTheirAttributeAndOldTextsStillRead)
{
    ComPtr<TRowStub> row = columnSet();
    row->m_values = {Variant(QStringLiteral("keep?")), Variant(QStringLiteral("x")), Variant(QStringLiteral("y")),
                     Variant(1)};
    // Saved before values were escaped: bare '&' and '<' in a caption.
    query<IXmlAble>(row.get())->Set_DocumentXml(
        QStringLiteral("<DisplayCaptions>R&D\r\na<b</DisplayCaptions>\r\n<Captions>Tom & Jerry</Captions>\r\n"
                       "<VisibleSet>-1</VisibleSet>"));
    // The text has no AbsoluteIndexSequence tag, so the value set above is cleared. The DOM form
    // does the opposite and keeps it.
    EXPECT_EQ(VarToStr(row->m_values[0]), QString());
    // An ampersand that starts no known entity, and a '<' that does not belong to the closing tag,
    // are taken as plain characters.
    EXPECT_EQ(VarToStr(row->m_values[1]), QStringLiteral("R&D\r\na<b"));
    EXPECT_EQ(VarToStr(row->m_values[2]), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(VarToStr(row->m_values[3]), QStringLiteral("-1"));
}

TEST(TTagXmlOp, DomFormRoundTripsAndKeepsAbsentChildren)
{
    for (const QString& text : kHostile) {
        ComPtr<TRowStub> src = columnSet();
        src->m_values = {Variant(text), Variant(QString()), Variant(text), Variant(5)};
        const QString xml = serialized(query<IXmlNodeAble>(src.get())->CreateNode());

        ComPtr<TRowStub> dst = columnSet();
        ASSERT_EQ(query<IXmlNodeAble>(dst.get())->ReadFromNode(parsed(xml)), 0);
        // An XML reader turns a raw "\r\n" into "\n", so the carriage return only survives if the
        // writer put it down as a character reference.
        EXPECT_EQ(VarToStr(dst->m_values[0]), text) << xml.toStdString();
        EXPECT_EQ(VarToStr(dst->m_values[2]), text);
    }
    ComPtr<TRowStub> dst = columnSet();
    dst->m_values[1] = Variant(QStringLiteral("stays"));
    query<IXmlNodeAble>(dst.get())->ReadFromNode(parsed(QStringLiteral("<ColumnsAble><Captions>c</Captions></ColumnsAble>")));
    // The element holds only a Captions child, so DisplayCaptions keeps its value.
    EXPECT_EQ(VarToStr(dst->m_values[1]), QStringLiteral("stays"));
    EXPECT_EQ(VarToStr(dst->m_values[2]), QStringLiteral("c"));
}

TEST(TAttrXmlOp, DomFormRoundTripsHostileValues)
{
    for (const QString& text : kHostile) {
        ComPtr<TRowStub> src = wareRow();
        src->m_values[5] = Variant(text);
        src->m_values[4] = Variant(text);
        const QDomElement e = query<IXmlNodeAble>(src.get())->CreateNode();
        EXPECT_EQ(e.tagName(), QStringLiteral("WareRow"));
        // The caller puts the line into its set's element.
        QDomDocument doc;
        QDomElement set = doc.createElement(QStringLiteral("Wareset"));
        doc.appendChild(set);
        // The operation made this element outside the document; it is appended as it is, without
        // an import.
        set.appendChild(e);
        const QString xml = doc.toString(-1);

        ComPtr<TRowStub> dst = wareRow();
        // The root here is the set, so the row has to be looked up beneath it.
        ASSERT_EQ(query<IXmlNodeAble>(dst.get())->ReadFromNode(parsed(xml).firstChildElement(QStringLiteral("WareRow"))), 0);
        EXPECT_EQ(VarToStr(dst->m_values[5]), text) << xml.toStdString();
        EXPECT_EQ(VarToStr(dst->m_values[4]), text);
    }
}

TEST(TAttrXmlOp, ReadFromNodeChangesOnlyThePresentAttributes)
{
    ComPtr<TRowStub> row = wareRow();
    row->m_values[2] = Variant(QStringLiteral("9"));
    row->m_values[5] = Variant(QStringLiteral("old"));
    // Number is absent and keeps its 9, Comments is replaced, and Other, which the row has no name
    // for, is passed over.
    query<IXmlNodeAble>(row.get())->ReadFromNode(parsed(QStringLiteral("<WareRow Comments=\"new\" Other=\"x\"/>")));
    EXPECT_EQ(VarToStr(row->m_values[2]), QStringLiteral("9"));
    EXPECT_EQ(VarToStr(row->m_values[5]), QStringLiteral("new"));
}

TEST(TAttrXmlOp, NodeTextOfTypedValues)
{
    ComPtr<TRowStub> row = wareRow();
    // The raw value counts ten-thousandths: 125000 / 10000 = 12.5, written without trailing zeros.
    row->m_values[2] = Variant(Currency::fromRaw(125000));
    row->m_values[3] = Variant(3);
    const QDomElement e = query<IXmlNodeAble>(row.get())->CreateNode();
    EXPECT_EQ(e.attribute(QStringLiteral("Number")), QStringLiteral("12.5"));
    EXPECT_EQ(e.attribute(QStringLiteral("PerPrice")), QStringLiteral("3"));
    // IID was left empty and is written all the same, so a reader can tell an empty value from an
    // absent one.
    EXPECT_TRUE(e.hasAttribute(QStringLiteral("IID")));
}

TEST(TAttrXmlOp, RowTextDoublesQuotesAndReadsBack)
{
    ComPtr<TRowStub> row = wareRow();
    row->m_values = {Variant(QStringLiteral("{1}")), Variant(QString()), Variant(QStringLiteral("2")),
                     Variant(QStringLiteral("3.5")), Variant(QStringLiteral("个")), Variant(QStringLiteral("it's"))};
    IXmlAble* xml = query<IXmlAble>(row.get()).get();
    // A quote inside the single quotes as &apos;: a doubled one would end the
    // attribute for any XML reader. Rows written the old way still read.
    EXPECT_EQ(xml->Get_XMLValue(), QStringLiteral("<row IID='{1}' WareIID='' Number='2' PerPrice='3.5' UnitName='个' "
                                                  "Comments='it&apos;s'/>"));
    EXPECT_TRUE(parsed(xml->Get_XMLValue()).hasAttribute(QStringLiteral("Comments")));
    // The older spelling doubles the quote; two quotes inside the value are read as one and do not
    // end it.
    xml->Set_XMLValue(QStringLiteral("<row IID='{1}' Comments='it''s'/>"));
    EXPECT_EQ(VarToStr(row->m_values[5]), QStringLiteral("it's"));
    // The attribute form has no document text, unlike the tag form, which returns the same text
    // for both.
    EXPECT_EQ(xml->Get_DocumentXml(), QString());

    for (const QString& text : kHostile) {
        ComPtr<TRowStub> src = wareRow();
        src->m_values[5] = Variant(text);
        const QString written = query<IXmlAble>(src.get())->Get_XMLValue();
        ComPtr<TRowStub> dst = wareRow();
        dst->m_values[0] = Variant(QStringLiteral("unchanged?"));
        query<IXmlAble>(dst.get())->Set_XMLValue(written);
        EXPECT_EQ(VarToStr(dst->m_values[5]), text) << written.toStdString();
        EXPECT_EQ(VarToStr(dst->m_values[0]), QString());  // written as '' and read as ''
    }
}

// Every written form is XML a reader takes, and reads back to what was
// written - except the characters XML cannot hold at all, which are left out.
TEST(XmlOps, EscapedTextIsWellFormedAndReadsBack)
{
    const struct {
        const char* name;
        QString in;
        QString readBack;  // through an XML reader, as element text and as attribute value
    } cases[] = {
        {"quotes", QStringLiteral("it's \"x\""), QStringLiteral("it's \"x\"")},
        {"line ends and tab", QStringLiteral("a\r\nb\rc\td"), QStringLiteral("a\r\nb\rc\td")},
        {"controls", QStringLiteral("a\x01" "b\x1F" "\x0B" "c"), QStringLiteral("abc")},
        {"non-characters", QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("b"), QStringLiteral("ab")},
        {"lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00),
         QStringLiteral("ab")},
        {"surrogate pair stays", QString::fromUcs4(U"x\U0001F600y"), QString::fromUcs4(U"x\U0001F600y")},
        {"markup", QStringLiteral("<a>&amp;</a>"), QStringLiteral("<a>&amp;</a>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The escaped value must fit between either kind of quote, so both kinds have to be
        // escaped whichever one encloses it.
        for (const QChar quote : {QLatin1Char('\''), QLatin1Char('"')}) {
            const QString xml = QStringLiteral("<r v=") + quote + XmlEscapeAttribute(c.in) + quote + QStringLiteral("/>");
            // An XML reader turns raw tabs and line ends in an attribute into blanks. That they
            // come back unchanged shows they were written as character references.
            EXPECT_EQ(parsed(xml).attribute(QStringLiteral("v")), c.readBack) << xml.toStdString();
        }
        // Element text keeps its line ends for this system's own reader; an
        // XML reader gets well-formed text all the same.
        const QString element = QStringLiteral("<r>") + XmlEscapeText(c.in) + QStringLiteral("</r>");
        QString expected = c.readBack;
        // The pairs must be replaced before the single carriage returns: "a\r\nb" becomes "a\nb",
        // while the other order would give two line feeds.
        EXPECT_EQ(parsed(element).text(), expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        // The system's own reader does not normalise line ends, so the carriage returns are still
        // there.
        EXPECT_EQ(XmlUnescapeText(XmlEscapeText(c.in)), c.readBack);
    }
}

TEST(XmlOps, ControllerWithoutAttributesIsAProgrammingError)
{
    // Offers an identity but no attribute interface, so the operation finds nothing to write.
    class TBare : public Implements<TInterfacedObject, IUniqueObject> {
    public:
        ZELVO_CLASS(TBare)
        TGUID GetID() override { return TGUID(); }
    };
    ComPtr<IUniqueObject> bare(new TBare);
    // Construction alone raises nothing; the assertion comes when the text is asked for. The
    // object is declared first and so outlives the operation.
    TTagXmlOp op(bare.get());
    EXPECT_THROW(op.Get_XMLValue(), EAssertionFailed);
}

TEST(XmlOps, EscapeAndUnescape)
{
    EXPECT_EQ(XmlEscapeText(QStringLiteral("<a & b>")), QStringLiteral("&lt;a &amp; b&gt;"));
    // Decimal 65 is 'A', hexadecimal 42 is 'B'. Unknown names, an empty reference and the number
    // of a lone surrogate stay as written. Decoding runs once: "&amp;amp;" gives "&amp;" and not
    // "&".
    const std::pair<QString, QString> reads[] = {
        {QStringLiteral("&lt;&gt;&amp;&quot;&apos;"), QStringLiteral("<>&\"'")},
        {QStringLiteral("&#65;&#x42;&#X43;"), QStringLiteral("ABC")},
        {QStringLiteral("&#x1F600;"), QString::fromUtf8("\xF0\x9F\x98\x80")},
        {QStringLiteral("R&D; & &bogus; &#xD800; &#; &"), QStringLiteral("R&D; & &bogus; &#xD800; &#; &")},
        {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
    };
    for (const auto& [in, out] : reads) EXPECT_EQ(XmlUnescapeText(in), out) << in.toStdString();
}

namespace {

// Texts with characters XML cannot hold at all, and what the node forms
// keep of them: the rest of the text, as the text forms keep it.
const struct {
    QString in;
    QString kept;
} kUnholdable[] = {
    {QStringLiteral("a\x01" "b\x1F") + QChar(0xFFFE) + QStringLiteral("c") + QChar(0xFFFF), QStringLiteral("abc")},
    {QStringLiteral("tab\tline\r\n\x0B"), QStringLiteral("tab\tline\r\n")},
    {QString(QChar(0xD800)) + QStringLiteral("x") + QString::fromUcs4(U"\U0001F600"), QStringLiteral("x") + QString::fromUcs4(U"\U0001F600")},
};

}  // namespace

// The node forms hand their values to the DOM, which writes control
// characters and U+FFFE/FFFF as they are: the written element must still
// parse, keeping everything XML can hold.
TEST(XmlOps, NodeFormsLeaveOutWhatXmlCannotHold)
{
    for (const auto& c : kUnholdable) {
        // Each text goes through both forms, attributes first and then tags.
        for (const bool tags : {false, true}) {
            ComPtr<TRowStub> src = wareRow();
            src->useTags(tags);
            src->m_values[5] = Variant(c.in);
            QDomDocument doc;
            doc.appendChild(doc.importNode(query<IXmlNodeAble>(src.get())->CreateNode(), true));
            const QString xml = doc.toString(-1);
            QDomDocument back;
            ASSERT_TRUE(bool(back.setContent(xml))) << (tags ? "tags: " : "attributes: ") << xml.toStdString();
            ComPtr<TRowStub> dst = wareRow();
            // The reading row must use the same form as the writing one, or it would look for
            // attributes where there are child elements.
            dst->useTags(tags);
            ASSERT_EQ(query<IXmlNodeAble>(dst.get())->ReadFromNode(back.documentElement()), 0);
            // A reader may make blanks of an attribute's tabs and line ends.
            const QString back5 = VarToStr(dst->m_values[5]);
            // In the attribute form both sides have their white space collapsed: "tab\tline\r\n"
            // is compared as "tab line". The tag form must match exactly.
            EXPECT_EQ(tags ? back5 : back5.simplified(), tags ? c.kept : c.kept.simplified()) << xml.toStdString();
        }
        EXPECT_EQ(XmlCarriableText(c.in), c.kept);
    }
}

}  // namespace XmlOpsTestFile

/*
 * Turns an object that lists its values by index into XML and reads them back, through the DOM or
 * as plain text. Each conversion asks the controller for that list through attrObject, then walks
 * it in index order, so the object and not the XML decides which names count: unknown names in the
 * input are ignored. Written values pass through escapeXml in one of three forms. Plain text read
 * back goes through XmlUnescapeText, while the DOM reads skip it because the DOM has already
 * resolved the entities.
 */
#include "core/XmlOps.h"

#include <QDomDocument>
#include <QDomElement>

#include "core/Errors.h"
#include "core/Format.h"
#include "core/TagText.h"

namespace {

// The reading and writing methods call this before anything else, so a controller without the
// interface throws before a value is read or set.
ComPtr<IXmlAttrObject> attrObject(IInterface* controller)
{
    ComPtr<IXmlAttrObject> obj = query<IXmlAttrObject>(controller);
    if (!obj) throw EAssertionFailed(QStringLiteral("The stored object does not support IXmlAttrObject"));
    return obj;
}

// Name='value' pairs of "<row .../>"; inner quotes are doubled.
QList<std::pair<QString, QString>> parseRowPairs(const QString& text)
{
    // A row holding a='x''y' b='1' gives the pairs (a, x'y) and (b, 1); no '=' follows after that,
    // which ends the loop. Text without a row start gives no pairs.
    QList<std::pair<QString, QString>> pairs;
    qsizetype i = text.indexOf(QStringLiteral("<row"));
    if (i < 0) return pairs;
    i += 4;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace()) ++i;
        const qsizetype eq = text.indexOf(u'=', i);
        // Anything but a single quote right after the '=' stops the parse; the pairs found so far
        // are kept.
        if (eq < 0 || eq + 1 >= n || text[eq + 1] != u'\'') break;
        const QString name = text.mid(i, eq - i).trimmed();
        QString value;
        qsizetype j = eq + 2;
        bool closed = false;
        while (j < n) {
            if (text[j] == u'\'') {
                // The doubled quote has to be tested first, or its first half would be taken for
                // the end of the value.
                if (j + 1 < n && text[j + 1] == u'\'') {
                    value += u'\'';
                    j += 2;
                    continue;
                }
                closed = true;
                ++j;
                break;
            }
            value += text[j++];
        }
        // Text that ends inside a value loses that pair and keeps the ones before it.
        if (!closed) break;
        // Entities are resolved after the closing quote has been found, so an &apos; in the value
        // cannot end it.
        pairs.append({name, XmlUnescapeText(value)});
        i = j;
    }
    return pairs;
}

}  // namespace

namespace {
// What a value becomes: markup as entities (text and attribute), and in an
// attribute the quotes, tab and line ends as references; a node's value is
// escaped by the DOM when it is written and only loses what XML cannot hold.
enum class XmlForm { Node, Text, Attribute };

QString escapeXml(const QString& text, XmlForm form)
{
    const bool markup = form != XmlForm::Node;
    const bool attribute = form == XmlForm::Attribute;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // The node form switches on 0, which no case matches, so its markup goes on to the filter
        // below. Each continue belongs to the for loop: a character handled in a case skips that
        // filter.
        switch (markup ? c.unicode() : 0) {
        case '&': out += QStringLiteral("&amp;"); continue;
        case '<': out += QStringLiteral("&lt;"); continue;
        case '>': out += QStringLiteral("&gt;"); continue;
        case '\r': out += attribute ? QStringLiteral("&#13;") : QStringLiteral("\r"); continue;
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); continue;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); continue;
        case '"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); continue;
        case '\'': out += attribute ? QStringLiteral("&apos;") : QStringLiteral("'"); continue;
        default: break;
        }
        const bool lineOrTab = c == u'\t' || c == u'\r' || c == u'\n';
        // U+0000 is dropped here too. In the node form tab and line ends arrive at this test,
        // hence the exception for them.
        if ((c.unicode() < 0x20 && !lineOrTab) || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
        // Both halves of a pair are copied in one step and i moves past the second; otherwise the
        // next round would see it as a lone surrogate and drop it.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate()) continue;
        out += c;
    }
    return out;
}
}  // namespace

QString XmlEscapeText(const QString& text) { return escapeXml(text, XmlForm::Text); }

QString XmlEscapeAttribute(const QString& text) { return escapeXml(text, XmlForm::Attribute); }

QString XmlCarriableText(const QString& text) { return escapeXml(text, XmlForm::Node); }

QString XmlUnescapeText(const QString& text)
{
    if (!text.contains(u'&')) return text;
    static const std::pair<const char16_t*, QChar> named[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            const qsizetype semi = text.indexOf(u';', i + 1);
            // The name between '&' and ';' may have 1 to 9 characters. The highest code fits in
            // either notation: #x10FFFF and #1114111 have 8 each.
            if (semi > i + 1 && semi - i <= 10) {
                const QString name = text.mid(i + 1, semi - i - 1);
                bool matched = false;
                for (const auto& [n, c] : named)
                    if (name == QStringView(n)) {
                        out += c;
                        matched = true;
                        break;
                    }
                if (!matched && name.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                                          ? name.mid(2).toUInt(&ok, 16)
                                          : name.mid(1).toUInt(&ok, 10);
                    // Zero, surrogate halves and codes above U+10FFFF are not accepted; such a
                    // reference stays in the text as written.
                    if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                        matched = true;
                    }
                }
                if (matched) {
                    // Reading goes on behind the ';' and never looks at the result again, so one
                    // call undoes one level of escaping: &amp;lt; becomes &lt; and not '<'.
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// TAttrXmlOp

int TAttrXmlOp::ReadFromNode(const QDomNode& node)
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    const QDomElement e = node.toElement();
    const int count = obj->GetAttrCount();
    for (int i = 0; i < count; ++i) {
        const QString name = obj->GetAttrName(i);
        // An attribute that is present but empty sets an empty text. A node that is not an element
        // has no attributes here, so the object stays as it was.
        if (e.hasAttribute(name)) obj->SetAttrValue(i, Variant(e.attribute(name)));
    }
    return 0;
}

QDomElement TAttrXmlOp::CreateNode()
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    QDomDocument doc;
    QDomElement e = doc.createElement(obj->GetNodeName());
    const int count = obj->GetAttrCount();
    // The DOM escapes markup when it is written; escaping here as well would save A&B as
    // A&amp;amp;B.
    for (int i = 0; i < count; ++i) e.setAttribute(obj->GetAttrName(i), XmlCarriableText(VarToStr(obj->GetAttrValue(i))));
    return e;
}

QString TAttrXmlOp::Get_XMLValue()
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    QStringList pairs;
    const int count = obj->GetAttrCount();
    for (int i = 0; i < count; ++i) {
        // &apos; inside the single quotes: a doubled quote would end the
        // attribute for every XML reader (texts written so before are still
        // read, see parseRowPairs).
        const QString value = XmlEscapeAttribute(VarToStr(obj->GetAttrValue(i)));
        pairs << Format(QStringLiteral("%0:s=%1:s"), {obj->GetAttrName(i), u'\'' + value + u'\''});
    }
    return Format(QStringLiteral("<row %s/>"), {pairs.join(u' ')});
}

void TAttrXmlOp::Set_XMLValue(const QString& text)
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    const auto pairs = parseRowPairs(text);
    const int count = obj->GetAttrCount();
    for (int i = 0; i < count; ++i) {
        const QString name = obj->GetAttrName(i);
        // The first pair with the name wins, and upper and lower case must match.
        for (const auto& [n, v] : pairs)
            if (n == name) {
                obj->SetAttrValue(i, Variant(v));
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// TTagXmlOp

int TTagXmlOp::ReadFromNode(const QDomNode& node)
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    const int count = obj->GetAttrCount();
    for (int i = 0; i < count; ++i) {
        // Looks at direct children and takes the first one of a repeated name.
        const QDomElement child = node.firstChildElement(obj->GetAttrName(i));
        if (!child.isNull()) obj->SetAttrValue(i, Variant(child.text()));
    }
    return 0;
}

QDomElement TTagXmlOp::CreateNode()
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    QDomDocument doc;
    QDomElement e = doc.createElement(obj->GetNodeName());
    const int count = obj->GetAttrCount();
    for (int i = 0; i < count; ++i) {
        QDomElement child = doc.createElement(obj->GetAttrName(i));
        // An empty value still gets its child element, so that reading the node back sets an empty
        // text; a missing child would leave the old value in place.
        child.appendChild(doc.createTextNode(XmlCarriableText(VarToStr(obj->GetAttrValue(i)))));
        e.appendChild(child);
    }
    return e;
}

QString TTagXmlOp::Get_XMLValue()
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    QStringList lines;
    const int count = obj->GetAttrCount();
    for (int i = 0; i < count; ++i)
        lines << Format(QStringLiteral("<%0:s>%1:s</%0:s>"),
                        {obj->GetAttrName(i), XmlEscapeText(VarToStr(obj->GetAttrValue(i)))});
    return lines.join(QStringLiteral("\r\n"));
}

void TTagXmlOp::Set_XMLValue(const QString& text)
{
    ComPtr<IXmlAttrObject> obj = attrObject(Controller());
    const int count = obj->GetAttrCount();
    // The tag is cut out before entities are resolved: the other way round, a value holding its
    // own closing tag would end early. Unlike ReadFromNode, this sets every attribute, whether or
    // not the text has its tag.
    for (int i = 0; i < count; ++i)
        obj->SetAttrValue(i, Variant(XmlUnescapeText(ExtractTagText(obj->GetAttrName(i), text))));
}
